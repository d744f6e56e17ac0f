/*
 * Converts scalars, texts, times, stock keys, text maps and fixed wide buffers to and from
 * Json::Value; these are the leaf overloads that the header's container templates recurse into.
 * Each reader checks the type and range before writing anything. Composite readers fill a local
 * copy and assign it last, so a refused value leaves the target unchanged.
 */
#include "datacom/kit/record_json.h"

#include <cmath>
#include <cwchar>
#include <limits>
#include <utility>

#include "datacom/include/qv_missing_double.h"
#include "datacom/kit/request_values.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

// Range checks go through 64 bits of the same signedness, so a negative number never reaches an
// unsigned target. For example, 300 for a uint8_t passes isUInt64, then fails 300 > 255, and the
// call returns false with target untouched.
template <class Integer>
bool FromJsonInteger(const Json::Value& value, Integer& target) {
  if (!value.isIntegral()) return false;
  if constexpr (std::numeric_limits<Integer>::is_signed) {
    if (!value.isInt64()) return false;
    int64_t number = value.asInt64();
    if (number < std::numeric_limits<Integer>::min() || number > std::numeric_limits<Integer>::max()) return false;
    target = static_cast<Integer>(number);
  } else {
    if (!value.isUInt64()) return false;
    uint64_t number = value.asUInt64();
    if (number > std::numeric_limits<Integer>::max()) return false;
    target = static_cast<Integer>(number);
  }
  return true;
}

}  // namespace

Json::Value ToJson(bool value) { return value; }
Json::Value ToJson(uint8_t value) { return Json::UInt(value); }
Json::Value ToJson(int32_t value) { return Json::Int(value); }
Json::Value ToJson(uint32_t value) { return Json::UInt(value); }
Json::Value ToJson(int64_t value) { return Json::Int64(value); }
Json::Value ToJson(uint64_t value) { return Json::UInt64(value); }
Json::Value ToJson(float value) { return ToJson(static_cast<double>(value)); }
// NaN, which is how the missing double is held, and the infinities have no JSON number, so they
// print as null; the double reader turns null back into kMissingDouble.
Json::Value ToJson(double value) { return std::isfinite(value) ? Json::Value(value) : Json::Value(); }
Json::Value ToJson(const std::string& value) { return value; }
Json::Value ToJson(const std::wstring& value) { return WideToUtf8(value); }

Json::Value ToJson(const QVTimeTD& value) {
  Json::Value time(Json::objectValue);
  time["seconds"] = Json::Int64(value.toTimeStamp());
  time["valid"] = value.isValid();
  return time;
}

Json::Value ToJson(const QVStockKey& value) {
  Json::Value key(Json::objectValue);
  key["market"] = Json::UInt(value.market);
  key["code"] = StockCodeText(value);
  return key;
}

bool FromJson(const Json::Value& value, bool& target) {
  if (!value.isBool()) return false;
  target = value.asBool();
  return true;
}

bool FromJson(const Json::Value& value, uint8_t& target) { return FromJsonInteger(value, target); }
bool FromJson(const Json::Value& value, int32_t& target) { return FromJsonInteger(value, target); }
bool FromJson(const Json::Value& value, uint32_t& target) { return FromJsonInteger(value, target); }
bool FromJson(const Json::Value& value, int64_t& target) { return FromJsonInteger(value, target); }
bool FromJson(const Json::Value& value, uint64_t& target) { return FromJsonInteger(value, target); }

bool FromJson(const Json::Value& value, float& target) {
  double number = kMissingDouble;
  if (!FromJson(value, number)) return false;
  target = static_cast<float>(number);
  return true;
}

bool FromJson(const Json::Value& value, double& target) {
  if (value.isNull()) {
    target = kMissingDouble;
    return true;
  }
  if (!value.isNumeric()) return false;
  target = value.asDouble();
  return true;
}

bool FromJson(const Json::Value& value, std::string& target) {
  if (!value.isString()) return false;
  target = value.asString();
  return true;
}

bool FromJson(const Json::Value& value, std::wstring& target) {
  if (!value.isString()) return false;
  target = Utf8ToWide(value.asString());
  return true;
}

bool FromJson(const Json::Value& value, QVTimeTD& target) {
  if (value.isNull()) {
    target = QVTimeTD();
    return true;
  }
  int64_t seconds = 0;
  // A bare integer is taken as seconds, so both the object form that ToJson writes and a plain
  // number read back.
  if (FromJsonInteger(value, seconds)) {
    target.Reset(seconds);
    return true;
  }
  if (!value.isObject()) return false;
  const Json::Value& valid = value["valid"];
  // Only an explicit false clears the time. A missing or non-bool "valid" falls through, and then
  // "seconds" must be an in-range integer, so {"valid": true} alone is refused.
  if (valid.isBool() && !valid.asBool()) {
    target = QVTimeTD();
    return true;
  }
  if (!FromJsonInteger(value["seconds"], seconds)) return false;
  target.Reset(seconds);
  return true;
}

bool FromJson(const Json::Value& value, QVStockKey& target) {
  if (!value.isObject()) return false;
  // Starts from the key's current market and code, so a member left out keeps its old value;
  // {"code": "X"} changes only the code.
  uint8_t market = target.market;
  std::string code = StockCodeText(target);
  if (value.isMember("market") && !FromJson(value["market"], market)) return false;
  if (value.isMember("code") && !FromJson(value["code"], code)) return false;
  // The limit is exclusive, so a code of exactly kStockCodeSize characters is refused as well.
  if (code.size() >= kStockCodeSize) return false;
  target = QVStockKey(market, code.c_str());
  return true;
}

Json::Value ToJson(const std::map<std::wstring, std::wstring>& value) {
  Json::Value object(Json::objectValue);
  for (const auto& [key, text] : value) object[WideToUtf8(key)] = WideToUtf8(text);
  return object;
}

bool FromJson(const Json::Value& value, std::map<std::wstring, std::wstring>& target) {
  if (!value.isObject()) return false;
  std::map<std::wstring, std::wstring> pairs;
  for (const std::string& key : value.getMemberNames()) {
    if (!FromJson(value[key], pairs[Utf8ToWide(key)])) return false;
  }
  target = std::move(pairs);
  return true;
}

Json::Value FixedTextToJson(const wchar_t* text, size_t size) {
  // wcsnlen stops at size, so a buffer filled to its end without a NUL is read no further than its
  // own characters.
  return ToJson(std::wstring(text, wcsnlen(text, size)));
}

bool FixedTextFromJson(const Json::Value& value, wchar_t* buffer, size_t size) {
  std::wstring text;
  // The limit keeps room for the terminator: with size 8, seven characters are copied along with
  // their NUL (eight units), while eight characters are refused and the buffer is left as it was.
  if (!FromJson(value, text) || text.size() >= size) return false;
  std::wmemcpy(buffer, text.c_str(), text.size() + 1);
  return true;
}

}  // namespace zel
