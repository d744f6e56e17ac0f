/*
 * Post appends to a mutex-guarded deque and wakes one waiter. Take hands notifications out oldest
 * first, waiting on the condition variable only when given a positive timeout.
 */
#include "host/datamgr/data_arrival_queue.h"

namespace zel {

CDataMgr::DataArrivalSink DataArrivalQueue::Sink() {
  return [this](const CDataMgr::DataArrival& arrival) { Post(arrival); };
}

void DataArrivalQueue::Post(const CDataMgr::DataArrival& arrival) {
  {
    std::lock_guard lock(mutex_);
    arrivals_.push_back(arrival);
  }
  posted_.notify_one();
}

std::optional<CDataMgr::DataArrival> DataArrivalQueue::Take(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // A look without waiting needs no timed wait, which would ask the kernel.
  if (arrivals_.empty() && timeout.count() <= 0) return std::nullopt;
  // The predicate rechecks the deque after every wakeup; false means the timeout passed with
  // nothing posted.
  if (!posted_.wait_for(lock, timeout, [this] { return !arrivals_.empty(); })) return std::nullopt;
  CDataMgr::DataArrival arrival = arrivals_.front();
  arrivals_.pop_front();
  return arrival;
}

}  // namespace zel
