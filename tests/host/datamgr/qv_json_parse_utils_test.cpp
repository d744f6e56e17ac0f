/*
 * Tests the QVJsonParseUtils readers, which turn a jsoncpp value into a C++ type or give the
 * caller's default when the value cannot be read as that type. One document holds a member of each
 * kind, and a table lists what every reader gives for each member. Further tests cover wide-text
 * reading and values taken from arrays.
 */
#include "host/datamgr/qv_json_parse_utils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zel {
namespace {

// A failed parse records a test failure but still returns the root, so the assertions that follow
// still run.
Json::Value Parse(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string error;
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &root, &error)) << error;
  return root;
}

TEST(QVJsonParseUtilsTest, ReadsEachKindOfValueOrGivesTheDefault) {
  const Json::Value root = Parse(R"({
    "int": 7, "negative": -7, "uint32max": 4294967295, "uint64max": 18446744073709551615,
    "fraction": 3.7, "negativeFraction": -3.7, "large": 1e20, "yes": true, "no": false,
    "text": "12", "array": [1], "object": {"a": 1}, "null": null})");
  // Defaults that no value of the document has.
  constexpr int32_t kInt = -99;
  constexpr uint32_t kUInt = 99;
  constexpr int64_t kInt64 = -99;
  constexpr double kDouble = -0.5;
  // Traced rows: fractions truncate toward zero (3.7 gives 3, -3.7 gives -3). -7 gives the uint32
  // default but 0 for uint64, whose reader defaults to 0. 4294967295 is too big for int32, and
  // 1e20 too big for every integer reader. Booleans, text, arrays, objects, null and missing
  // members give defaults to every number reader. "12" is not read as a number.
  struct Case {
    const char* member;
    int32_t as_int;
    uint32_t as_uint;
    int64_t as_int64;
    uint64_t as_uint64;
    double as_double;
    float as_float;
    bool as_bool;  // read with the default true
    std::string as_string;
  } cases[] = {
      {"int", 7, 7, 7, 7, 7.0, 7.0f, true, ""},
      {"negative", -7, kUInt, -7, 0, -7.0, -7.0f, true, ""},
      {"uint32max", kInt, 4294967295u, 4294967295, 4294967295u, 4294967295.0, 4294967295.0f, true, ""},
      {"uint64max", kInt, kUInt, kInt64, UINT64_MAX, 18446744073709551615.0, 18446744073709551615.0f, true, ""},
      {"fraction", 3, 3, 3, 3, 3.7, 3.7f, true, ""},
      {"negativeFraction", -3, kUInt, -3, 0, -3.7, -3.7f, true, ""},
      {"large", kInt, kUInt, kInt64, 0, 1e20, 1e20f, true, ""},
      {"yes", kInt, kUInt, kInt64, 0, kDouble, 0.0f, true, ""},
      {"no", kInt, kUInt, kInt64, 0, kDouble, 0.0f, false, ""},
      {"text", kInt, kUInt, kInt64, 0, kDouble, 0.0f, true, "12"},
      {"array", kInt, kUInt, kInt64, 0, kDouble, 0.0f, true, ""},
      {"object", kInt, kUInt, kInt64, 0, kDouble, 0.0f, true, ""},
      {"null", kInt, kUInt, kInt64, 0, kDouble, 0.0f, true, ""},
      {"missing", kInt, kUInt, kInt64, 0, kDouble, 0.0f, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const Json::Value& value = root[c.member];
    EXPECT_EQ(QVJsonParseUtils::ParseIntData(value, kInt), c.as_int);
    EXPECT_EQ(QVJsonParseUtils::ParseUIntData(value, kUInt), c.as_uint);
    EXPECT_EQ(QVJsonParseUtils::ParseInt64Data(value, kInt64), c.as_int64);
    EXPECT_EQ(QVJsonParseUtils::ParseUInt64Data(value), c.as_uint64);
    EXPECT_DOUBLE_EQ(QVJsonParseUtils::ParseDoubleData(value, kDouble), c.as_double);
    EXPECT_FLOAT_EQ(QVJsonParseUtils::ParseFloatData(value), c.as_float);
    EXPECT_EQ(QVJsonParseUtils::ParseBoolData(value, true), c.as_bool);
    EXPECT_EQ(QVJsonParseUtils::ParseStringData(value), c.as_string);
  }
}

TEST(QVJsonParseUtilsTest, ReadsTextAsWideText) {
  const Json::Value root = Parse(R"({"name": "数据\u00e9", "number": 1})");
  EXPECT_EQ(QVJsonParseUtils::ParseStringWData(root["name"]), L"数据é");
  EXPECT_EQ(QVJsonParseUtils::ParseStringData(root["name"]), "数据é");
  // Only strings are read as wide text; a number gives an empty string.
  EXPECT_EQ(QVJsonParseUtils::ParseStringWData(root["number"]), L"");
  EXPECT_EQ(QVJsonParseUtils::ParseStringWData(root["missing"]), L"");
}

TEST(QVJsonParseUtilsTest, ReadsMembersOfValuesThatAreNotObjectsAsMissing) {
  // The parsers read members only of objects; the readers themselves take any value.
  const Json::Value root = Parse(R"([1, "two"])");
  EXPECT_EQ(QVJsonParseUtils::ParseIntData(root[0], 5), 1);
  EXPECT_EQ(QVJsonParseUtils::ParseIntData(root[1], 5), 5);
  EXPECT_EQ(QVJsonParseUtils::ParseStringData(root[1]), "two");
  // Index 7 is past the end of a const array, and jsoncpp gives a null value there, so the reader
  // returns its default.
  EXPECT_EQ(QVJsonParseUtils::ParseStringData(root[7]), "");
}

}  // namespace
}  // namespace zel
