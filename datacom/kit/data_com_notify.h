// Notifications to the window that asked for a request, through the host's data manager. Any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "host/datamgr/param_req_info.h"
#include "host/datamgr/req_info.h"
#include "platform/com/unknown.h"

namespace zel {

// Tells `request`'s window, with its message and request type, that its data arrived under `lparam`. Nothing
// without a request or without the host's data manager.
void NotifyDataArrival(intptr_t lparam, std::shared_ptr<ReqInfo> request);

// Hands `package` to the host's environment, which keeps a reference of its own, and notifies the window with the
// LPARAM that the environment gives for it. Without a package, an environment or a data manager the package is
// not handed over and nobody is notified.
void NotifyPackagedData(IUnknown* package, std::shared_ptr<ReqInfo> request);

// Tells the host that `request`'s answer could not be made into records, and why. Nothing without the host's data
// manager.
void ReportFailedAnswer(const ParamReqInfo& request, std::string cause);

}  // namespace zel
