// Readers of JSON answer values for the data component's parsers. Any thread.
// A null, missing or wrongly typed value gives the default (zero or empty where none is passed); no reader
// throws, so one member may be read both as text and as a number. Numbers convert between the numeric kinds
// when the value fits the target (fractions are cut toward zero); texts are never read as numbers, nor numbers
// as texts.
#pragma once

#include <json/json.h>

#include <cstdint>
#include <string>

namespace zel {

class QVJsonParseUtils {
 public:
  static int32_t ParseIntData(const Json::Value& value, int32_t default_value);
  static uint32_t ParseUIntData(const Json::Value& value, uint32_t default_value);
  static int64_t ParseInt64Data(const Json::Value& value, int64_t default_value);
  static double ParseDoubleData(const Json::Value& value, double default_value);
  static bool ParseBoolData(const Json::Value& value, bool default_value);
  // UTF-8 as received.
  static std::string ParseStringData(const Json::Value& value);
  static std::wstring ParseStringWData(const Json::Value& value);
  static uint64_t ParseUInt64Data(const Json::Value& value);
  static float ParseFloatData(const Json::Value& value);
};

}  // namespace zel
