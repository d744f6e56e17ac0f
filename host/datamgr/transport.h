// How the data manager's senders reach the feature servers. Send and SendAndWait may be called from any thread; a
// transport may complete exchanges on threads of its own.
#pragma once

#include <functional>
#include <string>

#include "host/datamgr/exchange_result.h"
#include "host/datamgr/param_req_info.h"

namespace zel {

enum class HttpMethod {
  kGet,
  kPost,
  // A POST to the information centre; here the same exchange as kPost.
  kPostInfoCenter,
};

class Transport {
 public:
  using Completion = std::function<void(ExchangeResult result)>;

  virtual ~Transport() = default;
  // Performs the exchange that `request` describes and calls `done` exactly once with what it came to: a 2xx
  // answer's body, or the cause of the failure. `request` stays alive and unchanged until `done` has run.
  virtual void Send(const ParamReqInfo& request, HttpMethod method, Completion done) = 0;
  // The same, returning once `done` has run. By default this thread waits for Send's answer.
  virtual void SendAndWait(const ParamReqInfo& request, HttpMethod method, Completion done);
  // Cuts the exchanges under way short and starts no more, each still getting its completion as a failure; returns
  // at once, the completions may still be running. By default there is nothing to stop.
  virtual void Stop() {}
};

}  // namespace zel
