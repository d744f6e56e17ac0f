// The host's thread receiving the notifications that the data manager posts to its queue, each as it arrives,
// until every request sent has been answered, the wait is over or the user asks the host to end. The host's
// thread, but for PostEndRequest.
#pragma once

#include <chrono>
#include <functional>

#include "host/datamgr/c_data_mgr.h"
#include "host/datamgr/data_arrival_queue.h"

namespace zel {

struct Reception {
  // Every request sent was answered in time.
  bool answered = false;
  // An end request came: the host takes no further step.
  bool ended = false;
};

// Any thread: the receiving ends at this point of the queue, and no more is received.
void PostEndRequest(DataArrivalQueue& arrivals);

// Calls `receive` with each notification in the order posted, also with those already posted when the wait ends,
// up to an end request: the data manager's exchanges are then stopped and the notifications after it dropped.
// Throws std::system_error, having received nothing, when the thread that waits for the answers cannot start.
Reception ReceiveUntilAnswered(CDataMgr& data_mgr, DataArrivalQueue& arrivals, std::chrono::milliseconds wait,
                               const std::function<void(const CDataMgr::DataArrival& arrival)>& receive);

}  // namespace zel
