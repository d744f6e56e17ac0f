// The earnings-scan requests dispatched by the stand-in host, sent over HTTP to a real server on 127.0.0.1 and
// answered to the window through the notification queue and the environment's packages.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "datacom/include/c_packager.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/pools/qv_earn_scan_mgr.h"
#include "tests/support/module_server_test.h"
#include "tests/support/response_values.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

// The fixture passes the module name and the five interfaces these tests call. Ask,
// ReceivedParams, ExpectAnswers and the RequestCase and AnswerCase types come from the base.
class EarnScanMgrTest : public ModuleServerTest {
 protected:
  EarnScanMgrTest() : ModuleServerTest("earnscan", {"top", "index", "cluePool", "stockDetail", "stockPool"}) {}
};

// A null request pointer sends the request without a request block. The parameters listed for
// those cases are the defaults: timePeriod 0, pageNo 1 and pageSize 20 for the clue pool, and
// pageSize 10 with sortType desc for the stock pool.
TEST_F(EarnScanMgrTest, EachRequestTypeSendsItsParametersInOrder) {
  const QVEarnScanIndexRequest minus_one{-1};
  // The result {3, 50} is sent as pageNo 3 and pageSize 50, so the block holds the page number
  // first and the page size second.
  const QVEarnScanCluePoolRequest third_page{3, 50};
  const QVEarnScanStockDetailRequest shanghai{QVStockKey(1, "600000")};
  // The memset fills all kStockCodeSize bytes of the code with '7'. The symbol sent is exactly
  // that many characters, so the code is read no further than its field. Market 2 is sent as SZ
  // and market 1 as SH.
  QVEarnScanStockDetailRequest full_code_field;
  full_code_field.stock.market = 2;
  std::memset(full_code_field.stock.code, '7', kStockCodeSize);
  // The stock pool fields are poolType, sortField, sortType, isUser, pageNo and pageSize. Sort
  // type 0 sends desc, 1 sends asc, and 2 sends no sortType. Sort field 0 or 9 sends no sortField,
  // 1 sends tipsTime and 8 sends pxChangeRate. Page 0 is sent as page 1.
  const QVEarnScanStockPoolRequest no_sort{0, 0, 2, false, 0, 10};
  const QVEarnScanStockPoolRequest unknown_field{3, 9, 1, true, 4, 25};
  const QVEarnScanStockPoolRequest first_field{0, 1, 0, false, 1, 10};
  const QVEarnScanStockPoolRequest last_field{0, 8, 1, false, 1, 10};
  // The sent lists are compared in order. For the stock pool they run poolType, pageSize, pageNo
  // and isUser, then sortField and sortType when either is sent.
  const RequestCase cases[] = {
      {"top", kEarnScanTop, nullptr, "top", {}},
      {"index by default", kEarnScanIndex, nullptr, "index", {{"timePeriod", "0"}}},
      {"index of minus one", kEarnScanIndex, &minus_one, "index", {{"timePeriod", "-1"}}},
      {"clue pool by default", kEarnScanCluePool, nullptr, "cluePool", {{"pageNo", "1"}, {"pageSize", "20"}}},
      {"clue pool page", kEarnScanCluePool, &third_page, "cluePool", {{"pageNo", "3"}, {"pageSize", "50"}}},
      {"stock detail by default",
       kEarnScanStockDetail,
       nullptr,
       "stockDetail",
       {{"market", ""}, {"symbol", ""}, {"change", "0"}}},
      {"stock detail",
       kEarnScanStockDetail,
       &shanghai,
       "stockDetail",
       {{"market", "SH"}, {"symbol", "600000"}, {"change", "0"}}},
      {"stock detail with a code filling its field",
       kEarnScanStockDetail,
       &full_code_field,
       "stockDetail",
       {{"market", "SZ"}, {"symbol", std::string(kStockCodeSize, '7')}, {"change", "0"}}},
      {"stock pool by default",
       kEarnScanStockPool,
       nullptr,
       "stockPool",
       {{"poolType", "0"}, {"pageSize", "10"}, {"pageNo", "1"}, {"isUser", "0"}, {"sortType", "desc"}}},
      {"stock pool page 0, no sort field, sort type 2",
       kEarnScanStockPool,
       &no_sort,
       "stockPool",
       {{"poolType", "0"}, {"pageSize", "10"}, {"pageNo", "1"}, {"isUser", "0"}}},
      {"stock pool sort field 9",
       kEarnScanStockPool,
       &unknown_field,
       "stockPool",
       {{"poolType", "3"}, {"pageSize", "25"}, {"pageNo", "4"}, {"isUser", "1"}, {"sortType", "asc"}}},
      {"stock pool sort field 1",
       kEarnScanStockPool,
       &first_field,
       "stockPool",
       {{"poolType", "0"},
        {"pageSize", "10"},
        {"pageNo", "1"},
        {"isUser", "0"},
        {"sortField", "tipsTime"},
        {"sortType", "desc"}}},
      {"stock pool sort field 8",
       kEarnScanStockPool,
       &last_field,
       "stockPool",
       {{"poolType", "0"},
        {"pageSize", "10"},
        {"pageNo", "1"},
        {"isUser", "0"},
        {"sortField", "pxChangeRate"},
        {"sortType", "asc"}}},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The response type must match the request type so that Ask can wait for the right answer. The
    // default branch covers the stock pool, the only other type in the cases.
    switch (c.type) {
      case kEarnScanTop:
        Ask<QVEarnScanTopResponse>(c.type, c.parameters, c.interface);
        break;
      case kEarnScanIndex:
        Ask<QVEarnScanIndexResponse>(c.type, c.parameters, c.interface);
        break;
      case kEarnScanCluePool:
        Ask<QVEarnScanCluePoolResponse>(c.type, c.parameters, c.interface);
        break;
      case kEarnScanStockDetail:
        Ask<QVEarnScanStockDetailResponse>(c.type, c.parameters, c.interface);
        break;
      default:
        Ask<QVEarnScanStockPoolResponse>(c.type, c.parameters, c.interface);
        break;
    }
    // This compares the query parameters the server received for that interface's GET request, in
    // order, with the expected list.
    EXPECT_EQ(ReceivedParams(c.interface, "GET"), c.sent);
  }
}

// The block asks for page 0. The answer's copy of the request shows page 1, while the caller's
// block still holds 0, so the manager corrects a copy of the request rather than the caller's
// block.
TEST_F(EarnScanMgrTest, TheStockPoolResponseShowsTheCorrectedPage) {
  const QVEarnScanStockPoolRequest page_zero{7, 2, 0, true, 0, 30};
  auto response = Ask<QVEarnScanStockPoolResponse>(kEarnScanStockPool, &page_zero, "stockPool");
  ASSERT_TRUE(response.request);
  EXPECT_EQ(response.request->pageNo, 1u);
  EXPECT_EQ(response.request->poolType, 7u);
  EXPECT_EQ(page_zero.pageNo, 0u) << "the host's block is left alone";
}

// Each AnswerCase pairs a body the server returns for "top" with a check on the parsed response.
TEST_F(EarnScanMgrTest, TopPicks) {
  const AnswerCase<QVEarnScanTopResponse> cases[] = {
      {"full and partial items; an element that is no object leaves a default item",
       R"({"data": [
             {"symbol": "600000", "market": "SH", "tradDay": 1700000000000, "maxRate": 12.5, "number": 3,
              "cuesTitle": "业绩预增"},
             7,
             {"symbol": "000001", "market": "SZ"}]})",
       [](const QVEarnScanTopResponse& response) {
         ASSERT_TRUE(response.data);
         const auto& items = response.data->items;
         ASSERT_EQ(items.size(), 3u);
         EXPECT_EQ(items[0].stock, QVStockKey(1, "600000"));
         // Times arrive in milliseconds and are kept in seconds, so 1700000000000 ms becomes
         // 1700000000.
         EXPECT_EQ(items[0].tradDay.toTimeStamp(), 1700000000);
         EXPECT_EQ(items[0].maxRate, 12.5);
         EXPECT_EQ(items[0].number, 3);
         EXPECT_EQ(items[0].cuesTitle, L"业绩预增");
         // The element 7 is no object, so it leaves a default item. Its code bytes are zero, its
         // market is 0, its time is invalid, its rate is missing and its number is 0.
         EXPECT_TRUE(CodeBytesAreZero(items[1].stock));
         EXPECT_EQ(items[1].stock.market, 0);
         EXPECT_FALSE(items[1].tradDay.isValid());
         EXPECT_TRUE(IsMissing(items[1].maxRate));
         EXPECT_EQ(items[1].number, 0);
         // An object that holds only a symbol and a market gets its key set, while its time, rate,
         // number and title stay unset.
         EXPECT_EQ(items[2].stock, QVStockKey(2, "000001"));
         ExpectAbsentTime(items[2].tradDay);
         EXPECT_TRUE(IsMissing(items[2].maxRate));
         EXPECT_EQ(items[2].number, 0);
         EXPECT_TRUE(items[2].cuesTitle.empty());
       }},
      {"19- and 20-character symbols",
       R"({"data": [{"symbol": "1234567890123456789", "market": "SH"},
                    {"symbol": "12345678901234567890", "market": "SH"}]})",
       [](const QVEarnScanTopResponse& response) {
         ASSERT_TRUE(response.data);
         ASSERT_EQ(response.data->items.size(), 2u);
         // A 19-character symbol fits in the key and is kept whole.
         EXPECT_EQ(Code(response.data->items[0].stock), "1234567890123456789");
         // A 20-character symbol does not fit, so the code bytes stay zero. The market is still
         // read, as 1 for SH.
         EXPECT_TRUE(CodeBytesAreZero(response.data->items[1].stock));
         EXPECT_EQ(response.data->items[1].stock.market, 1);
       }},
      {"an empty list", R"({"data": []})",
       [](const QVEarnScanTopResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->items.empty());
       }},
      {"data that is no list", R"({"data": {"symbol": "600000"}})",
       [](const QVEarnScanTopResponse& response) {
         // A "data" member that is an object rather than a list still yields data, with no items.
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->items.empty());
       }},
      {"a root that is an array", R"([{"data": []}])",
       [](const QVEarnScanTopResponse& response) { EXPECT_FALSE(response.data); }},
      {"a root that is a number", "42", [](const QVEarnScanTopResponse& response) { EXPECT_FALSE(response.data); }},
      {"an empty body", "", [](const QVEarnScanTopResponse& response) { EXPECT_FALSE(response.data); }},
      {"a body that is not JSON", "<html>", [](const QVEarnScanTopResponse& response) { EXPECT_FALSE(response.data); }},
  };
  // The top-picks request is sent with no request block.
  ExpectAnswers<QVEarnScanTopResponse>(kEarnScanTop, nullptr, "top", cases);
}

TEST_F(EarnScanMgrTest, PerformanceSummary) {
  // timePeriod 5 is expected back in the request copy that comes with each answer.
  const QVEarnScanIndexRequest asked{5};
  const AnswerCase<QVEarnScanIndexResponse> cases[] = {
      {"full answer; curve elements that are no objects leave default points",
       R"({"data": {"currentEarnings": 1.5, "annualizedReturn": -2.25, "maxUp": 30, "updateTime": 1700000000999,
                    "treasure": [{"tradingDay": 1699920000000, "cumulativeReturns": 0.1}, "x",
                                 {"tradingDay": 1700006400000}],
                    "sh300": [{"cumulativeReturns": -0.5}]}})",
       [](const QVEarnScanIndexResponse& response) {
         ASSERT_TRUE(response.data);
         const QVEarnScanIndexInfo& info = *response.data;
         EXPECT_EQ(info.currentEarnings, 1.5);
         EXPECT_EQ(info.annualizedReturn, -2.25);
         EXPECT_EQ(info.maxUp, 30.0);
         // 1700000000999 ms becomes 1700000000 s: the milliseconds are dropped, not rounded up.
         EXPECT_EQ(info.updateTime.toTimeStamp(), 1700000000);
         ASSERT_EQ(info.treasure.size(), 3u);
         EXPECT_EQ(info.treasure[0].tradingDay.toTimeStamp(), 1699920000);
         EXPECT_EQ(info.treasure[0].cumulativeReturns, 0.1);
         // The curve element "x" is no object, so it leaves a default point with an invalid day
         // and a missing return.
         EXPECT_FALSE(info.treasure[1].tradingDay.isValid());
         EXPECT_TRUE(IsMissing(info.treasure[1].cumulativeReturns));
         EXPECT_EQ(info.treasure[2].tradingDay.toTimeStamp(), 1700006400);
         EXPECT_TRUE(IsMissing(info.treasure[2].cumulativeReturns));
         ASSERT_EQ(info.sh300.size(), 1u);
         // A point without tradingDay gets an absent time, but its return is still read.
         ExpectAbsentTime(info.sh300[0].tradingDay);
         EXPECT_EQ(info.sh300[0].cumulativeReturns, -0.5);
       }},
      {"missing members", R"({"data": {"treasure": [], "sh300": {"a": 1}}})",
       [](const QVEarnScanIndexResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(IsMissing(response.data->currentEarnings));
         EXPECT_TRUE(IsMissing(response.data->annualizedReturn));
         EXPECT_TRUE(IsMissing(response.data->maxUp));
         ExpectAbsentTime(response.data->updateTime);
         EXPECT_TRUE(response.data->treasure.empty());
         EXPECT_TRUE(response.data->sh300.empty());
       }},
      {"-1500 ms is -1 s", R"({"data": {"updateTime": -1500}})",
       [](const QVEarnScanIndexResponse& response) {
         ASSERT_TRUE(response.data);
         // -1500 ms becomes -1 s: the division truncates toward zero instead of flooring to -2.
         EXPECT_EQ(response.data->updateTime.toTimeStamp(), -1);
       }},
      {"1500 ms is 1 s", R"({"data": {"updateTime": 1500}})",
       [](const QVEarnScanIndexResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->updateTime.toTimeStamp(), 1);
       }},
      {"data that is no object", R"({"data": [1, 2]})",
       [](const QVEarnScanIndexResponse& response) { EXPECT_FALSE(response.data); }},
      {"a root that is an array", "[1]", [](const QVEarnScanIndexResponse& response) { EXPECT_FALSE(response.data); }},
      {"a root that is a number", "3.5", [](const QVEarnScanIndexResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVEarnScanIndexResponse>(kEarnScanIndex, &asked, "index", cases,
                                         [&](const QVEarnScanIndexResponse& response) {
                                           ASSERT_TRUE(response.request);
                                           EXPECT_EQ(response.request->timePeriod, 5);
                                         });
}

// This one full clue card is shared by the clue pool and stock detail tests, and ExpectFullCard
// checks it.
constexpr char kFullCard[] = R"({"symbol": "600519", "market": "SH", "feedTime": 1700000001500, "maxRate": 8.75,
  "tipsNumber": 4, "cuesTitle": "订单超预期", "clueType": 2, "type": "业绩",
  "excessDetail": [{"name": "营收", "value": "+20%"}, 5, {"name": "利润"}]})";

void ExpectFullCard(const QVEarnScanClueItem& card) {
  EXPECT_EQ(card.stock, QVStockKey(1, "600519"));
  // 1700000001500 ms becomes 1700000001 s.
  EXPECT_EQ(card.feedTime.toTimeStamp(), 1700000001);
  EXPECT_EQ(card.maxRate, 8.75);
  EXPECT_EQ(card.tipsNumber, 4);
  EXPECT_EQ(card.cuesTitle, L"订单超预期");
  EXPECT_EQ(card.clueType, 2);
  EXPECT_EQ(card.type, L"业绩");
  // typeIsOne stays false when "type" is a text. The clue pool case with {"type": 1} sets it true
  // and leaves the type text empty.
  EXPECT_FALSE(card.typeIsOne);
  ASSERT_EQ(card.excessDetail.size(), 3u);
  EXPECT_EQ(card.excessDetail[0].name, L"营收");
  EXPECT_EQ(card.excessDetail[0].value, L"+20%");
  // Unlike a card, an excessDetail element that is no object is kept as an entry with an empty
  // name and value.
  EXPECT_TRUE(card.excessDetail[1].name.empty());
  EXPECT_TRUE(card.excessDetail[1].value.empty());
  EXPECT_EQ(card.excessDetail[2].name, L"利润");
  EXPECT_TRUE(card.excessDetail[2].value.empty());
}

// These are the values a card object with no members leaves: a zeroed code, an absent time, a
// missing rate, zero counts, an empty type and no details.
void ExpectEmptyCard(const QVEarnScanClueItem& card) {
  EXPECT_TRUE(CodeBytesAreZero(card.stock));
  ExpectAbsentTime(card.feedTime);
  EXPECT_TRUE(IsMissing(card.maxRate));
  EXPECT_EQ(card.tipsNumber, 0);
  EXPECT_EQ(card.clueType, 0);
  EXPECT_TRUE(card.type.empty());
  EXPECT_FALSE(card.typeIsOne);
  EXPECT_TRUE(card.excessDetail.empty());
}

TEST_F(EarnScanMgrTest, CluePool) {
  const std::string full = kFullCard;
  // Cards from every List entry are gathered into one flat list in order. Non-object cards are
  // dropped, and the entries {} and null add nothing, which leaves 5 cards.
  const AnswerCase<QVEarnScanCluePoolResponse> cases[] = {
      {"cards of all entries in order; elements that are no objects are skipped",
       R"({"data": {"total": 42, "List": [
             {"cardList": [)" +
           full + R"(, {"symbol": "a"}]},
             {"cardList": [{"symbol": "b"}, "skipped", {"symbol": "c"}, {"type": 1}]},
             {},
             null]}})",
       [](const QVEarnScanCluePoolResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->total, 42);
         const auto& cards = response.data->cards;
         ASSERT_EQ(cards.size(), 5u);
         ExpectFullCard(cards[0]);
         EXPECT_EQ(Code(cards[1].stock), "a");
         EXPECT_EQ(Code(cards[2].stock), "b");
         EXPECT_EQ(Code(cards[3].stock), "c");
         EXPECT_TRUE(cards[4].typeIsOne);
         EXPECT_TRUE(cards[4].type.empty());
       }},
      {"a card without members", R"({"data": {"List": [{"cardList": [{}]}]}})",
       [](const QVEarnScanCluePoolResponse& response) {
         ASSERT_TRUE(response.data);
         // An absent total reads as 0.
         EXPECT_EQ(response.data->total, 0);
         ASSERT_EQ(response.data->cards.size(), 1u);
         ExpectEmptyCard(response.data->cards[0]);
       }},
      {"an empty list leaves the total unread", R"({"data": {"total": 9, "List": []}})",
       [](const QVEarnScanCluePoolResponse& response) {
         ASSERT_TRUE(response.data);
         // With an empty List the total stays 0 even though the body gives 9.
         EXPECT_EQ(response.data->total, 0);
         EXPECT_TRUE(response.data->cards.empty());
       }},
      {"an entry that is a number ends the parse there",
       R"({"data": {"total": 3, "List": [{"cardList": [{"symbol": "a"}]}, 5, {"cardList": [{"symbol": "b"}]}]}})",
       [](const QVEarnScanCluePoolResponse& response) {
         ASSERT_TRUE(response.data);
         // The number 5 stops the walk of List, so the card after it is never read. The total of 3
         // is still kept.
         EXPECT_EQ(response.data->total, 3);
         ASSERT_EQ(response.data->cards.size(), 1u);
         EXPECT_EQ(Code(response.data->cards[0].stock), "a");
       }},
      {"data that is no object", R"({"data": "x"})",
       [](const QVEarnScanCluePoolResponse& response) { EXPECT_FALSE(response.data); }},
      {"a root that is an array", "[]",
       [](const QVEarnScanCluePoolResponse& response) { EXPECT_FALSE(response.data); }},
      {"a root that is a number", "0", [](const QVEarnScanCluePoolResponse& response) { EXPECT_FALSE(response.data); }},
  };
  // The default request has pageSize 20, and the answer's request copy must show it.
  ExpectAnswers<QVEarnScanCluePoolResponse>(kEarnScanCluePool, nullptr, "cluePool", cases,
                                            [&](const QVEarnScanCluePoolResponse& response) {
                                              ASSERT_TRUE(response.request);
                                              EXPECT_EQ(response.request->pageSize, 20u);
                                            });
}

TEST_F(EarnScanMgrTest, StockDetail) {
  // The requested stock is expected back unchanged in the answer's request copy.
  const QVEarnScanStockDetailRequest asked{QVStockKey(1, "600519")};
  const std::string full = kFullCard;
  const AnswerCase<QVEarnScanStockDetailResponse> cases[] = {
      {"full answer",
       R"({"data": {"card": {"maxRate": 9.5, "buildUpRate": 3.25, "tipsNumber": 6},
                    "record": [{"tradDay": 1700000000000, "price": 1688.5, "isSelect": true}, 3,
                               {"tradDay": -1500}],
                    "pool": [)" +
           full + R"(, "skipped", {}]}})",
       [](const QVEarnScanStockDetailResponse& response) {
         ASSERT_TRUE(response.data);
         const QVEarnScanStockDetailInfo& info = *response.data;
         EXPECT_EQ(info.maxRate, 9.5);
         EXPECT_EQ(info.buildUpRate, 3.25);
         EXPECT_EQ(info.tipsNumber, 6);
         ASSERT_EQ(info.record.size(), 3u);
         EXPECT_EQ(info.record[0].tradDay.toTimeStamp(), 1700000000);
         EXPECT_EQ(info.record[0].price, 1688.5);
         EXPECT_TRUE(info.record[0].isSelect);
         EXPECT_FALSE(info.record[1].tradDay.isValid());
         // The record element 3 is no object, so it leaves a default point. Its price has the bit
         // pattern of +0.0, which is neither the missing marker nor -0.0.
         EXPECT_EQ(std::bit_cast<uint64_t>(info.record[1].price), 0u) << "a default point has price 0";
         EXPECT_FALSE(info.record[1].isSelect);
         // -1500 ms again becomes -1 s. The price is absent, so it reads as missing.
         EXPECT_EQ(info.record[2].tradDay.toTimeStamp(), -1);
         EXPECT_TRUE(IsMissing(info.record[2].price));
         // In "pool" the text element is dropped and {} becomes an empty card, which leaves 2
         // cards.
         ASSERT_EQ(info.pool.size(), 2u);
         ExpectFullCard(info.pool[0]);
         ExpectEmptyCard(info.pool[1]);
       }},
      {"missing members", R"({"data": {}})",
       [](const QVEarnScanStockDetailResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(IsMissing(response.data->maxRate));
         EXPECT_TRUE(IsMissing(response.data->buildUpRate));
         EXPECT_EQ(response.data->tipsNumber, 0);
         EXPECT_TRUE(response.data->record.empty());
         EXPECT_TRUE(response.data->pool.empty());
       }},
      {"a card that is no object, lists that are none",
       R"({"data": {"card": [9.5], "record": {"price": 1}, "pool": 7}})",
       [](const QVEarnScanStockDetailResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(IsMissing(response.data->maxRate));
         EXPECT_EQ(response.data->tipsNumber, 0);
         EXPECT_TRUE(response.data->record.empty());
         EXPECT_TRUE(response.data->pool.empty());
       }},
      {"a root that is an array", R"([{"data": {}}])",
       [](const QVEarnScanStockDetailResponse& response) { EXPECT_FALSE(response.data); }},
      {"a root that is a number", "-1",
       [](const QVEarnScanStockDetailResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVEarnScanStockDetailResponse>(kEarnScanStockDetail, &asked, "stockDetail", cases,
                                               [&](const QVEarnScanStockDetailResponse& response) {
                                                 ASSERT_TRUE(response.request);
                                                 EXPECT_EQ(response.request->stock, asked.stock);
                                               });
}

TEST_F(EarnScanMgrTest, StockPool) {
  const AnswerCase<QVEarnScanStockPoolResponse> cases[] = {
      {"full answer; a null element gives a default item",
       R"({"data": {"total": 120,
                    "calendar": [{"poolName": "一月"}, {"poolName": "二月"}, {}],
                    "pool": [{"symbol": "300750", "market": "SZ", "tipsTime": 1700000000000, "maxRate": 5.5,
                              "buildUpRate": 1.25, "selectedDay": 12, "selectedPrice": 201.5, "tipsNumber": 3},
                             null,
                             {"symbol": "12345678901234567890", "market": "SH", "tipsTime": -1500}]}})",
       [](const QVEarnScanStockPoolResponse& response) {
         ASSERT_TRUE(response.data);
         const QVEarnScanStockPoolInfo& info = *response.data;
         EXPECT_EQ(info.total, 120u);
         ASSERT_EQ(info.calendar.size(), 3u);
         // Each calendar entry gets its position as its index, counting from 0 and including the
         // unnamed third entry.
         for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(info.calendar[i].index, i);
         EXPECT_EQ(info.calendar[0].poolName, L"一月");
         EXPECT_EQ(info.calendar[1].poolName, L"二月");
         EXPECT_TRUE(info.calendar[2].poolName.empty());
         ASSERT_EQ(info.pool.size(), 3u);
         EXPECT_EQ(info.pool[0].stock, QVStockKey(2, "300750"));
         EXPECT_EQ(info.pool[0].tipsTime.toTimeStamp(), 1700000000);
         EXPECT_EQ(info.pool[0].maxRate, 5.5);
         EXPECT_EQ(info.pool[0].buildUpRate, 1.25);
         EXPECT_EQ(info.pool[0].selectedDay, 12u);
         EXPECT_EQ(info.pool[0].selectedPrice, 201.5);
         EXPECT_EQ(info.pool[0].tipsNumber, 3u);
         // The null element and the item with a 20-character symbol both end with a zeroed code
         // and missing or zero numbers. The second also lacks those members in the body.
         for (const QVEarnScanPoolItem& item : {info.pool[1], info.pool[2]}) {
           EXPECT_TRUE(CodeBytesAreZero(item.stock));
           EXPECT_TRUE(IsMissing(item.maxRate));
           EXPECT_TRUE(IsMissing(item.buildUpRate));
           EXPECT_TRUE(IsMissing(item.selectedPrice));
           EXPECT_EQ(item.selectedDay, 0u);
           EXPECT_EQ(item.tipsNumber, 0u);
         }
         ExpectAbsentTime(info.pool[1].tipsTime);
         // The oversized symbol still leaves its market and time read: 1 for SH, and -1500 ms as
         // -1 s.
         EXPECT_EQ(info.pool[2].stock.market, 1);
         EXPECT_EQ(info.pool[2].tipsTime.toTimeStamp(), -1);
       }},
      {"a calendar entry that is a number ends the parse there",
       R"({"data": {"total": 2, "calendar": [{"poolName": "一月"}, 3, {"poolName": "三月"}],
                    "pool": [{"symbol": "600000"}]}})",
       [](const QVEarnScanStockPoolResponse& response) {
         // The number 3 in the calendar stops parsing. The calendar still has 3 entries, but the
         // third has no name and the pool is never read, so it is empty. The total 2 is kept.
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->total, 2u);
         ASSERT_EQ(response.data->calendar.size(), 3u);
         EXPECT_EQ(response.data->calendar[0].poolName, L"一月");
         EXPECT_TRUE(response.data->calendar[2].poolName.empty());
         EXPECT_TRUE(response.data->pool.empty());
       }},
      {"a pool item that is a text ends the parse there",
       R"({"data": {"pool": [{"symbol": "600000", "market": "SH"}, "x", {"symbol": "600001"}]}})",
       [](const QVEarnScanStockPoolResponse& response) {
         ASSERT_TRUE(response.data);
         // The text "x" stops parsing, yet the pool still has 3 items. The third keeps a zeroed
         // code instead of "600001".
         ASSERT_EQ(response.data->pool.size(), 3u);
         EXPECT_EQ(response.data->pool[0].stock, QVStockKey(1, "600000"));
         EXPECT_TRUE(CodeBytesAreZero(response.data->pool[2].stock));
       }},
      {"missing members", R"({"data": {"calendar": [], "pool": {}}})",
       [](const QVEarnScanStockPoolResponse& response) {
         ASSERT_TRUE(response.data);
         // An absent total reads as 0, and a pool given as an object yields no items.
         EXPECT_EQ(response.data->total, 0u);
         EXPECT_TRUE(response.data->calendar.empty());
         EXPECT_TRUE(response.data->pool.empty());
       }},
      {"a root that is an array", "[[]]",
       [](const QVEarnScanStockPoolResponse& response) { EXPECT_FALSE(response.data); }},
      {"a root that is a number", "12",
       [](const QVEarnScanStockPoolResponse& response) { EXPECT_FALSE(response.data); }},
  };
  // The default request has pageSize 10, and the answer's request copy must show it.
  ExpectAnswers<QVEarnScanStockPoolResponse>(kEarnScanStockPool, nullptr, "stockPool", cases,
                                             [&](const QVEarnScanStockPoolResponse& response) {
                                               ASSERT_TRUE(response.request);
                                               EXPECT_EQ(response.request->pageSize, 10u);
                                             });
}

}  // namespace
}  // namespace zel
