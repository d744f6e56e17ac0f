/*
 * Every integer reader goes through ToInteger, which accepts signed, unsigned and real JSON
 * numbers only when they land inside the target type; a miss gives the caller's default. The
 * double and float readers take any numeric value, and the text readers take only strings.
 */
#include "host/datamgr/qv_json_parse_utils.h"

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "platform/text/wide_text.h"

namespace zel {

namespace {

template <class Integer>
std::optional<Integer> ToInteger(const Json::Value& value) {
  using Limits = std::numeric_limits<Integer>;
  switch (value.type()) {
    case Json::intValue: {
      Json::LargestInt number = value.asLargestInt();
      // cmp_less and cmp_greater compare across signedness without converting, so -1 read as
      // uint32_t is rejected rather than wrapping to 4294967295.
      if (number < 0 ? std::cmp_less(number, Limits::min()) : std::cmp_greater(number, Limits::max())) break;
      return static_cast<Integer>(number);
    }
    case Json::uintValue: {
      Json::LargestUInt number = value.asLargestUInt();
      if (std::cmp_greater(number, Limits::max())) break;
      return static_cast<Integer>(number);
    }
    case Json::realValue: {
      double whole = std::trunc(value.asDouble());
      // 2 to the power of the value bits: the first whole number past the range.
      double past = std::ldexp(1.0, Limits::digits);
      double lowest = Limits::is_signed ? -past : 0.0;
      // Truncation comes before the range test, so 3.9 gives 3 and -0.5 gives 0 even for unsigned
      // targets. For int32_t, digits is 31, so the accepted range is -2147483648 up to 2147483647.
      // A NaN fails both comparisons and is rejected.
      if (!(whole >= lowest && whole < past)) break;
      return static_cast<Integer>(whole);
    }
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace

int32_t QVJsonParseUtils::ParseIntData(const Json::Value& value, int32_t default_value) {
  return ToInteger<int32_t>(value).value_or(default_value);
}

uint32_t QVJsonParseUtils::ParseUIntData(const Json::Value& value, uint32_t default_value) {
  return ToInteger<uint32_t>(value).value_or(default_value);
}

int64_t QVJsonParseUtils::ParseInt64Data(const Json::Value& value, int64_t default_value) {
  return ToInteger<int64_t>(value).value_or(default_value);
}

uint64_t QVJsonParseUtils::ParseUInt64Data(const Json::Value& value) { return ToInteger<uint64_t>(value).value_or(0); }

double QVJsonParseUtils::ParseDoubleData(const Json::Value& value, double default_value) {
  return value.isNumeric() ? value.asDouble() : default_value;
}

float QVJsonParseUtils::ParseFloatData(const Json::Value& value) {
  if (!value.isNumeric()) return 0.0f;
  double number = value.asDouble();
  // A double beyond float's largest finite value gives 0 rather than infinity; values inside the
  // range only lose precision.
  if (std::fabs(number) > std::numeric_limits<float>::max()) return 0.0f;
  return static_cast<float>(number);
}

bool QVJsonParseUtils::ParseBoolData(const Json::Value& value, bool default_value) {
  return value.isBool() ? value.asBool() : default_value;
}

std::string QVJsonParseUtils::ParseStringData(const Json::Value& value) {
  return value.isString() ? value.asString() : std::string();
}

std::wstring QVJsonParseUtils::ParseStringWData(const Json::Value& value) {
  return value.isString() ? Utf8ToWide(value.asString()) : std::wstring();
}

}  // namespace zel
