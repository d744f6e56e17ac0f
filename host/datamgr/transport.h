// How the data manager's senders reach the feature servers. Send and SendAndWait may be called from any thread; a
// transport may complete exchanges on threads of its own.
#pragma once

#include <functional>
#include <string>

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
  using Completion = std::function<void(std::string body)>;

  virtual ~Transport() = default;
  // Performs the exchange that `request` describes and calls `done` exactly once with the answer's body, empty
  // when the exchange failed. `request` stays alive and unchanged until `done` has run.
  virtual void Send(const ParamReqInfo& request, HttpMethod method, Completion done) = 0;
  // The same, returning once `done` has run. By default this thread waits for Send's answer.
  virtual void SendAndWait(const ParamReqInfo& request, HttpMethod method, Completion done);
};

}  // namespace zel
