#include "host/program/arrival_receiver.h"

#include <thread>

#include "platform/window/window_messages.h"

namespace zel {

namespace {

// How long an end waits for the callbacks still running before it judges whether every request was answered.
constexpr std::chrono::seconds kCallbacksEnd(5);

// Thread messages of the host's queue, which no window receives.
bool IsQuit(const CDataMgr::DataArrival& arrival) { return !arrival.window && arrival.message == WM_QUIT; }
bool IsEndRequest(const CDataMgr::DataArrival& arrival) { return !arrival.window && arrival.message == WM_CLOSE; }

}  // namespace

void PostEndRequest(DataArrivalQueue& arrivals) { arrivals.Post({nullptr, WM_CLOSE, 0, 0}); }

Reception ReceiveUntilAnswered(CDataMgr& data_mgr, DataArrivalQueue& arrivals, std::chrono::milliseconds wait,
                               const std::function<void(const CDataMgr::DataArrival& arrival)>& receive) {
  bool answered = false;
  bool ended = false;
  // Posted behind every notification of the requests answered by then, as a window's thread gets WM_QUIT.
  std::thread watcher([&] {
    answered = data_mgr.WaitUntilAnswered(wait);
    arrivals.Post({nullptr, WM_QUIT, 0, 0});
  });
  for (;;) {
    std::optional<CDataMgr::DataArrival> arrival = arrivals.Take(wait + std::chrono::seconds(1));
    if (!arrival) continue;
    if (IsQuit(*arrival)) break;
    if (IsEndRequest(*arrival)) {
      ended = true;
      // Ends the watcher's wait; the host waits for the callbacks still running before it lets the plug-in go.
      data_mgr.StopExchanges(std::chrono::milliseconds(0));
      break;
    }
    receive(*arrival);
  }
  watcher.join();
  if (ended) {
    // The watcher may have looked while the last answered request's callback was still returning. Each exchange
    // cut short still ends with its notification, so once every callback has returned, a request was answered
    // exactly when no notification is left behind the end.
    answered = data_mgr.StopExchanges(kCallbacksEnd);
  }
  while (std::optional<CDataMgr::DataArrival> late = arrivals.Take()) {
    if (IsEndRequest(*late)) ended = true;
    if (IsQuit(*late) || IsEndRequest(*late)) continue;
    if (ended) {
      answered = false;
    } else {
      receive(*late);
    }
  }
  return {answered, ended};
}

}  // namespace zel
