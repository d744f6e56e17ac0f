// How the host hears of each exchange that the data manager's senders hand out, before the transport has it (the
// host program's trace). Called on the thread that called the sender.
#pragma once

#include <functional>

#include "host/datamgr/param_req_info.h"

namespace zel {

// The data manager's four senders.
enum class DataMgrSender {
  kGet,
  // Returns once the completion has run.
  kGetSync,
  kPost,
  // A POST to the information centre.
  kPostInfoCenter,
};

// The request stays alive and unchanged for the length of the call only.
using ExchangeObserver = std::function<void(const ParamReqInfo& request, DataMgrSender sender)>;

}  // namespace zel
