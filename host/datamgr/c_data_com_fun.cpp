/*
 * Queues raw bytes under keys into the internal or user store folder and reads back the latest
 * entry. Floats are rounded by their shortest decimal text rather than by their binary value.
 */
#include "host/datamgr/c_data_com_fun.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "host/datamgr/host_session.h"
#include "host/datamgr/store_writer.h"
#include "platform/text/wide_text.h"

namespace zel {

bool CDataComFun::SetInternalData(const std::wstring& key, const char* data, uint32_t length) {
  // A null pointer is accepted only with length 0, which stands for empty bytes.
  if (!data && length > 0) return false;
  return QueueStoreEntry(InternalStoreFolder(), WideToUtf8(key), std::string_view(data, length));
}

bool CDataComFun::SetUserData(const std::wstring& key, const char* data, uint32_t length) {
  if (!data && length > 0) return false;
  return QueueStoreEntry(UserStoreFolder("data"), WideToUtf8(key), std::string_view(data, length));
}

bool CDataComFun::GetInternalData(const std::wstring& key, std::string& data) {
  return ReadLatestStoreEntry(InternalStoreFolder(), WideToUtf8(key), data);
}

float CDataComFun::SiSheWuRuFloatValue(float value, int32_t decimals) {
  if (decimals < 0 || decimals > 9 || !std::isfinite(value)) return value;
  // The shortest decimal form, "d.ddde±x": the digits a user sees, which the binary value may lie just below.
  char text[32];
  auto written = std::to_chars(text, text + sizeof(text), std::fabs(value), std::chars_format::scientific);
  std::string_view form(text, static_cast<size_t>(written.ptr - text));
  size_t e = form.find('e');
  std::string digits;
  for (char c : form.substr(0, e)) {
    if (c != '.') digits += c;
  }
  int exponent = 0;
  std::from_chars(form.data() + e + 1 + (form[e + 1] == '+' ? 1 : 0), form.data() + form.size(), exponent);
  // value = 0.d1d2...dn * 10^(exponent + 1); keeping `decimals` places keeps this many leading digits.
  int kept = exponent + 1 + decimals;
  if (kept >= static_cast<int>(digits.size())) return value;
  uint64_t rounded = 0;
  for (int i = 0; i < kept; ++i) rounded = rounded * 10 + static_cast<uint64_t>(digits[i] - '0');
  // kept may be 0 or negative for values below the kept places. 0.005 with 2 decimals gives kept
  // 0, digit 5, so the result is 0.01. 0.0004 gives kept -1, so the result is 0.
  if (kept >= 0 && digits[kept] >= '5') ++rounded;
  double magnitude = static_cast<double>(rounded) / std::pow(10.0, decimals);
  return static_cast<float>(value < 0 ? -magnitude : magnitude);
}

}  // namespace zel
