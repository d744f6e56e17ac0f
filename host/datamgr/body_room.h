// The memory that answers' bodies take in the transport, from their first byte until their completion has run:
// bodies that arrive faster than their lanes read them would otherwise pile up without end. Once the bodies hold
// the bound and some of them are whole (their completions will free room), arriving bodies wait; while none is
// whole, arriving ones go on, so that no two wait for each other. Any thread.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace zel {

class BodyRoom {
 public:
  explicit BodyRoom(size_t bound) : bound_(bound) {}

  size_t bound() const { return bound_; }
  // Whether a body that arrives waits now.
  bool Full() const;
  // Called (on the thread that frees it) whenever room is freed; none once set empty.
  void SetOnFreed(std::function<void()> on_freed);

  // What one body holds; it gives its bytes back when it goes.
  class Charge {
   public:
    explicit Charge(std::shared_ptr<BodyRoom> room) : room_(std::move(room)) {}
    ~Charge();
    Charge(const Charge&) = delete;
    Charge& operator=(const Charge&) = delete;

    void Add(size_t bytes);
    // The body arrived whole and waits for its completion.
    void MarkWhole();

   private:
    std::shared_ptr<BodyRoom> room_;
    size_t bytes_ = 0;
    bool whole_ = false;
  };

 private:
  const size_t bound_;
  mutable std::mutex mutex_;
  size_t held_ = 0;
  size_t whole_bodies_ = 0;
  std::function<void()> on_freed_;
};

}  // namespace zel
