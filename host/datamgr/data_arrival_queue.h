// Notifications posted to one host thread, the way windows receive posted messages: the data manager's sink
// posts from any thread; the host's thread takes them in the order posted.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "host/datamgr/c_data_mgr.h"

namespace zel {

class DataArrivalQueue {
 public:
  // A sink for CDataMgr::SetDataArrivalSink that posts here; the queue must outlive its use.
  CDataMgr::DataArrivalSink Sink();
  void Post(const CDataMgr::DataArrival& arrival);
  // The oldest notification, waiting up to `timeout` for one to be posted; none when nothing came.
  std::optional<CDataMgr::DataArrival> Take(std::chrono::milliseconds timeout = std::chrono::milliseconds(0));

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<CDataMgr::DataArrival> arrivals_;
};

}  // namespace zel
