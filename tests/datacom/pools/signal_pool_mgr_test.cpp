// The signal-pool requests dispatched by the stand-in host, posted over HTTP to a real server on 127.0.0.1 and
// answered to the window through the notification queue and the environment's packages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datacom/include/qv_request_types.h"
#include "datacom/include/qv_signal_pool_records.h"
#include "datacom/pools/qv_signal_pool_fields.h"
#include "datacom/records/request_catalogue.h"
#include "tests/support/catalogue_request.h"
#include "tests/support/module_server_test.h"
#include "tests/support/response_values.h"

namespace zel {
namespace {

constexpr char kModule[] = "signalpool";

// The day of a time as the number yyyymmdd, 0 for no time.
uint32_t DayNumber(const QVTimeTD& time) { return time.toDate(); }

class SignalPoolMgrTest : public ModuleServerTest {
 protected:
  // Registers this module together with the two interfaces that the requests below post to.
  SignalPoolMgrTest() : ModuleServerTest(kModule, {"getStockPool", "getLatestStockPoolTime"}) {}
};

TEST_F(SignalPoolMgrTest, EachRequestPostsItsFormInOrderWithOptionWordFour) {
  // Every filter is set to a value that gets sent. The expected form shows sort column 9 going out
  // as limitUpNum and sort direction 2 as desc. The three dates go out as yyyy-mm-dd text, with
  // tradeDay named tradeDayStr.
  QVSignalPoolGetStockPoolRequest full;
  full.identifier = "macd-gold";
  full.tradeDay = Day("2026-12-11");
  full.dayPeriod = 0;
  full.sortColumn = 9;
  full.sortDirection = 2;
  // Spaces, an ampersand and non-ASCII text check that the form encoding survives the round trip,
  // since the decoded body must give back the same text.
  full.searchKeywords = "银行 A&B";
  full.stockPoolUseType = 0;
  full.startDate = Day("2026-12-01");
  full.endDate = Day("2026-12-10");
  full.dateLimit = 0;
  full.page = 3;
  full.rows = 50;
  // Codes the tables do not hold (sort column 10, direction 3) and negative filters are all left
  // out of the form. Only identifier, page, rows and calculateFlag remain.
  QVSignalPoolGetStockPoolRequest unknown_codes;
  unknown_codes.sortColumn = 10;
  unknown_codes.sortDirection = 3;
  unknown_codes.dayPeriod = -1;
  unknown_codes.stockPoolUseType = -2;
  unknown_codes.dateLimit = -1;
  // Column 1 maps to tradeDate and direction 1 to asc. A lone endDate is sent without a startDate,
  // so each date is checked on its own.
  QVSignalPoolGetStockPoolRequest first_column;
  first_column.sortColumn = 1;
  first_column.sortDirection = 1;
  first_column.dayPeriod = 7;
  first_column.endDate = Day("2026-01-31");
  // Zero for both sort codes sends neither of them, the same as the unknown codes above.
  QVSignalPoolGetStockPoolRequest zero_column;
  zero_column.sortColumn = 0;
  zero_column.sortDirection = 0;
  // Only the pool identifier is set.
  const QVSignalPoolGetLatestStockPoolTimeRequest named{"kdj-cross"};
  // Each case names the request type and its parameter block, with nullptr meaning the host's
  // defaults. It also names the interface the request must reach and the form pairs in the order
  // they must arrive. A default stock-pool request still sends an empty identifier, page 1, rows
  // 20 and calculateFlag 1. Unset, zero-coded and negative fields are dropped rather than sent
  // empty. A 0 for dayPeriod, stockPoolUseType or dateLimit counts as a value and is sent.
  const RequestCase cases[] = {
      {"stock pool by default: the times hold no day",
       kSignalPoolGetStockPool,
       nullptr,
       "getStockPool",
       {{"identifier", ""}, {"page", "1"}, {"rows", "20"}, {"calculateFlag", "1"}}},
      {"stock pool with every filter",
       kSignalPoolGetStockPool,
       &full,
       "getStockPool",
       {{"identifier", "macd-gold"},
        {"page", "3"},
        {"rows", "50"},
        {"calculateFlag", "1"},
        {"tradeDayStr", "2026-12-11"},
        {"dayPeriod", "0"},
        {"sortColumn", "limitUpNum"},
        {"sortDirection", "desc"},
        {"searchKeywords", "银行 A&B"},
        {"stockPoolUseType", "0"},
        {"startDate", "2026-12-01"},
        {"endDate", "2026-12-10"},
        {"dateLimit", "0"}}},
      {"stock pool with codes outside the tables and negative filters",
       kSignalPoolGetStockPool,
       &unknown_codes,
       "getStockPool",
       {{"identifier", ""}, {"page", "1"}, {"rows", "20"}, {"calculateFlag", "1"}}},
      {"stock pool sorted by the first column, ascending",
       kSignalPoolGetStockPool,
       &first_column,
       "getStockPool",
       {{"identifier", ""},
        {"page", "1"},
        {"rows", "20"},
        {"calculateFlag", "1"},
        {"dayPeriod", "7"},
        {"sortColumn", "tradeDate"},
        {"sortDirection", "asc"},
        {"endDate", "2026-01-31"}}},
      {"stock pool with sort codes 0",
       kSignalPoolGetStockPool,
       &zero_column,
       "getStockPool",
       {{"identifier", ""}, {"page", "1"}, {"rows", "20"}, {"calculateFlag", "1"}}},
      {"latest time by default",
       kSignalPoolGetLatestStockPoolTime,
       nullptr,
       "getLatestStockPoolTime",
       {{"identifier", ""}}},
      {"latest time of a pool",
       kSignalPoolGetLatestStockPoolTime,
       &named,
       "getLatestStockPoolTime",
       {{"identifier", "kdj-cross"}}},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Dispatch must accept the type. The packaged response is then taken off the queue using the
    // response type that belongs to the request, so each case's answer is consumed before the next
    // case dispatches.
    ASSERT_TRUE(Dispatch(c.type, c.parameters));
    if (c.type == kSignalPoolGetStockPool) {
      TakeOnePackagedResponse<QVSignalPoolGetStockPoolResponse>(arrivals(), env(), window(), c.type);
    } else {
      TakeOnePackagedResponse<QVSignalPoolGetLatestStockPoolTimeResponse>(arrivals(), env(), window(), c.type);
    }
    // The server keeps every request it got for the interface across the loop, so the current case
    // is the last entry.
    std::vector<ReceivedRequest> received = server().Received(kModule, c.interface);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().method, "POST");
    // The form travels in the POST body. A non-empty query would mean the parameters went into the
    // URL instead.
    EXPECT_TRUE(received.back().query.empty());
    // The body is compared as decoded name and value pairs rather than as raw text, so the check
    // does not depend on how the form text is escaped.
    EXPECT_EQ(DecodedPairs(received.back().body), c.sent);
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent().back().method, HttpMethod::kPost);
    // This is the client-side record of the same request. Each case here is sent with option word
    // 4 and second option 0.
    EXPECT_EQ(Sent().back().firstOption, 4);
    EXPECT_EQ(Sent().back().secondOption, 0);
    EXPECT_TRUE(Sent().back().body.empty()) << "a form, not a raw body";
  }
}

// A stock-pool item with every field set. It is spliced in as the first element of the items array
// in the first answer case.
constexpr char kFullItem[] = R"({"tradeDate": "2026-12-11", "exchangeId": "SH", "instrumentId": "600000",
  "instrumentName": "示例银行", "sectorMarket": "主板", "secondaryIndustrySectorCode": "BK0475",
  "secondaryIndustrySectorName": "银行", "identifier": "macd-gold", "createTime": "2026-12-11 15:30:05",
  "createTimestamp": 1765438205000, "signal": "金叉", "trailSignal": "持有", "marketIndicatorIdentifier": "mi-7",
  "totalIncomeRate": 12.5, "winRate": 0.625, "tradeNum": 8, "tradeDayNum": 120, "holdingPeriod": 5, "winNum": 5,
  "averageIncomeRate": 1.5625, "showOptimize": true, "limitUpNum": 2})";

// Checks where each field of kFullItem lands. The trade day becomes a date, and exchange SH gives
// market 1 in the stock key alongside the instrument code. Chinese text becomes wide strings while
// identifiers and codes stay narrow, and counts become unsigned numbers.
void ExpectFullItem(const QVSignalPoolStockItem& item) {
  EXPECT_EQ(DayNumber(item.tradeDate), 20261211u);
  EXPECT_EQ(item.exchangeId, "SH");
  EXPECT_EQ(item.instrumentId, "600000");
  EXPECT_EQ(item.instrumentName, L"示例银行");
  EXPECT_EQ(item.stock, QVStockKey(1, "600000"));
  EXPECT_EQ(item.sectorMarket, L"主板");
  EXPECT_EQ(item.secondaryIndustrySectorCode, "BK0475");
  EXPECT_EQ(item.secondaryIndustrySectorName, L"银行");
  EXPECT_EQ(item.identifier, "macd-gold");
  // Formatting createTime back with seconds shows that the full date-and-time text was parsed, not
  // only the day.
  EXPECT_EQ(item.createTime.toDate("%04d-%02d-%02d %02d:%02d:%02d", ""), "2026-12-11 15:30:05");
  EXPECT_EQ(item.createTimestamp, 1765438205000) << "kept as sent, not divided";
  EXPECT_EQ(item.signal, L"金叉");
  EXPECT_EQ(item.trailSignal, L"持有");
  EXPECT_EQ(item.marketIndicatorIdentifier, "mi-7");
  EXPECT_EQ(item.totalIncomeRate, 12.5);
  EXPECT_EQ(item.winRate, 0.625);
  EXPECT_EQ(item.tradeNum, 8u);
  EXPECT_EQ(item.tradeDayNum, 120u);
  EXPECT_EQ(item.holdingPeriod, 5u);
  EXPECT_EQ(item.winNum, 5u);
  EXPECT_EQ(item.averageIncomeRate, 1.5625);
  EXPECT_TRUE(item.showOptimize);
  EXPECT_EQ(item.limitUpNum, 2u);
}

// Checks what an element that is not a JSON object yields. Times are invalid and texts and key are
// empty. The rates are marked missing rather than 0, and counts and flags are zero.
void ExpectDefaultItem(const QVSignalPoolStockItem& item) {
  EXPECT_FALSE(item.tradeDate.isValid());
  EXPECT_TRUE(item.exchangeId.empty());
  EXPECT_TRUE(item.instrumentId.empty());
  EXPECT_TRUE(item.instrumentName.empty());
  EXPECT_EQ(item.stock, QVStockKey());
  EXPECT_TRUE(item.identifier.empty());
  EXPECT_FALSE(item.createTime.isValid());
  EXPECT_EQ(item.createTimestamp, 0);
  // IsMissing tells an absent rate apart from a real 0.0.
  EXPECT_TRUE(IsMissing(item.totalIncomeRate));
  EXPECT_TRUE(IsMissing(item.winRate));
  EXPECT_TRUE(IsMissing(item.averageIncomeRate));
  EXPECT_EQ(item.tradeNum, 0u);
  EXPECT_EQ(item.winNum, 0u);
  EXPECT_FALSE(item.showOptimize);
  EXPECT_EQ(item.limitUpNum, 0u);
}

// Each case is served as the server's answer to one getStockPool request and is checked on the
// response that reaches the window. ExpectRequestEchoed is passed as a further check on every
// response.
TEST_F(SignalPoolMgrTest, StockPoolAnswers) {
  const std::string full = kFullItem;
  const AnswerCase<QVSignalPoolGetStockPoolResponse> cases[] = {
      {"a full item, an element that is no object, an item of another market",
       R"({"resCode": "0", "resMessage": "成功", "resObject": {"total": 57, "totalPage": 3, "pageSize": 20,
            "items": [)" +
           full + R"(, 7, {"exchangeId": "SZ", "instrumentId": "000001"}]}})",
       [](const QVSignalPoolGetStockPoolResponse& response) {
         EXPECT_EQ(response.resCode, "0");
         EXPECT_EQ(response.resMessage, L"成功");
         // resObject is an object, so data is filled even though one of its items is not an
         // object.
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->total, 57u);
         EXPECT_EQ(response.data->totalPage, 3u);
         EXPECT_EQ(response.data->pageSize, 20u);
         // The 7 keeps its slot as a default item instead of being skipped, so indexes follow the
         // answer's array. The SZ item maps to market 2.
         ASSERT_EQ(response.data->items.size(), 3u);
         ExpectFullItem(response.data->items[0]);
         ExpectDefaultItem(response.data->items[1]);
         EXPECT_EQ(response.data->items[2].stock, QVStockKey(2, "000001"));
       }},
      {"an instrument of 20 characters keeps its text but gives an empty key code",
       R"({"resObject": {"items": [{"exchangeId": "SH", "instrumentId": "12345678901234567890"},
                                  {"exchangeId": "SH", "instrumentId": "1234567890123456789"}]}})",
       [](const QVSignalPoolGetStockPoolResponse& response) {
         ASSERT_TRUE(response.data);
         ASSERT_EQ(response.data->items.size(), 2u);
         EXPECT_EQ(response.data->items[0].instrumentId, "12345678901234567890");
         // A 20-character instrument does not reach the key code: the key keeps market 1 but an
         // empty code, while instrumentId keeps the full text. With 19 characters, the code still
         // reaches the key.
         EXPECT_EQ(Code(response.data->items[0].stock), "");
         EXPECT_EQ(response.data->items[0].stock.market, 1);
         EXPECT_EQ(Code(response.data->items[1].stock), "1234567890123456789");
       }},
      {"texts that are no times leave the times unset",
       R"({"resObject": {"items": [{"tradeDate": "", "createTime": "2026-12-11"}]}})",
       [](const QVSignalPoolGetStockPoolResponse& response) {
         ASSERT_TRUE(response.data);
         ASSERT_EQ(response.data->items.size(), 1u);
         // An empty tradeDate and a createTime without its time part both fail to parse, which
         // leaves the times unset.
         EXPECT_FALSE(response.data->items[0].tradeDate.isValid());
         EXPECT_FALSE(response.data->items[0].createTime.isValid());
       }},
      {"an empty item list: the counts are still read",
       R"({"resObject": {"total": 0, "totalPage": 1, "pageSize": 20, "items": []}})",
       [](const QVSignalPoolGetStockPoolResponse& response) {
         ASSERT_TRUE(response.data);
         // Even with no items, the page counts are still taken from resObject.
         EXPECT_EQ(response.data->totalPage, 1u);
         EXPECT_EQ(response.data->pageSize, 20u);
         EXPECT_TRUE(response.data->items.empty());
       }},
      {"items that are no list: the counts are still read", R"({"resObject": {"total": 4, "items": {"0": {}}}})",
       [](const QVSignalPoolGetStockPoolResponse& response) {
         ASSERT_TRUE(response.data);
         // An items value that is an object is not read as a list, yet total still comes through.
         EXPECT_EQ(response.data->total, 4u);
         EXPECT_TRUE(response.data->items.empty());
       }},
      {"an error code with a payload: both reach the window",
       R"({"resCode": "500", "resMessage": "部分失败", "resObject": {"total": 1, "items": [{"instrumentId": "a"}]}})",
       [](const QVSignalPoolGetStockPoolResponse& response) {
         // A non-zero resCode does not stop the payload from being read, so the window gets both.
         EXPECT_EQ(response.resCode, "500");
         EXPECT_EQ(response.resMessage, L"部分失败");
         ASSERT_TRUE(response.data);
         ASSERT_EQ(response.data->items.size(), 1u);
         EXPECT_EQ(response.data->items[0].instrumentId, "a");
       }},
      {"a status without a payload", R"({"resCode": "404", "resMessage": "无数据"})",
       [](const QVSignalPoolGetStockPoolResponse& response) {
         EXPECT_EQ(response.resCode, "404");
         EXPECT_EQ(response.resMessage, L"无数据");
         // Without resObject, the response carries the status only and data stays null.
         EXPECT_FALSE(response.data);
       }},
      {"a payload that is a list", R"({"resCode": "0", "resObject": [{"total": 1}]})",
       [](const QVSignalPoolGetStockPoolResponse& response) {
         EXPECT_EQ(response.resCode, "0");
         // A resObject that is a list is not read as the payload, so data stays null while resCode
         // is still read.
         EXPECT_FALSE(response.data);
       }},
      {"a root that is an array", R"([{"resCode": "0", "resObject": {}}])",
       [](const QVSignalPoolGetStockPoolResponse& response) {
         // A root that is not an object gives nothing at all, not even resCode.
         EXPECT_TRUE(response.resCode.empty());
         EXPECT_FALSE(response.data);
       }},
  };
  // A non-default identifier, so that the echoed request can be told apart from a default one.
  QVSignalPoolGetStockPoolRequest asked;
  asked.identifier = "macd-gold";
  ExpectAnswers<QVSignalPoolGetStockPoolResponse>(kSignalPoolGetStockPool, &asked, "getStockPool", cases,
                                                  ExpectRequestEchoed<QVSignalPoolGetStockPoolResponse>);
}

// getLatestStockPoolTime answers with the day as a plain text resObject rather than as an object.
TEST_F(SignalPoolMgrTest, LatestStockPoolTimeAnswers) {
  const AnswerCase<QVSignalPoolGetLatestStockPoolTimeResponse> cases[] = {
      {"a day", R"({"resCode": "0", "resMessage": "ok", "resObject": "2026-12-11"})",
       [](const QVSignalPoolGetLatestStockPoolTimeResponse& response) {
         EXPECT_EQ(response.resCode, "0");
         EXPECT_EQ(response.resMessage, L"ok");
         ASSERT_TRUE(response.data);
         // The text 2026-12-11 becomes 20261211 through DayNumber.
         EXPECT_EQ(DayNumber(response.data->stockPoolTime), 20261211u);
       }},
      {"an empty text", R"({"resCode": "0", "resMessage": "ok", "resObject": ""})",
       [](const QVSignalPoolGetLatestStockPoolTimeResponse& response) {
         EXPECT_EQ(response.resCode, "0");
         EXPECT_EQ(response.resMessage, L"ok");
         // An empty text is no day, so data stays null even though the status fields are read.
         EXPECT_FALSE(response.data);
       }},
      {"no payload", R"({"resCode": "1", "resMessage": "失败"})",
       [](const QVSignalPoolGetLatestStockPoolTimeResponse& response) {
         EXPECT_EQ(response.resCode, "1");
         EXPECT_EQ(response.resMessage, L"失败");
         EXPECT_FALSE(response.data);
       }},
      {"a payload that is a number", R"({"resObject": 20261211})",
       [](const QVSignalPoolGetLatestStockPoolTimeResponse& response) { EXPECT_FALSE(response.data); }},
      {"a root that is an array", R"(["2026-12-11"])",
       [](const QVSignalPoolGetLatestStockPoolTimeResponse& response) {
         // An array root yields neither status nor day.
         EXPECT_TRUE(response.resCode.empty());
         EXPECT_FALSE(response.data);
       }},
  };
  // Sent with nullptr parameters, so the echo is of the host's default request.
  ExpectAnswers<QVSignalPoolGetLatestStockPoolTimeResponse>(
      kSignalPoolGetLatestStockPoolTime, nullptr, "getLatestStockPoolTime", cases,
      ExpectRequestEchoed<QVSignalPoolGetLatestStockPoolTimeResponse>);
}

// A parameter block is built from JSON by field name, and the response is printed back to JSON by
// field name.
TEST_F(SignalPoolMgrTest, RequestsFillAndResponsesPrintByFieldName) {
  // The catalogue must hold records for the latest-time request too, although only the stock-pool
  // request is built here.
  EXPECT_TRUE(FindRequestRecords(kSignalPoolGetLatestStockPoolTime));
  // Fields not named in the JSON keep their defaults, so page stays 1, while rows 10 replaces the
  // default 20.
  std::shared_ptr<void> block =
      RequestFromJson(kSignalPoolGetStockPool, R"({"identifier": "macd-gold", "sortColumn": 4, "sortDirection": 1,
                                       "dayPeriod": 5, "rows": 10})");
  ASSERT_TRUE(block);
  auto response = Ask<QVSignalPoolGetStockPoolResponse>(
      kSignalPoolGetStockPool, block.get(), "getStockPool",
      R"({"resCode": "0", "resObject": {"total": 1, "items": [{"exchangeId": "SZ", "instrumentId": "000001"}]}})");
  std::vector<ReceivedRequest> received = server().Received(kModule, "getStockPool");
  ASSERT_FALSE(received.empty());
  // Sort column 4 goes out as hsl and direction 1 as asc, and dayPeriod 5 is sent. The field order
  // is the same as for a block filled in code.
  EXPECT_EQ(DecodedPairs(received.back().body), (Params{{"identifier", "macd-gold"},
                                                        {"page", "1"},
                                                        {"rows", "10"},
                                                        {"calculateFlag", "1"},
                                                        {"dayPeriod", "5"},
                                                        {"sortColumn", "hsl"},
                                                        {"sortDirection", "asc"}}));
  // ToJson prints the response, including the request it answers, by field name.
  Json::Value printed = ToJson(response);
  EXPECT_EQ(printed["request"]["identifier"].asString(), "macd-gold");
  EXPECT_EQ(printed["resCode"].asString(), "0");
  const Json::Value& item = printed["data"]["items"][0];
  // The stock key prints as market and code, and SZ gives market 2.
  EXPECT_EQ(item["stock"]["market"].asUInt(), 2u);
  EXPECT_EQ(item["stock"]["code"].asString(), "000001");
  // winRate was absent from the item, so it prints as null rather than 0.
  EXPECT_TRUE(item["winRate"].isNull());
}

}  // namespace
}  // namespace zel
