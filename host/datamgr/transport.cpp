#include "host/datamgr/transport.h"

#include <future>
#include <memory>

namespace zel {

void Transport::SendAndWait(const ParamReqInfo& request, HttpMethod method, Completion done) {
  // The completion owns the promise, so it outlives the wake-up of this thread.
  auto answered = std::make_shared<std::promise<void>>();
  std::future<void> completion_ran = answered->get_future();
  Send(request, method, [done = std::move(done), answered](ExchangeResult result) {
    // Also when `done` throws: the waiting thread must not wait forever.
    struct WakeUp {
      std::promise<void>& promise;
      ~WakeUp() { promise.set_value(); }
    } wake_up{*answered};
    done(std::move(result));
  });
  completion_ran.wait();
}

}  // namespace zel
