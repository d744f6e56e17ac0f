#include "host/datamgr/completion_lanes.h"

#include <condition_variable>
#include <deque>
#include <system_error>
#include <thread>
#include <utility>

namespace zel {

struct CompletionLanes::Lane {
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::function<void()>> tasks;
  bool ending = false;
  std::thread thread;

  // The thread holds its lane, which thus outlives the lanes' owner when the owner goes on this very thread.
  static void Run(const std::shared_ptr<Lane>& lane) {
    std::unique_lock lock(lane->mutex);
    for (;;) {
      lane->posted.wait(lock, [&] { return lane->ending || !lane->tasks.empty(); });
      if (lane->tasks.empty()) return;
      std::function<void()> task = std::move(lane->tasks.front());
      lane->tasks.pop_front();
      lock.unlock();
      task();
      // Whatever the task held goes before the next one runs.
      task = nullptr;
      lock.lock();
    }
  }
};

CompletionLanes::~CompletionLanes() { Finish(); }

void CompletionLanes::Post(int32_t request_type, std::function<void()> task) {
  {
    // Held while the task goes in, so that Finish cannot end the lane between.
    std::lock_guard lock(mutex_);
    std::shared_ptr<Lane>& lane = lanes_[static_cast<uint32_t>(request_type) % kLanes];
    if (!finished_ && !lane) {
      auto started = std::make_shared<Lane>();
      try {
        started->thread = std::thread([started] { Lane::Run(started); });
        lane = std::move(started);
      } catch (const std::system_error&) {
      }
    }
    if (!finished_ && lane) {
      {
        std::lock_guard lane_lock(lane->mutex);
        lane->tasks.push_back(std::move(task));
      }
      lane->posted.notify_one();
      return;
    }
  }
  task();
}

void CompletionLanes::Finish() {
  std::array<std::shared_ptr<Lane>, kLanes> lanes;
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    lanes.swap(lanes_);
  }
  for (const std::shared_ptr<Lane>& lane : lanes) {
    if (!lane) continue;
    {
      std::lock_guard lock(lane->mutex);
      lane->ending = true;
    }
    lane->posted.notify_one();
    if (lane->thread.get_id() == std::this_thread::get_id()) {
      lane->thread.detach();
    } else {
      lane->thread.join();
    }
  }
}

}  // namespace zel
