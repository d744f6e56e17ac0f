// The renewal reminder decided from one answer of the renewal query: which record counts, how long is left, the
// wording, the renewal page address and the once-a-day rule. Any thread; the parser calls it on the completion's.
#pragma once

#include <json/json.h>

#include <string>
#include <string_view>

#include "datacom/include/qv_renew_notice_records.h"

namespace zel {

// Fills `info` from the answer's "data" object for the request `asked`. The renewal page address comes from the
// address table's ("renewnotice", "renewalScanPage"), a format of exactly three texts; any other gives none.
void DecideReminder(const Json::Value& data, const QVRenewNoticeRenewQueryRequest& asked,
                    QVRenewNoticeRenewQueryInfo& info);

// The renewal page address: `format`, a configured format of exactly three texts, with the offer group and the
// request's two arguments, each percent-encoded (UTF-8 bytes, all but letters, digits and "-._~"); empty for any
// other format.
std::wstring ScanPageUrl(std::wstring_view format, const std::string& group,
                         const QVRenewNoticeRenewQueryRequest& asked);

// A price as the discount wording shows it: a whole number without a point, any other without trailing zeros (and
// without a point left bare); empty for NaN. Defined for every double: infinities print as "inf" and "-inf".
std::wstring FormatPrice(double price);

}  // namespace zel
