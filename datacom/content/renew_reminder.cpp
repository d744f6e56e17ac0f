#include "datacom/content/renew_reminder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "datacom/kit/answer_reading.h"
#include "datacom/kit/configured_format.h"
#include "datacom/kit/shared_text.h"
#include "datacom/plugin/data_mgr_access.h"
#include "datacom/plugin/qv_business_manager.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

namespace {

constexpr int64_t kMinute = 60000;
constexpr int64_t kHour = 3600000;
constexpr int64_t kDay = 86400000;
// Ends further away give no reminder.
constexpr int64_t kReminderWindow = 10 * kDay;

// The record an answer's end and present time come from.
struct ReminderSource {
  int64_t end = 0;
  int64_t now = 0;
};

// How much is left, as the wordings count it.
struct TimeLeft {
  int32_t count = 0;
  const wchar_t* unit = L"";
};

TimeLeft CountTimeLeft(int64_t remaining) {
  if (remaining > kDay) return {static_cast<int32_t>(remaining / kDay), L"天"};
  if (remaining >= kHour) return {static_cast<int32_t>(remaining / kHour), L"小时"};
  int64_t minutes = remaining / kMinute;
  return {static_cast<int32_t>(minutes < 1 ? 1 : minutes), L"分钟"};
}

// Whether the reminder of `group` was already handed out today; if not, records today as the day it was. Without a
// data manager the reminder is always handed out.
bool AlreadyRemindedToday(const std::string& group) {
  ComPtr<CDataMgr> data_mgr = GetDataMgr();
  if (!data_mgr) return false;
  std::string key = "RenewNoticeRemind_" + group;
  uint32_t today = QVTimeTD::GetTickCount().toDate();
  std::string stored;
  data_mgr->GetUserConfig(key, stored);
  // The leading decimal number, as atol reads it but without its overflow.
  if (!stored.empty() && std::strtoll(stored.c_str(), nullptr, 10) == today) return true;
  data_mgr->SetUserConfig(key, std::to_string(today));
  return false;
}

// `text` up to its first NUL as one value of an address: every byte but the unreserved letters, digits and "-._~"
// percent-encoded, so that a value can add no parameter, fragment or path of its own.
std::wstring AddressValue(const std::string& text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::wstring encoded;
  for (unsigned char c : std::string_view(text.c_str())) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      encoded += static_cast<wchar_t>(c);
    } else {
      encoded += {L'%', static_cast<wchar_t>(kHex[c >> 4]), static_cast<wchar_t>(kHex[c & 0xF])};
    }
  }
  return encoded;
}

}  // namespace

std::wstring ScanPageUrl(std::wstring_view format, const std::string& group,
                         const QVRenewNoticeRenewQueryRequest& asked) {
  std::wstring group_text = AddressValue(group);
  std::wstring first = AddressValue(asked.scanPageParam1);
  std::wstring second = AddressValue(asked.scanPageParam2);
  return FormatConfiguredWithAll(format, {group_text, first, second}).value_or(std::wstring());
}

std::wstring FormatPrice(double price) {
  if (std::isnan(price)) return {};
  // Only a value inside the 64-bit range may be truncated to an integer.
  if (price > -9223372036854775808.0 && price < 9223372036854775808.0 && price == std::trunc(price)) {
    return std::to_wstring(static_cast<int64_t>(price));
  }
  const std::string digits = FixedSixDecimals(price);
  std::wstring text(digits.begin(), digits.end());
  if (text.find(L'.') == std::wstring::npos) return text;
  while (!text.empty() && text.back() == L'0') text.pop_back();
  if (!text.empty() && text.back() == L'.') text.pop_back();
  return text;
}

void DecideReminder(const Json::Value& data, const QVRenewNoticeRenewQueryRequest& asked,
                    QVRenewNoticeRenewQueryInfo& info) {
  const Json::Value& permission = Member(data, "permissionDTO");
  const Json::Value& renewal = Member(data, "renewDTO");
  bool has_permission = permission.isObject();
  ReminderSource source;
  if (renewal.isObject() && ReadInt64(renewal, "renewEndTime") > 0) {
    source = {ReadInt64(renewal, "renewEndTime"), ReadInt64(renewal, "time")};
    info.popularizeGroupNo = ReadString(renewal, "popularizeGroupNo");
    info.discountGuidePrice = ReadDouble(renewal, "discountGuidePrice");
  } else if (has_permission && ReadInt64(permission, "expireTime") > 0) {
    source = {ReadInt64(permission, "expireTime"), ReadInt64(permission, "time")};
    info.popularizeGroupNo = ReadString(permission, "popularizeGroupNo");
  } else {
    return;
  }
  if (source.now <= 0 || info.popularizeGroupNo.empty()) return;
  int64_t remaining = source.end - source.now;
  if (remaining > kReminderWindow) return;
  info.endTime.Reset(source.end / 1000);
  std::wstring format = Utf8ToWideUpToNul(QVBusinessManager::GetInstance().GetUrl("renewnotice", "renewalScanPage"));
  info.scanPageUrl = ScanPageUrl(format, info.popularizeGroupNo, asked);
  if (remaining <= 0) {
    // An ended right is reported on every answer, not once a day.
    info.remindType = has_permission ? kPermissionReminder : kRenewalReminder;
    info.remindText = L"权限已到期";
    return;
  }
  TimeLeft left = CountTimeLeft(remaining);
  if (has_permission) {
    info.remindType = kPermissionReminder;
    info.remindText = StringFormat(L"权限不足%d%s", left.count, left.unit);
  } else if (!std::isnan(info.discountGuidePrice)) {
    info.remindType = kRenewalReminder;
    info.remindText = StringFormat(L"续费立减 %s 元，仅剩 %d %s", FormatPrice(info.discountGuidePrice).c_str(),
                                   left.count, left.unit);
  } else {
    info.remindType = kRenewalReminder;
    info.remindText = StringFormat(L"%d%s后到期", left.count, left.unit);
  }
  if (AlreadyRemindedToday(info.popularizeGroupNo)) {
    info.remindType = kNoReminder;
    info.remindText.clear();
    info.scanPageUrl.clear();
  }
}

}  // namespace zel
