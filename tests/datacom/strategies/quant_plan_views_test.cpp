// The five views of one quant strategy (50034 to 50038): each request sent by the stand-in host to its stock or
// ETF interface on a real server on 127.0.0.1, and each answer read into the records the window receives.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "host/datamgr/c_data_mgr.h"
#include "tests/datacom/strategies/quant_plan_test_fixture.h"
#include "tests/support/allocation_count.h"

namespace zel {
namespace {

// Symbols enciphered with kToken: pairs of hexadecimal digits, each byte XOR the token's byte at its position.
constexpr char kEnciphered510300[] = "41015b005e44";
// Like kEnciphered510300, each constant is twelve hexadecimal digits, six bytes, one for each
// character of the six-character code the tests expect back.
constexpr char kEnciphered159915[] = "4505520a5f41";
constexpr char kEnciphered600519[] = "42005b065f4d";

// Requires a valid time; a test expecting seconds 0 still fails on an invalid time, which is how a
// read zero is told apart from a default.
void ExpectTime(const QVTimeTD& time, int64_t seconds) {
  EXPECT_TRUE(time.isValid());
  EXPECT_EQ(time.toTimeStamp(), seconds);
}

class QuantPlanViewsTest : public QuantPlanTest {
 protected:
  void SetUp() override {
    QuantPlanTest::SetUp();
    // Signs in with the token but no rights; the token is what lets ETF symbols be deciphered.
    SignInWithRights({});
  }
};

TEST_F(QuantPlanViewsTest, EachViewAsksItsStockOrEtfInterfaceWithItsParameters) {
  const QVQuantPlanHomeRequest etf_home{kEtfStrategy, "c-1"};
  const QVQuantPlanHomeRequest other_home{202, "c-2"};
  const QVQuantPlanHomeRequest zero_home{0, ""};
  QVFolioCommonRequest etf_folio;
  etf_folio.strategyType = kEtfStrategy;
  etf_folio.courseId = "c-3";
  QVFolioCommonRequest stock_trades;
  stock_trades.pageNo = 2;
  stock_trades.pageSize = 50;
  stock_trades.strategyType = kStockStrategy;
  stock_trades.courseId = "c-4";
  stock_trades.stock = QVStockKey(1, "600519");
  QVFolioCommonRequest etf_trades = stock_trades;
  etf_trades.strategyType = kEtfStrategy;
  etf_trades.stock = QVStockKey(2, "159915");
  // A market without a code asks for all trades: no "market" or "symbol" parameter is sent, as for
  // no parameter block.
  QVFolioCommonRequest market_without_code;
  market_without_code.stock.market = 1;
  const QVQuantPlanLineRequest etf_line{kEtfStrategy, "c-5", -3};
  const Params kEmptyCourse{{"course_id", ""}};
  // With no parameter block, trades are asked for page 1 with 30 per page and
  // "supportPositionAdjust" set to true.
  const Params kAllTrades{{"course_id", ""}, {"pageNo", "1"}, {"pageSize", "30"}, {"supportPositionAdjust", "true"}};
  // Markets are sent as names: market 1 goes out as "SH" and market 2 as "SZ". Lines default to a
  // "timePeriod" of 6, and the ETF line's -3 is passed through unchanged.
  const RequestCase cases[] = {
      {"home by default", kQuantPlanStrategyHome, nullptr, "strategyhome", kEmptyCourse},
      {"ETF home", kQuantPlanStrategyHome, &etf_home, "etfstrategyhome", {{"course_id", "c-1"}}},
      {"home of type 202", kQuantPlanStrategyHome, &other_home, "strategyhome", {{"course_id", "c-2"}}},
      {"home of type 0", kQuantPlanStrategyHome, &zero_home, "strategyhome", kEmptyCourse},
      // Without a parameter block the type is 0: the stock interfaces.
      {"holdings by default", kQuantPlanStrategyHold, nullptr, "strategyhold", kEmptyCourse},
      {"ETF holdings", kQuantPlanStrategyHold, &etf_folio, "etfstrategyhold", {{"course_id", "c-3"}}},
      {"ranks by default", kQuantPlanStrategyRank, nullptr, "strategyrank", kEmptyCourse},
      {"ETF ranks", kQuantPlanStrategyRank, &etf_folio, "etfstrategyrank", {{"course_id", "c-3"}}},
      {"all trades by default", kQuantPlanStrategyTrade, nullptr, "strategytrade", kAllTrades},
      {"a market without a code", kQuantPlanStrategyTrade, &market_without_code, "strategytrade", kAllTrades},
      {"trades of one stock",
       kQuantPlanStrategyTrade,
       &stock_trades,
       "strategytrade",
       {{"course_id", "c-4"},
        {"pageNo", "2"},
        {"pageSize", "50"},
        {"supportPositionAdjust", "true"},
        {"market", "SH"},
        {"symbol", "600519"}}},
      {"ETF trades of one fund",
       kQuantPlanStrategyTrade,
       &etf_trades,
       "etfstrategytrade",
       {{"course_id", "c-4"},
        {"pageNo", "2"},
        {"pageSize", "50"},
        {"supportPositionAdjust", "true"},
        {"market", "SZ"},
        {"symbol", "159915"}}},
      {"lines by default", kQuantPlanStrategyLine, nullptr, "strategyline", {{"course_id", ""}, {"timePeriod", "6"}}},
      {"ETF lines", kQuantPlanStrategyLine, &etf_line, "etfstrategyline", {{"course_id", "c-5"}, {"timePeriod", "-3"}}},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the server's log so that the count of one below belongs to this case alone.
    server().ClearReceived();
    ASSERT_TRUE(Dispatch(c.type, c.parameters));
    std::vector<ReceivedRequest> received = server().Received("quantplan", c.interface);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "GET");
    EXPECT_EQ(received[0].query, c.sent);
    // The host's last outgoing request must carry the option flag with the values 4 and 0 and no
    // body, because every view is a GET.
    SentRequest sent = Sent().back();
    EXPECT_TRUE(sent.optionFlag);
    EXPECT_EQ(sent.firstOption, 4);
    EXPECT_EQ(sent.secondOption, 0);
    EXPECT_TRUE(sent.body.empty());
    // The window is notified once, with a package.
    auto arrival = arrivals().Take(std::chrono::seconds(5));
    ASSERT_TRUE(arrival);
    EXPECT_EQ(arrival->requestType, c.type);
    EXPECT_TRUE(env().TakePackage(arrival->lparam));
  }
}

TEST_F(QuantPlanViewsTest, TheHomeAnswerFillsThePage) {
  const AnswerCase<QVQuantPlanHomeResponse> cases[] = {
      {"a whole page", R"({"data": {
          "strategyCode": "QS-01", "courseName": "量化一号", "disclaimer": "risk", "startTime": -1500,
          "returnCurve": [2, "1"], "historyGrade": [1], "maxHolds": 12,
          "displayFields": [{"code": "ret", "name": "收益", "instructions": "i", "chose": 0.5, "value": "12%",
                             "color": "#f00", "unit": "%"}, {"code": "dd", "chose": 0}, {"code": "none"}],
          "strategyReport": [{"report_type": 3, "title": "t", "description": "d", "report_url": "https://r"}],
          "strategyTags": "[\"价值\", \"成长\"]"}})",
       [](const QVQuantPlanHomeResponse& r) {
         ASSERT_TRUE(r.data);
         const QVQuantPlanHomeInfo& info = *r.data;
         EXPECT_EQ(info.strategyCode, "QS-01");
         EXPECT_EQ(info.courseName, L"量化一号");
         EXPECT_EQ(info.disclaimer, L"risk");
         // Signed milliseconds, divided toward zero.
         ExpectTime(info.startTime, -1);
         EXPECT_FALSE(info.returnCurve1);
         EXPECT_TRUE(info.returnCurve2);
         EXPECT_TRUE(info.historyGrade1);
         EXPECT_TRUE(info.spareFlag1);
         EXPECT_TRUE(info.spareFlag2);
         EXPECT_EQ(info.maxHolds, 12u);
         ASSERT_EQ(info.displayFields.size(), 3u);
         EXPECT_EQ(info.displayFields[0].code, "ret");
         EXPECT_EQ(info.displayFields[0].name, L"收益");
         EXPECT_EQ(info.displayFields[0].instructions, L"i");
         // "chose" 0.5 reads as true; 0 and a missing member both read as false.
         EXPECT_TRUE(info.displayFields[0].chose);
         EXPECT_EQ(info.displayFields[0].value, L"12%");
         EXPECT_EQ(info.displayFields[0].color, L"#f00");
         EXPECT_EQ(info.displayFields[0].unit, L"%");
         EXPECT_FALSE(info.displayFields[1].chose);
         EXPECT_FALSE(info.displayFields[2].chose);
         ASSERT_EQ(info.strategyReport.size(), 1u);
         EXPECT_EQ(info.strategyReport[0].reportType, 3);
         EXPECT_EQ(info.strategyReport[0].title, L"t");
         EXPECT_EQ(info.strategyReport[0].description, L"d");
         EXPECT_EQ(info.strategyReport[0].reportUrl, L"https://r");
         // "strategyTags" is a string that holds a JSON array and is parsed a second time; text
         // that is not JSON, or JSON that is an object, yields no tags.
         EXPECT_EQ(info.strategyTags, (std::vector<std::wstring>{L"价值", L"成长"}));
       }},
      {"tags that are not JSON", R"({"data": {"strategyTags": "价值,成长"}})",
       [](const QVQuantPlanHomeResponse& r) { EXPECT_TRUE(r.data->strategyTags.empty()); }},
      {"tags that hold an object", R"({"data": {"strategyTags": "{\"a\": \"b\"}"}})",
       [](const QVQuantPlanHomeResponse& r) { EXPECT_TRUE(r.data->strategyTags.empty()); }},
      {"a display field that is no object ends the page",
       R"({"data": {"displayFields": [{"code": "a"}, 7, {"code": "b"}], "strategyReport": [{"title": "t"}],
                   "strategyTags": "[\"x\"]"}})",
       [](const QVQuantPlanHomeResponse& r) {
         // The number 7 ends the page's parse: one field is kept, and the reports and tags that
         // follow in the same answer stay empty.
         ASSERT_EQ(r.data->displayFields.size(), 1u);
         EXPECT_TRUE(r.data->strategyReport.empty());
         EXPECT_TRUE(r.data->strategyTags.empty());
       }},
      {"no data: a default page", R"({"code": 0})",
       [](const QVQuantPlanHomeResponse& r) {
         // An answer without "data" still delivers a default page: an invalid start time and 0
         // holds.
         ASSERT_TRUE(r.data);
         EXPECT_FALSE(r.data->startTime.isValid());
         EXPECT_TRUE(r.data->spareFlag1);
         EXPECT_EQ(r.data->maxHolds, 0u);
       }},
      {"a root that is an array", "[]", [](const QVQuantPlanHomeResponse& r) { EXPECT_FALSE(r.data); }},
  };
  QVQuantPlanHomeRequest asked{kStockStrategy, "c-1"};
  for (const AnswerCase<QVQuantPlanHomeResponse>& c : cases) {
    SCOPED_TRACE(c.name);
    QVQuantPlanHomeResponse response =
        Ask<QVQuantPlanHomeResponse>(kQuantPlanStrategyHome, &asked, "strategyhome", c.body);
    ASSERT_TRUE(response.request);
    // Each answer echoes the request it was asked with, so the course id "c-1" comes back.
    EXPECT_EQ(response.request->courseId, "c-1");
    c.check(response);
  }
}

TEST_F(QuantPlanViewsTest, HoldingsOfAnEtfStrategyArriveEnciphered) {
  const std::string chain_code(40, 'c');
  const std::string reason(300, 'r');
  QVFolioCommonRequest etf;
  etf.strategyType = kEtfStrategy;
  QVFolioHoldResponse response = Ask<QVFolioHoldResponse>(kQuantPlanStrategyHold, &etf, "etfstrategyhold",
                                                          std::string(R"({"data": {"holdInfo": [
      {"symbol": ")") + kEnciphered510300 + R"(", "market": "SH", "weightFloat": 0.25, "longPriceNew": 4.5,
       "ChainCode": ")" + chain_code + R"(", "ChainName": "券商", "reason": ")" +
                                                              reason +
                                                              R"(", "returns": 0.12, "inTime": 1700000000999},
      null,
      {"symbol": "abc", "market": "SZ", "ChainName": ""}
    ]}})");
  ASSERT_TRUE(response.request);
  ASSERT_TRUE(response.data);
  ASSERT_EQ(response.data->count, 3u);
  ASSERT_EQ(response.data->items.size(), 3u);
  const QVFolioHoldItem& first = response.data->items[0];
  EXPECT_EQ(first.stock.market, 1);
  EXPECT_EQ(Code(first.stock), "510300");
  EXPECT_FLOAT_EQ(first.weightFloat, 0.25F);
  EXPECT_DOUBLE_EQ(first.longPriceNew, 4.5);
  // The chain code is cut from 40 characters to 31 and the reason from 300 to 254.
  EXPECT_EQ(std::wstring(first.chainCode), std::wstring(31, L'c'));
  EXPECT_EQ(std::wstring(first.chainName), L"券商");
  EXPECT_EQ(std::wstring(first.reason), std::wstring(254, L'r'));
  EXPECT_DOUBLE_EQ(first.returns, 0.12);
  // 1700000000999 ms truncates to 1700000000 s.
  ExpectTime(first.inTime, 1700000000);
  // A null element is read as one without members: no chain is the "other" chain.
  const QVFolioHoldItem& empty = response.data->items[1];
  EXPECT_EQ(Code(empty.stock), "");
  // A null element is read like an empty object: it gets the "other" chain name with its two
  // trailing spaces, zero returns and price, and a valid time of 0.
  EXPECT_EQ(std::wstring(empty.chainName), L"其它  ");
  EXPECT_DOUBLE_EQ(empty.returns, 0.0);
  EXPECT_DOUBLE_EQ(empty.longPriceNew, 0.0);
  ExpectTime(empty.inTime, 0);
  // A symbol of odd length deciphers to nothing.
  EXPECT_EQ(Code(response.data->items[2].stock), "");
  EXPECT_EQ(response.data->items[2].stock.market, 2);
  EXPECT_EQ(std::wstring(response.data->items[2].chainName), L"其它  ");
}

TEST_F(QuantPlanViewsTest, HoldingsAnswersOfOtherShapes) {
  QVFolioCommonRequest stock;
  stock.strategyType = kStockStrategy;
  const AnswerCase<QVFolioHoldResponse> cases[] = {
      {"a stock strategy's symbols are plain", R"({"data": {"holdInfo": [{"symbol": "600519", "market": "SH"}]}})",
       [](const QVFolioHoldResponse& r) {
         ASSERT_EQ(r.data->count, 1u);
         EXPECT_EQ(Code(r.data->items[0].stock), "600519");
       }},
      {"an element that is no object leaves the rest default",
       R"({"data": {"holdInfo": [{"symbol": "600519", "ChainName": "白酒"}, "x", {"symbol": "000001"}]}})",
       [](const QVFolioHoldResponse& r) {
         // A non-object element ends the parse, yet the count stays 3: that element and every one
         // after it are default records, with missing returns, an empty chain name rather than the
         // "other" one, and an invalid time.
         ASSERT_EQ(r.data->count, 3u);
         ASSERT_EQ(r.data->items.size(), 3u);
         EXPECT_EQ(std::wstring(r.data->items[0].chainName), L"白酒");
         EXPECT_EQ(Code(r.data->items[2].stock), "");
         EXPECT_TRUE(IsMissing(r.data->items[1].returns));
         EXPECT_TRUE(IsMissing(r.data->items[2].returns));
         EXPECT_EQ(std::wstring(r.data->items[2].chainName), L"");
         EXPECT_FALSE(r.data->items[2].inTime.isValid());
       }},
      {"no holdings", R"({"data": {"holdInfo": []}})",
       [](const QVFolioHoldResponse& r) {
         ASSERT_TRUE(r.data);
         EXPECT_EQ(r.data->count, 0u);
         EXPECT_TRUE(r.data->items.empty());
       }},
      {"data that is no object", R"({"data": [1]})",
       [](const QVFolioHoldResponse& r) {
         // When "data" is not an object the holdings still arrive, with a count of 0, unlike a
         // root that is not an object.
         ASSERT_TRUE(r.data);
         EXPECT_EQ(r.data->count, 0u);
       }},
      {"a root that is a number", "7", [](const QVFolioHoldResponse& r) { EXPECT_FALSE(r.data); }},
  };
  for (const AnswerCase<QVFolioHoldResponse>& c : cases) {
    SCOPED_TRACE(c.name);
    QVFolioHoldResponse response = Ask<QVFolioHoldResponse>(kQuantPlanStrategyHold, &stock, "strategyhold", c.body);
    ASSERT_TRUE(response.request);
    c.check(response);
  }
}

// Memory that runs out while the holdings are made: the window hears of the records there are, with their true
// count, and the host of the failure and its cause.
TEST_F(QuantPlanViewsTest, HoldingsThatMemoryCannotHoldAreAFailedExchangeWithTheirTrueCount) {
  std::mutex mutex;
  std::vector<CDataMgr::ExchangeFailure> failures;
  dataMgr().SetExchangeFailureSink([&](const CDataMgr::ExchangeFailure& failure) {
    std::lock_guard lock(mutex);
    failures.push_back(failure);
  });
  // Every field a real answer has, so that the records stay within what the answer may take.
  const std::string hold =
      R"({"symbol":"600519","market":"SH","weightFloat":0.05,"ChainName":"白酒","reason":"业绩稳定增长，估值处于历史低位"})";
  std::string body = R"({"data": {"holdInfo": [)";
  constexpr size_t kHolds = 60'000;
  // Joins the records with commas, putting none before the first.
  for (size_t i = 0; i < kHolds; ++i) body += (i ? "," : "") + hold;
  body += "]}}";
  QVFolioCommonRequest stock;
  stock.strategyType = kStockStrategy;
  QVFolioHoldResponse response;
  {
    // The holdings' block (60000 records of more than a kilobyte) is the one allocation over 32 MB.
    ScopedLargeBlockRefusal memory_limit(size_t{32} << 20);
    response = Ask<QVFolioHoldResponse>(kQuantPlanStrategyHold, &stock, "strategyhold", body);
  }
  ASSERT_TRUE(response.data);
  // The count sent to the window matches the records actually delivered, not the 60000 in the
  // answer.
  EXPECT_EQ(response.data->count, response.data->items.size());
  std::lock_guard lock(mutex);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].requestType, kQuantPlanStrategyHold);
  EXPECT_EQ(failures[0].cause, "out of memory for its records: std::bad_alloc");
  // Clears the sink before `mutex` and `failures` go out of scope, so no later exchange writes
  // into destroyed locals.
  dataMgr().SetExchangeFailureSink(nullptr);
}

TEST_F(QuantPlanViewsTest, RanksReadTheirTimesUnsignedAndDecipherForEtfStrategies) {
  QVFolioCommonRequest etf;
  etf.strategyType = kEtfStrategy;
  QVFolioRankResponse response = Ask<QVFolioRankResponse>(kQuantPlanStrategyRank, &etf, "etfstrategyrank",
                                                          std::string(R"({"data": {"historyRank": [
      {"symbol": ")") + kEnciphered159915 + R"(", "market": "SZ", "inTime": 1600000000500,
       "outTime": -1500, "returns": 1.5},
      {"symbol": "zz"},
      {"symbol": ")" + kEnciphered510300 + R"("}
    ]}})");
  ASSERT_TRUE(response.data);
  ASSERT_EQ(response.data->count, 3u);
  const QVFolioRankItem& first = response.data->items[0];
  EXPECT_EQ(first.stock.market, 2);
  EXPECT_EQ(Code(first.stock), "159915");
  // 1600000000500 ms truncates to 1600000000 s.
  ExpectTime(first.inTime, 1600000000);
  // Read unsigned: a negative time counts as 0.
  ExpectTime(first.outTime, 0);
  EXPECT_FLOAT_EQ(first.returns, 1.5F);
  // A symbol that holds no hexadecimal digits ends the parse: the items from there on stay default.
  EXPECT_EQ(Code(response.data->items[1].stock), "");
  EXPECT_FALSE(response.data->items[1].inTime.isValid());
  EXPECT_EQ(Code(response.data->items[2].stock), "");
}

TEST_F(QuantPlanViewsTest, WithoutATokenEtfSymbolsAreEmpty) {
  // The market profile has no token, so symbols cannot be deciphered and come out empty, while the
  // other members are still read.
  UseProfile(MarketProfile());
  QVFolioCommonRequest etf;
  etf.strategyType = kEtfStrategy;
  QVFolioRankResponse response = Ask<QVFolioRankResponse>(
      kQuantPlanStrategyRank, &etf, "etfstrategyrank",
      std::string(R"({"data": {"historyRank": [{"symbol": ")") + kEnciphered159915 + R"(", "returns": 2}]}})");
  ASSERT_TRUE(response.data);
  ASSERT_EQ(response.data->count, 1u);
  EXPECT_EQ(Code(response.data->items[0].stock), "");
  EXPECT_FLOAT_EQ(response.data->items[0].returns, 2.0F);
}

TEST_F(QuantPlanViewsTest, TradesAreNumberedAcrossStocksAndAlwaysDeciphered) {
  // A stock strategy: the trade symbols are enciphered all the same.
  QVFolioCommonRequest stock;
  // No strategy type is set, so this is the stock interface, yet its symbols are still deciphered.
  QVFolioTradeResponse response = Ask<QVFolioTradeResponse>(kQuantPlanStrategyTrade, &stock, "strategytrade",
                                                            std::string(R"({"data": {"stockGroups": [
      {"symbol": ")") + kEnciphered600519 + R"(", "market": "SH", "tradeRecords": [
        {"tradeTime": 1700000001000, "tradeType": 2, "status": 3, "selPrice": 1800.5, "buyPrice": 1.0,
         "beforeWeight": 0, "targetWeight": 0, "positionRate": 0.35, "returns": 0.1},
        {"tradeType": 1, "buyPrice": 1700.0, "selPrice": 9.0, "beforeWeight": 0, "targetWeight": 0,
         "positionRate": 0.35},
        {"tradeType": 1, "beforeWeight": 0, "targetWeight": 0.00002, "positionRate": 0.35}]},
      {"symbol": "zz", "tradeRecords": []},
      {"symbol": "zz"},
      {"symbol": ")" + kEnciphered510300 + R"(", "market": "SZ", "tradeRecords": [
        {"tradeType": 2, "beforeWeight": 0.2, "targetWeight": 0.1},
        {"tradeType": 2, "beforeWeight": -0.000001, "targetWeight": 0.000009}]}
    ]}})");
  ASSERT_TRUE(response.data);
  ASSERT_EQ(response.data->count, 5u);
  const std::vector<QVFolioTradeItem>& items = response.data->items;
  ASSERT_EQ(items.size(), 5u);
  // Indexes run 1 to 5 across both groups with records; the two groups without records add none
  // and do not break the numbering.
  for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(items[i].index, i + 1);
  EXPECT_EQ(Code(items[0].stock), "600519");
  EXPECT_EQ(items[0].stock.market, 1);
  ExpectTime(items[0].tradeTime, 1700000001);
  // "tradeType" 2 reads as a sale and 1 as a purchase.
  EXPECT_EQ(items[0].isSell, 1);
  EXPECT_EQ(items[0].status, 3u);
  // A sale takes its price from "selPrice" (1800.5, not 1.0), and a purchase from "buyPrice"
  // (1700.0, not 9.0).
  EXPECT_DOUBLE_EQ(items[0].price, 1800.5);
  // A sale without weights has its position before; a purchase after.
  EXPECT_DOUBLE_EQ(items[0].beforeWeight, 0.35);
  EXPECT_DOUBLE_EQ(items[0].targetWeight, 0.0);
  EXPECT_DOUBLE_EQ(items[0].returns, 0.1);
  EXPECT_EQ(items[1].isSell, 0);
  EXPECT_DOUBLE_EQ(items[1].price, 1700.0);
  EXPECT_DOUBLE_EQ(items[1].beforeWeight, 0.0);
  EXPECT_DOUBLE_EQ(items[1].targetWeight, 0.35);
  // The second record has no "returns" member, so its returns are missing.
  EXPECT_TRUE(IsMissing(items[1].returns));
  // A weight outside the zero band keeps both.
  EXPECT_DOUBLE_EQ(items[2].beforeWeight, 0.0);
  EXPECT_DOUBLE_EQ(items[2].targetWeight, 0.00002);
  // The third record has no "buyPrice", so its price is missing.
  EXPECT_TRUE(IsMissing(items[2].price));
  EXPECT_EQ(Code(items[3].stock), "510300");
  EXPECT_EQ(items[3].stock.market, 2);
  EXPECT_DOUBLE_EQ(items[3].beforeWeight, 0.2);
  EXPECT_DOUBLE_EQ(items[3].targetWeight, 0.1);
  // The before weight of -0.000001 comes out as 0.0, while the target of 0.000009 is kept as
  // given.
  EXPECT_DOUBLE_EQ(items[4].beforeWeight, 0.0);
  EXPECT_DOUBLE_EQ(items[4].targetWeight, 0.000009);
}

TEST_F(QuantPlanViewsTest, TradeAnswersOfOtherShapes) {
  const AnswerCase<QVFolioTradeResponse> cases[] = {
      {"no groups", R"({"data": {"stockGroups": []}})", [](const QVFolioTradeResponse& r) { EXPECT_FALSE(r.data); }},
      {"data that is no object", R"({"data": "x"})", [](const QVFolioTradeResponse& r) { EXPECT_FALSE(r.data); }},
      // The list is filled only at the end: a record that ends the parse loses every trade read before.
      {"a record that is no object",
       std::string(R"({"data": {"stockGroups": [{"symbol": ")") + kEnciphered600519 +
           R"(", "tradeRecords": [{"tradeType": 2}, 3]}]}})",
       [](const QVFolioTradeResponse& r) {
         ASSERT_TRUE(r.data);
         EXPECT_EQ(r.data->count, 0u);
         EXPECT_TRUE(r.data->items.empty());
       }},
      {"groups without records", R"({"data": {"stockGroups": [{"symbol": "zz"}, null]}})",
       [](const QVFolioTradeResponse& r) {
         ASSERT_TRUE(r.data);
         EXPECT_EQ(r.data->count, 0u);
       }},
  };
  QVFolioCommonRequest stock;
  for (const AnswerCase<QVFolioTradeResponse>& c : cases) {
    SCOPED_TRACE(c.name);
    QVFolioTradeResponse response = Ask<QVFolioTradeResponse>(kQuantPlanStrategyTrade, &stock, "strategytrade", c.body);
    ASSERT_TRUE(response.request);
    c.check(response);
  }
}

TEST_F(QuantPlanViewsTest, LinesReadTheirSeriesAndTheDrawDownRepair) {
  const AnswerCase<QVQuantPlanLineInfoResponse> cases[] = {
      {"every series form", R"({"data": {
          "benchmarkDayReturns": [{"tradingDay": 1700000000000, "cumulativeReturn": 0.5}, {}, null],
          "totalReturns": [],
          "historyDrawDowns": {"b": {"tradingDay": 2000}, "a": {"tradingDay": 1000, "cumulativeReturn": -0.2}},
          "totalNetValues": 7,
          "maxDrawDownRepairDays": 12, "maxDrawDownRepairStartAt": 1000, "maxDrawDownRepairEndAt": 3000,
          "drawDownRepairStatus": 2, "maxDrawDown": -0.3, "maxDrawDownStartAt": 4000, "maxDrawDownEndAt": 5000,
          "maxDrawDownRepair": {"repairDays": 4, "startAt": 6000, "endAt": 7000, "drawDownAt": 8000}}})",
       [](const QVQuantPlanLineInfoResponse& r) {
         ASSERT_TRUE(r.data);
         const QVQuantPlanLineInfo& info = *r.data;
         ASSERT_TRUE(info.benchmarkDayReturns);
         ASSERT_EQ(info.benchmarkDayReturns->points.size(), 3u);
         // 1700000000000 ms becomes 1700000000 s; the empty point reads as day 0, and the null
         // point's return is missing.
         ExpectTime(info.benchmarkDayReturns->points[0].tradingDay, 1700000000);
         EXPECT_DOUBLE_EQ(info.benchmarkDayReturns->points[0].cumulativeReturn, 0.5);
         ExpectTime(info.benchmarkDayReturns->points[1].tradingDay, 0);
         EXPECT_TRUE(IsMissing(info.benchmarkDayReturns->points[2].cumulativeReturn));
         // An empty array is an empty series, not none.
         ASSERT_TRUE(info.totalReturns);
         EXPECT_TRUE(info.totalReturns->points.empty());
         // An object's members in the order of their names.
         ASSERT_TRUE(info.historyDrawDowns);
         ASSERT_EQ(info.historyDrawDowns->points.size(), 2u);
         // Member "a" (1000 ms) comes before "b" (2000 ms), so the points are ordered by their
         // names, not by their order in the text.
         ExpectTime(info.historyDrawDowns->points[0].tradingDay, 1);
         EXPECT_DOUBLE_EQ(info.historyDrawDowns->points[0].cumulativeReturn, -0.2);
         ExpectTime(info.historyDrawDowns->points[1].tradingDay, 2);
         // A number given for a series yields an empty series, not an absent one.
         ASSERT_TRUE(info.totalNetValues);
         EXPECT_TRUE(info.totalNetValues->points.empty());
         EXPECT_EQ(info.maxDrawDownRepairDays, 12);
         ExpectTime(info.maxDrawDownRepairStartAt, 1);
         ExpectTime(info.maxDrawDownRepairEndAt, 3);
         EXPECT_EQ(info.drawDownRepairStatus, 2);
         EXPECT_DOUBLE_EQ(info.maxDrawDown, -0.3);
         ExpectTime(info.maxDrawDownStartAt, 4);
         ExpectTime(info.maxDrawDownEndAt, 5);
         ASSERT_TRUE(info.maxDrawDownRepair);
         EXPECT_EQ(info.maxDrawDownRepair->repairDays, 4);
         ExpectTime(info.maxDrawDownRepair->startAt, 6);
         ExpectTime(info.maxDrawDownRepair->endAt, 7);
         ExpectTime(info.maxDrawDownRepair->drawDownAt, 8);
         // Without its own status the repair takes the line's.
         EXPECT_EQ(info.maxDrawDownRepair->repairStatus, 2);
       }},
      {"nothing but data", R"({"data": {"totalReturns": {}, "maxDrawDownRepair": {}}})",
       [](const QVQuantPlanLineInfoResponse& r) {
         ASSERT_TRUE(r.data);
         const QVQuantPlanLineInfo& info = *r.data;
         // An empty object for "totalReturns" gives no series, unlike the non-empty object above.
         EXPECT_FALSE(info.benchmarkDayReturns);
         EXPECT_FALSE(info.totalReturns);
         // The defaults are -1 for repair days, status 0, a missing maximum drawdown, and valid
         // times of 0.
         EXPECT_EQ(info.maxDrawDownRepairDays, -1);
         EXPECT_EQ(info.drawDownRepairStatus, 0);
         EXPECT_TRUE(IsMissing(info.maxDrawDown));
         ExpectTime(info.maxDrawDownStartAt, 0);
         ASSERT_TRUE(info.maxDrawDownRepair);
         EXPECT_EQ(info.maxDrawDownRepair->repairDays, -1);
         EXPECT_EQ(info.maxDrawDownRepair->repairStatus, 0);
       }},
      {"a repair record that is no object", R"({"data": {"maxDrawDownRepair": [1]}})",
       [](const QVQuantPlanLineInfoResponse& r) {
         ASSERT_TRUE(r.data);
         // A repair given as an array gives no repair record.
         EXPECT_FALSE(r.data->maxDrawDownRepair);
       }},
      {"a point that is no object ends the parse",
       R"({"data": {"benchmarkDayReturns": [{"cumulativeReturn": 1}, "x"], "maxDrawDownRepairDays": 3}})",
       [](const QVQuantPlanLineInfoResponse& r) {
         ASSERT_TRUE(r.data);
         ASSERT_TRUE(r.data->benchmarkDayReturns);
         EXPECT_EQ(r.data->benchmarkDayReturns->points.size(), 1u);
         // "x" ends the parse after one point, so "maxDrawDownRepairDays" 3, which follows it in
         // the answer, stays at its default of -1.
         EXPECT_EQ(r.data->maxDrawDownRepairDays, -1);
       }},
      {"data that is no object", R"({"data": []})", [](const QVQuantPlanLineInfoResponse& r) { EXPECT_FALSE(r.data); }},
  };
  ExpectAnswers<QVQuantPlanLineInfoResponse>(kQuantPlanStrategyLine, nullptr, "strategyline", cases);
}

// Unlike the other cases, where the request is always echoed, an answer that is not JSON, or an
// empty one, yields neither the request nor the data.
TEST_F(QuantPlanViewsTest, AnAnswerThatIsNoJsonDeliversNoRequestAndNoData) {
  QVQuantPlanLineInfoResponse line =
      Ask<QVQuantPlanLineInfoResponse>(kQuantPlanStrategyLine, nullptr, "strategyline", "not json");
  EXPECT_FALSE(line.request);
  EXPECT_FALSE(line.data);
  QVFolioHoldResponse hold = Ask<QVFolioHoldResponse>(kQuantPlanStrategyHold, nullptr, "strategyhold", "");
  EXPECT_FALSE(hold.request);
  EXPECT_FALSE(hold.data);
}

}  // namespace
}  // namespace zel
