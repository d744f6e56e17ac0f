// Fixed-size arrays and ordered maps of records' fields, printed as JSON and filled back from it.
#include "datacom/kit/record_json.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "datacom/include/qv_stock_key.h"
#include "tests/support/json_text.h"

namespace zel {
namespace {

TEST(RecordJsonTest, AFixedArrayPrintsEveryEntryAndFillsOnlyFromAsManyValues) {
  const std::array<bool, 4> flags = {false, true, false, true};
  EXPECT_EQ(ToJson(flags), ParseJson("[false, true, false, true]"));

  const struct {
    const char* text;
    bool fills;
  } cases[] = {
      {"[true, true, false, false]", true},
      {"[true, true, false]", false},
      {"[true, true, false, false, true]", false},
      {"[true, 1, false, false]", false},
      {"{}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::array<bool, 4> filled = flags;
    EXPECT_EQ(FromJson(ParseJson(c.text), filled), c.fills);
    EXPECT_EQ(filled, c.fills ? (std::array<bool, 4>{true, true, false, false}) : flags) << "untouched on failure";
  }
}

TEST(RecordJsonTest, AMapPrintsItsEntriesInKeyOrderAndFillsBack) {
  const std::map<QVStockKey, QVTimeTD> buy_times = {{QVStockKey(2, "000001"), QVTimeTD(30)},
                                                    {QVStockKey(1, "600519"), QVTimeTD(20)}};
  const Json::Value printed = ToJson(buy_times);
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0]["key"]["market"].asInt(), 1);
  EXPECT_EQ(printed[0]["key"]["code"].asString(), "600519");
  EXPECT_EQ(printed[0]["value"]["seconds"].asInt64(), 20);
  EXPECT_EQ(printed[1]["key"]["code"].asString(), "000001");
  EXPECT_EQ(printed[1]["value"]["seconds"].asInt64(), 30);

  std::map<QVStockKey, QVTimeTD> filled;
  ASSERT_TRUE(FromJson(printed, filled));
  EXPECT_EQ(ToJson(filled), printed);

  for (const char* refused : {"{}", R"([{"key": {"market": 1, "code": "600519"}, "value": "x"}])", "[5]"}) {
    SCOPED_TRACE(refused);
    std::map<QVStockKey, QVTimeTD> kept = buy_times;
    EXPECT_FALSE(FromJson(ParseJson(refused), kept));
    EXPECT_EQ(kept.size(), 2u);
  }
}

}  // namespace
}  // namespace zel
