// Completions run off the transport's network thread, one thread per request type (types 64 apart share one):
// each runs its type's completions in the order they were handed over, so that the long parse of one answer holds
// up no answer of another type. Post from any thread; Finish from any thread, one of the lanes' own included.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace zel {

class CompletionLanes {
 public:
  CompletionLanes() = default;
  // Finishes first.
  ~CompletionLanes();
  CompletionLanes(const CompletionLanes&) = delete;
  CompletionLanes& operator=(const CompletionLanes&) = delete;

  // Runs `task` on the lane of `request_type`, after the tasks posted to it before; on this thread once the lanes
  // have finished, or when no thread can be started for the lane.
  void Post(int32_t request_type, std::function<void()> task);
  // Returns once every task posted before has run and the lanes' threads have ended; called on a lane's thread,
  // it leaves that thread to end on its own after its tasks.
  void Finish();

 private:
  static constexpr size_t kLanes = 64;
  struct Lane;

  std::mutex mutex_;
  std::array<std::shared_ptr<Lane>, kLanes> lanes_;
  bool finished_ = false;
};

}  // namespace zel
