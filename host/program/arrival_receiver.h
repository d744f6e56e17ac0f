// The host's thread receiving the notifications that the data manager posts to its queue, each as it arrives,
// until every request sent has been answered or the wait is over. The host's thread.
#pragma once

#include <chrono>
#include <functional>

#include "host/datamgr/c_data_mgr.h"
#include "host/datamgr/data_arrival_queue.h"

namespace zel {

// Calls `receive` with each notification in the order posted, also with those already posted when the wait ends;
// true when every request was answered within `wait`.
bool ReceiveUntilAnswered(CDataMgr& data_mgr, DataArrivalQueue& arrivals, std::chrono::milliseconds wait,
                          const std::function<void(const CDataMgr::DataArrival& arrival)>& receive);

}  // namespace zel
