#include "host/program/arrival_receiver.h"

#include <thread>

#include "platform/window/window_messages.h"

namespace zel {

namespace {

bool IsQuit(const CDataMgr::DataArrival& arrival) { return !arrival.window && arrival.message == WM_QUIT; }

}  // namespace

bool ReceiveUntilAnswered(CDataMgr& data_mgr, DataArrivalQueue& arrivals, std::chrono::milliseconds wait,
                          const std::function<void(const CDataMgr::DataArrival& arrival)>& receive) {
  bool answered = false;
  // Posted behind every notification of the requests answered by then, as a window's thread gets WM_QUIT.
  std::thread watcher([&] {
    answered = data_mgr.WaitUntilAnswered(wait);
    arrivals.Post({nullptr, WM_QUIT, 0, 0});
  });
  for (;;) {
    std::optional<CDataMgr::DataArrival> arrival = arrivals.Take(wait + std::chrono::seconds(1));
    if (!arrival) continue;
    if (IsQuit(*arrival)) break;
    receive(*arrival);
  }
  watcher.join();
  while (std::optional<CDataMgr::DataArrival> late = arrivals.Take()) {
    if (!IsQuit(*late)) receive(*late);
  }
  return answered;
}

}  // namespace zel
