// The four ways to send an interface request through the host's data manager. Any thread; without a data
// manager the request is dropped: no exchange, no completion, no notification.
#pragma once

#include <memory>

#include "host/datamgr/param_req_info.h"

namespace zel {

void CreateGetInterface(std::shared_ptr<ParamReqInfo> request);
// Returns once the request's completion has run.
void CreateGetInterfaceSync(std::shared_ptr<ParamReqInfo> request);
void CreatePostInterface(std::shared_ptr<ParamReqInfo> request);
// A POST to the information centre.
void CreatePostInfoCenter(std::shared_ptr<ParamReqInfo> request);

}  // namespace zel
