/*
 * Reads named members and bare array elements of a parsed JSON answer into typed values, times and
 * stock keys. Each member reader looks its name up through Member, so a missing member reaches the
 * host's Parse readers as the shared null value. Those readers then give the default. Time and key
 * readers are built on the string and integer readers.
 */
#include "datacom/kit/answer_reading.h"

#include "host/datamgr/qv_base_data_convert.h"
#include "host/datamgr/qv_json_parse_utils.h"

namespace zel {

// The name is passed as a begin/end pair, so a string_view that is not null-terminated is looked
// up correctly.
const Json::Value& Member(const Json::Value& object, std::string_view name) {
  const Json::Value* member = object.find(name.data(), name.data() + name.size());
  return member ? *member : Json::Value::nullSingleton();
}

int32_t ReadInt(const Json::Value& object, std::string_view name, int32_t default_value) {
  return QVJsonParseUtils::ParseIntData(Member(object, name), default_value);
}

uint32_t ReadUInt(const Json::Value& object, std::string_view name, uint32_t default_value) {
  return QVJsonParseUtils::ParseUIntData(Member(object, name), default_value);
}

int64_t ReadInt64(const Json::Value& object, std::string_view name, int64_t default_value) {
  return QVJsonParseUtils::ParseInt64Data(Member(object, name), default_value);
}

uint64_t ReadUInt64(const Json::Value& object, std::string_view name) {
  return QVJsonParseUtils::ParseUInt64Data(Member(object, name));
}

double ReadDouble(const Json::Value& object, std::string_view name, double default_value) {
  return QVJsonParseUtils::ParseDoubleData(Member(object, name), default_value);
}

float ReadFloat(const Json::Value& object, std::string_view name) {
  return QVJsonParseUtils::ParseFloatData(Member(object, name));
}

bool ReadBool(const Json::Value& object, std::string_view name, bool default_value) {
  return QVJsonParseUtils::ParseBoolData(Member(object, name), default_value);
}

std::string ReadString(const Json::Value& object, std::string_view name) {
  return QVJsonParseUtils::ParseStringData(Member(object, name));
}

std::wstring ReadWString(const Json::Value& object, std::string_view name) {
  return QVJsonParseUtils::ParseStringWData(Member(object, name));
}

// The overload is chosen by the fallback's C++ type: ReadOr(o, "n", 5u) reads unsigned through
// ReadUInt, while a plain 5 picks the int32_t reader.
int32_t ReadOr(const Json::Value& object, std::string_view name, int32_t fallback) {
  return ReadInt(object, name, fallback);
}

uint32_t ReadOr(const Json::Value& object, std::string_view name, uint32_t fallback) {
  return ReadUInt(object, name, fallback);
}

int64_t ReadOr(const Json::Value& object, std::string_view name, int64_t fallback) {
  return ReadInt64(object, name, fallback);
}

double ReadOr(const Json::Value& object, std::string_view name, double fallback) {
  return ReadDouble(object, name, fallback);
}

bool ReadOr(const Json::Value& object, std::string_view name, bool fallback) {
  return ReadBool(object, name, fallback);
}

// Goes through BareMillisecondsTime, so a member and an array element holding the same number give
// the same time.
void ReadMillisecondsTime(const Json::Value& object, std::string_view name, QVTimeTD& time) {
  time = BareMillisecondsTime(Member(object, name));
}

// Divides while still unsigned, then casts. The largest quotient, about 1.8e16, is far below the
// int64_t limit, so the cast cannot overflow. For example, 1700000000123 ms becomes 1700000000 s.
void ReadUnsignedMillisecondsTime(const Json::Value& object, std::string_view name, QVTimeTD& time) {
  time.Reset(static_cast<int64_t>(ReadUInt64(object, name) / 1000));
}

void ReadSecondsTime(const Json::Value& object, std::string_view name, QVTimeTD& time) {
  time = BareSecondsTime(Member(object, name));
}

void ReadTextTime(const Json::Value& object, std::string_view name, std::string_view format, TIMETD_TYPE type,
                  QVTimeTD& time) {
  time.Reset(ReadString(object, name), format, type);
}

// The cast keeps only the low 8 bits of the host's code: a code of 258 would become 2.
uint8_t MarketCode(const std::string& market_name) {
  return static_cast<uint8_t>(QVBaseDataConvert::ConvertMarketNameToCode(market_name));
}

// The market always comes from "market"; only the code's member name varies. The key is built from
// the text's C string.
QVStockKey ReadStockKey(const Json::Value& object, std::string_view code_name) {
  return QVStockKey(MarketCode(ReadString(object, "market")), ReadString(object, code_name).c_str());
}

std::string BareString(const Json::Value& element) { return QVJsonParseUtils::ParseStringData(element); }

std::wstring BareWString(const Json::Value& element) { return QVJsonParseUtils::ParseStringWData(element); }

// Bare elements always default to 0, unlike the member readers, whose defaults callers may choose.
int32_t BareInt(const Json::Value& element) { return QVJsonParseUtils::ParseIntData(element, 0); }

uint32_t BareUInt(const Json::Value& element) { return QVJsonParseUtils::ParseUIntData(element, 0); }

// Integer division truncates: 1999 ms gives second 1, and 999 ms gives second 0.
QVTimeTD BareMillisecondsTime(const Json::Value& element) {
  return QVTimeTD(QVJsonParseUtils::ParseInt64Data(element, 0) / 1000);
}

QVTimeTD BareSecondsTime(const Json::Value& element) { return QVTimeTD(QVJsonParseUtils::ParseInt64Data(element, 0)); }

}  // namespace zel
