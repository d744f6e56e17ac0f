// ZelHost's trace: one line for every exchange that the plug-in hands to the data manager, written before the
// exchange goes out. Any thread.
#pragma once

#include <string>

#include "host/datamgr/exchange_observer.h"
#include "host/datamgr/param_req_info.h"

namespace zel {

// "exchange: " and a JSON object on one line: type, sender, url, params (pairs in order), body, firstOption,
// secondOption, and the typed request's notify, cacheMode and cacheKey (null for an exchange that is no typed
// request). The signed-in user's token, wherever it appears, shows as "<token>", the credentials of the address
// as "***"; no control character is left raw.
std::string ExchangeTraceLine(const ParamReqInfo& request, DataMgrSender sender);

// Writes each exchange's line to standard output, one whole line at a time.
ExchangeObserver ExchangeTracePrinter();

}  // namespace zel
