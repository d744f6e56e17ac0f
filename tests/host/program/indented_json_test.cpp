// The JSON text that the host prints records in.

#include "host/program/indented_json.h"

#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "tests/support/decimal_point_locale.h"

namespace zel {
namespace {

// The JSON library's own text of `value`, as the host printed it before doubles were its own.
std::string LibraryText(const Json::Value& value) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "  ";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, value);
}

Json::Value Parsed(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string error;
  EXPECT_TRUE(reader->parse(text.data(), text.data() + text.size(), &value, &error)) << error << "\n" << text;
  return value;
}

TEST(IndentedJsonTest, LaysOutEverythingButDoublesAsTheJsonLibraryDoes) {
  Json::Value value = Parsed(R"({
      "empty object": {}, "empty array": [], "null": null, "yes": true, "no": false,
      "int": -9223372036854775808, "uint": 18446744073709551615,
      "text": "\u9884\u589e \"quoted\" back\\slash / tab\t line\n nul\u0000 esc\u001b del\u007f",
      "\u0001key": {"nested": {"deeper": [1, [2, []], {"a": "b"}, {}]}},
      "objects": [{"x": 1, "y": [true]}, {"z": null}],
      "scalars": [1, "two", null, false]
  })");
  EXPECT_EQ(IndentedJson(value), LibraryText(value));
  for (const char* scalar : {"7", "\"seven\"", "null", "true", "[]", "{}", "[[[]]]"}) {
    Json::Value alone = Parsed(scalar);
    EXPECT_EQ(IndentedJson(alone), LibraryText(alone)) << scalar;
  }
}

TEST(IndentedJsonTest, ADoubleIsTheShortestTextThatReadsBackAsIt) {
  const struct {
    double number;
    const char* text;
  } cases[] = {
      {1.1, "1.1"},
      {25.5, "25.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {100.0, "100.0"},
      {-0.0, "-0.0"},
      {1e300, "1e+300"},
      {5e-324, "5e-324"},
      {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
      {-123456.789, "-123456.789"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Json::Value value(Json::arrayValue);
    value.append(c.number);
    const std::string text = IndentedJson(value);
    EXPECT_EQ(text, std::string("[\n  ") + c.text + "\n]");
    const Json::Value read = Parsed(text);
    ASSERT_TRUE(read[0].isDouble());
    EXPECT_EQ(std::signbit(read[0].asDouble()), std::signbit(c.number));
    EXPECT_EQ(read[0].asDouble(), c.number);
  }
  // JSON has no NaN nor infinity.
  Json::Value special(Json::arrayValue);
  special.append(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(IndentedJson(special), LibraryText(special));
}

// The host may adopt its user's locale for the C library: what it prints stays JSON.
TEST(IndentedJsonTest, NumbersHaveAPointWhateverTheLocale) {
  for (const char* point : {",", "\u066B"}) {
    SCOPED_TRACE(point);
    DecimalPointLocale locale(point);
    if (!locale.ready()) GTEST_SKIP() << locale.why_not();
    DecimalPointLocale::Use use(locale.get());
    Json::Value value;
    value["price"] = 25.5;
    value["count"] = 1234567;
    EXPECT_EQ(IndentedJson(value), "{\n  \"count\" : 1234567,\n  \"price\" : 25.5\n}");
  }
}

}  // namespace
}  // namespace zel
