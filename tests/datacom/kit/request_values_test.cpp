/*
 * Tests the helpers that turn request values into the text a request carries: sort-order words,
 * code-to-name tables, paging parameters, dates and trading-day timestamps, market names, flags
 * and stock codes. Each helper is called directly, and only MarketName needs a host session, built
 * from a HostProfile. An expected std::nullopt marks a value that has no text at all, as opposed
 * to an empty one.
 */
#include "datacom/kit/request_values.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "tests/support/response_values.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

// Each scheme gives text for exactly two sort_type values and std::nullopt for every other one,
// negatives included; kDescAsc and kDigits start at 0, kAscDesc at 1.
TEST(RequestValuesTest, EachSortOrderSchemeNamesTwoValues) {
  struct Case {
    SortOrderScheme scheme;
    int32_t sort_type;
    std::optional<std::string> text;
  } cases[] = {
      {SortOrderScheme::kDescAsc, 0, "desc"}, {SortOrderScheme::kDescAsc, 1, "asc"},
      {SortOrderScheme::kDescAsc, 2, {}},     {SortOrderScheme::kDescAsc, -1, {}},
      {SortOrderScheme::kAscDesc, 1, "asc"},  {SortOrderScheme::kAscDesc, 2, "desc"},
      {SortOrderScheme::kAscDesc, 0, {}},     {SortOrderScheme::kAscDesc, 3, {}},
      {SortOrderScheme::kDigits, 0, "0"},     {SortOrderScheme::kDigits, 1, "1"},
      {SortOrderScheme::kDigits, 2, {}},      {SortOrderScheme::kDigits, 5, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SortOrderText(c.sort_type, c.scheme), c.text) << static_cast<int>(c.scheme) << " " << c.sort_type;
  }
}

TEST(RequestValuesTest, ACodeOutsideTheTableHasNoText) {
  // The codes 1, 2 and 8 leave gaps, so the lookup must match a code exactly rather than index the
  // table by position; 0, 3, 9 and -1 all miss.
  const CodeText table[] = {{1, "tipsTime"}, {2, "maxRate"}, {8, "pxChangeRate"}};
  EXPECT_EQ(TextOfCode(2, table), "maxRate");
  EXPECT_EQ(TextOfCode(8, table), "pxChangeRate");
  for (int32_t code : {0, 3, 9, -1}) EXPECT_EQ(TextOfCode(code, table), std::nullopt) << code;
}

TEST(RequestValuesTest, PagingGoesOutAsUnsignedDecimals) {
  EXPECT_EQ(PageParams(1, 20), (std::vector<RequestParam>{{"pageNo", "1"}, {"pageSize", "20"}}));
  // 4294967295 is the largest uint32_t, so the page size must print as an unsigned decimal and not
  // wrap to -1.
  EXPECT_EQ(PageParams(0, 4294967295u), (std::vector<RequestParam>{{"pageNo", "0"}, {"pageSize", "4294967295"}}));
}

TEST(RequestValuesTest, DatesAndTradingDaysGoOutOnlyForValidTimes) {
  QVTimeTD day = Day("2024-03-05");
  EXPECT_EQ(DateText(day), "2024-03-05");
  EXPECT_EQ(TradingDaySeconds(day), day.toTimeStamp());
  EXPECT_EQ(TradingDayMilliseconds(day), day.toTimeStamp() * 1000);

  // One second before the epoch is still a valid time, so it gives -1000 ms rather than nullopt.
  QVTimeTD before_epoch(-1);
  EXPECT_EQ(TradingDayMilliseconds(before_epoch), -1000);

  // A default QVTimeTD is expected to be invalid, giving an empty date and no trading day in
  // either unit.
  QVTimeTD none;
  EXPECT_EQ(DateText(none), "");
  EXPECT_EQ(TradingDaySeconds(none), std::nullopt);
  EXPECT_EQ(TradingDayMilliseconds(none), std::nullopt);

  // INT64_MAX seconds fits as seconds, but multiplying by 1000 would overflow int64_t, so the
  // milliseconds helper must detect that and give nullopt.
  QVTimeTD far(std::numeric_limits<int64_t>::max());
  EXPECT_EQ(TradingDaySeconds(far), std::numeric_limits<int64_t>::max());
  EXPECT_EQ(TradingDayMilliseconds(far), std::nullopt);
}

TEST(RequestValuesTest, MarketsAndFlags) {
  HostProfile profile;
  profile.markets = {{1, "SH", "", {}}};
  ScopedHostSession session(profile);
  EXPECT_EQ(MarketName(1), "SH");
  EXPECT_EQ(MarketName(0), "");
  EXPECT_STREQ(FlagText(true), "1");
  EXPECT_STREQ(FlagText(false), "0");
}

TEST(RequestValuesTest, StockCodesAndTextsThatMaySayNothing) {
  QVStockKey full_field;
  // Filling all kStockCodeSize bytes leaves no terminating NUL, so StockCodeText must stop at the
  // field's size instead of reading past it.
  std::memset(full_field.code, '7', kStockCodeSize);
  EXPECT_EQ(StockCodeText(full_field), std::string(kStockCodeSize, '7')) << "a field without a NUL ends at its end";
  EXPECT_EQ(StockCodeText(QVStockKey(1, "600000")), "600000");
  EXPECT_EQ(StockCodeText(QVStockKey()), "");
  EXPECT_EQ(TextUnlessEmpty(""), std::nullopt);
  // Only the exact empty text is dropped; a single blank is kept.
  EXPECT_EQ(TextUnlessEmpty(" "), " ");
}

}  // namespace
}  // namespace zel
