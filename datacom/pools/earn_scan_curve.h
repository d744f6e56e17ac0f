// The return curves of the earnings-scan index and the core-company income statistics, read from an answer. Any
// thread; parsers run on the thread that delivers the completion.
#pragma once

#include <json/json.h>

#include <vector>

#include "datacom/include/qv_earn_scan_records.h"

namespace zel {

// An array with at least one element gives one point per element, filled from "tradingDay" (milliseconds) and
// "cumulativeReturns" where the element is an object and left default otherwise; anything else leaves `curve` as it
// was.
void ReadEarnScanCurve(const Json::Value& member, std::vector<QVEarnScanCurvePoint>& curve);

}  // namespace zel
