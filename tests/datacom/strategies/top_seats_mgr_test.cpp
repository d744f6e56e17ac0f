// The top-seats requests dispatched by the stand-in host, sent over HTTP to a real server on 127.0.0.1 and
// answered to the window through the notification queue and the environment's packages.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "datacom/include/qv_request_types.h"
#include "datacom/include/qv_top_seats_records.h"
#include "datacom/records/request_catalogue.h"
#include "datacom/strategies/qv_top_seats_fields.h"
#include "tests/support/catalogue_request.h"
#include "tests/support/module_server_test.h"
#include "tests/support/response_values.h"

namespace zel {
namespace {

// Module name given to the fixture and used to look up what the server received.
constexpr char kModule[] = "topseats";

using Labels = std::vector<std::pair<std::wstring, SeatLabelClass>>;

// The server serves the module's four interfaces; each request type maps to one of them in the
// cases below.
class TopSeatsMgrTest : public ModuleServerTest {
 protected:
  TopSeatsMgrTest() : ModuleServerTest(kModule, {"list", "latestTradeDate", "getDetail", "activeStockList"}) {}

  // The seats of a detail answer made of `elements`.
  QVTopSeatsGetDetailInfo Detail(const std::string& elements) {
    // Detail wraps `elements` in an answer with resCode "0" and an array resObject, then asks with
    // no parameters. When data is null it returns a default info, so callers see empty buyers and
    // sellers.
    auto response = Ask<QVTopSeatsGetDetailResponse>(kTopSeatsDetail, nullptr, "getDetail",
                                                     R"({"resCode": "0", "resObject": [)" + elements + "]}");
    return response.data ? *response.data : QVTopSeatsGetDetailInfo();
  }
};

TEST_F(TopSeatsMgrTest, EachRequestSendsItsQueryInOrderWithOptionWordFour) {
  QVTopSeatsGetDailyListRequest full_list;
  // The day goes out in the query as the text "2026-12-11".
  full_list.tradeDate = Day("2026-12-11");
  full_list.type = 2;
  full_list.stock = QVStockKey(1, "600000");
  full_list.filterSt = 1;
  full_list.keyword = "营业部 A&B";
  // A code of market 0 is sent as stockCode with no market. filterSt -1 is left out, while the
  // negative type -3 is sent as it is.
  QVTopSeatsGetDailyListRequest code_without_market;
  code_without_market.stock = QVStockKey(0, "000001");
  code_without_market.filterSt = -1;
  code_without_market.type = -3;
  // Market 2 without a code sends market "SZ" and no stockCode.
  QVTopSeatsGetDailyListRequest market_without_code;
  market_without_code.stock = QVStockKey(2, "");
  QVTopSeatsGetDetailRequest detail;
  detail.tradeDate = Day("2026-12-11");
  detail.stock = QVStockKey(1, "600000");
  detail.mainId = 42;
  QVTopSeatsGetActiveStockListRequest active;
  active.tradeDate = Day("2026-12-10");
  active.limitDay = 5;
  active.code = "600000";
  // Each case gives the request type, a parameter block or null, the interface, and the exact
  // ordered query expected. Null parameters send defaults: an empty tradeDate and zero numbers. A
  // full detail request still sends mainId alone.
  const RequestCase cases[] = {
      {"daily list by default", kTopSeatsDailyList, nullptr, "list", {{"tradeDate", ""}, {"type", "0"}}},
      {"daily list with every filter",
       kTopSeatsDailyList,
       &full_list,
       "list",
       {{"tradeDate", "2026-12-11"},
        {"type", "2"},
        {"stockCode", "600000"},
        {"market", "SH"},
        {"filterSt", "1"},
        {"keyword", "营业部 A&B"}}},
      {"daily list: a code of market 0 goes without market, filterSt -1 not at all",
       kTopSeatsDailyList,
       &code_without_market,
       "list",
       {{"tradeDate", ""}, {"type", "-3"}, {"stockCode", "000001"}}},
      {"daily list: a market without a code",
       kTopSeatsDailyList,
       &market_without_code,
       "list",
       {{"tradeDate", ""}, {"type", "0"}, {"market", "SZ"}}},
      {"latest trade date", kTopSeatsLatestTradeDate, nullptr, "latestTradeDate", {}},
      {"detail by default", kTopSeatsDetail, nullptr, "getDetail", {{"mainId", "0"}}},
      {"detail sends only its entry", kTopSeatsDetail, &detail, "getDetail", {{"mainId", "42"}}},
      {"active stocks by default",
       kTopSeatsActiveStockList,
       nullptr,
       "activeStockList",
       {{"tradeDate", ""}, {"limitDay", "0"}}},
      {"active stocks of a code",
       kTopSeatsActiveStockList,
       &active,
       "activeStockList",
       {{"tradeDate", "2026-12-10"}, {"limitDay", "5"}, {"code", "600000"}}},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(Dispatch(c.type, c.parameters));
    // Take waits up to five seconds for the window's notification; only after it does the test
    // read the server's records.
    ASSERT_TRUE(arrivals().Take(std::chrono::seconds(5))) << "the window is notified";
    std::vector<ReceivedRequest> received = server().Received(kModule, c.interface);
    ASSERT_FALSE(received.empty());
    // The records pile up across cases, so back() is the request of the current case.
    EXPECT_EQ(received.back().method, "GET");
    EXPECT_EQ(received.back().query, c.sent);
    ASSERT_FALSE(Sent().empty());
    EXPECT_EQ(Sent().back().method, HttpMethod::kGet);
    EXPECT_EQ(Sent().back().firstOption, 4);
    EXPECT_EQ(Sent().back().secondOption, 0);
  }
}

TEST_F(TopSeatsMgrTest, DailyListAnswers) {
  // Each case's body is answered by "list" and then checked by its lambda.
  const AnswerCase<QVTopSeatsGetDailyListResponse> cases[] = {
      {"a full item, an element that is no object, an item with missing members",
       R"({"resCode": "0", "resMessage": "成功", "resObject": [
            {"id": 7, "code": "600000", "market": "SH", "name": "示例银行", "date": "2026-12-11",
             "buyAmount": 1.5e8, "sellAmount": 2.5e7, "netBuyAmount": 1.25e8, "netBuyRatio": 3.5,
             "jgBuyAmount": 6e7, "jgSellAmount": 0, "jgBuyNum": 3, "jgSellNum": 1,
             "labels": "游资买,机构超买", "doublePurple": 1, "mainCost": 9.87, "lhbNum": 4,
             "message": "日涨幅偏离值达7%"},
            12,
            {"code": "000001", "market": "SZ"}]})",
       [](const QVTopSeatsGetDailyListResponse& response) {
         EXPECT_EQ(response.resCode, "0");
         EXPECT_EQ(response.resMessage, L"成功");
         ASSERT_TRUE(response.data);
         const auto& items = response.data->items;
         ASSERT_EQ(items.size(), 3u);
         EXPECT_EQ(items[0].id, 7);
         EXPECT_EQ(items[0].stock, QVStockKey(1, "600000"));
         EXPECT_EQ(items[0].name, L"示例银行");
         EXPECT_EQ(items[0].date.toDate(), 20261211u);
         EXPECT_EQ(items[0].buyAmount, 1.5e8);
         EXPECT_EQ(items[0].sellAmount, 2.5e7);
         EXPECT_EQ(items[0].netBuyAmount, 1.25e8);
         EXPECT_EQ(items[0].netBuyRatio, 3.5);
         EXPECT_EQ(items[0].jgBuyAmount, 6e7);
         EXPECT_EQ(items[0].jgSellAmount, 0.0);
         EXPECT_EQ(items[0].jgBuyNum, 3);
         EXPECT_EQ(items[0].jgSellNum, 1);
         // The labels text splits on "," and each known label gets its class; both of these are
         // class 1.
         EXPECT_EQ(items[0].labels, (Labels{{L"游资买", 1}, {L"机构超买", 1}}));
         EXPECT_EQ(items[0].doublePurple, 1);
         EXPECT_EQ(items[0].mainCost, 9.87);
         EXPECT_EQ(items[0].lhbNum, 4);
         EXPECT_EQ(items[0].message, L"日涨幅偏离值达7%");
         // The number element 12 and the item with only a code and a market both get defaults: id
         // 0, an empty name, missing amounts, jgBuyNum 0 and no labels.
         for (const QVTopSeatsDailyListItem* item : {&items[1], &items[2]}) {
           EXPECT_EQ(item->id, 0);
           EXPECT_TRUE(item->name.empty());
           EXPECT_TRUE(IsMissing(item->buyAmount));
           EXPECT_TRUE(IsMissing(item->netBuyRatio));
           EXPECT_TRUE(IsMissing(item->mainCost));
           EXPECT_EQ(item->jgBuyNum, 0);
           EXPECT_TRUE(item->labels.empty());
         }
         // The non-object element also gets an empty key and an invalid date. The third item's
         // "SZ" maps to market 2.
         EXPECT_EQ(items[1].stock, QVStockKey());
         EXPECT_FALSE(items[1].date.isValid());
         EXPECT_EQ(items[2].stock, QVStockKey(2, "000001"));
         EXPECT_FALSE(items[2].date.isValid()) << "a missing date clears the time";
       }},
      {"an error code with a list still gives the items",
       R"({"resCode": "E1001", "resMessage": "数据延迟", "resObject": [{"id": 1}, {"id": 2}]})",
       [](const QVTopSeatsGetDailyListResponse& response) {
         // An error code does not stop the parse; the list is still read.
         EXPECT_EQ(response.resCode, "E1001");
         EXPECT_EQ(response.resMessage, L"数据延迟");
         ASSERT_TRUE(response.data);
         ASSERT_EQ(response.data->items.size(), 2u);
         EXPECT_EQ(response.data->items[1].id, 2);
       }},
      {"a code of 20 characters gives an empty key",
       R"({"resObject": [{"code": "12345678901234567890", "market": "SH"}]})",
       [](const QVTopSeatsGetDailyListResponse& response) {
         ASSERT_TRUE(response.data);
         ASSERT_EQ(response.data->items.size(), 1u);
         // A 20-character code gives an empty code, while "SH" still sets market 1.
         EXPECT_EQ(response.data->items[0].stock, QVStockKey(1, ""));
       }},
      {"an empty list", R"({"resCode": "0", "resObject": []})",
       [](const QVTopSeatsGetDailyListResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->items.empty());
       }},
      {"a payload that is an object", R"({"resCode": "0", "resObject": {"id": 1}})",
       [](const QVTopSeatsGetDailyListResponse& response) {
         // resCode is read even when resObject is an object, which leaves data null.
         EXPECT_EQ(response.resCode, "0");
         EXPECT_FALSE(response.data);
       }},
      {"no payload", R"({"resCode": "0"})",
       [](const QVTopSeatsGetDailyListResponse& response) { EXPECT_FALSE(response.data); }},
      {"a root that is an array", R"([{"resCode": "0", "resObject": []}])",
       [](const QVTopSeatsGetDailyListResponse& response) {
         // With an array root nothing is read, not even resCode or resMessage.
         EXPECT_TRUE(response.resCode.empty());
         EXPECT_TRUE(response.resMessage.empty());
         EXPECT_FALSE(response.data);
       }},
  };
  // Every case is asked with null parameters, and ExpectRequestEchoed also checks that the request
  // comes back in the response.
  ExpectAnswers<QVTopSeatsGetDailyListResponse>(kTopSeatsDailyList, nullptr, "list", cases,
                                                ExpectRequestEchoed<QVTopSeatsGetDailyListResponse>);
}

TEST_F(TopSeatsMgrTest, DailyListKeepsTheKnownLabelsInTheirOrder) {
  // Only exact words of the label table count. Unknown words and empty pieces are dropped, and the
  // known labels keep their order. Blanks are not trimmed, so " 游资买" and "席位买 " are unknown, and a
  // full-width comma does not split the text. Sell labels get class 2; all the others shown get
  // class 1.
  const struct {
    const char* name;
    const char* labels;
    Labels expected;
  } cases[] = {
      {"known labels around an unknown word and an empty piece",
       "游资买,某营业部,,席位卖",
       {{L"游资买", 1}, {L"席位卖", 2}}},
      {"blanks and a full-width digit make labels unknown", " 游资买,３日,席位买 ,3日", {{L"3日", 1}}},
      {"every label of the table",
       "游资卖,席位卖,游资买,席位买,巨买,爆买,独大,机构超买,机构强买,机构弱买,控盘,3日,连买,席位合力",
       {{L"游资卖", 2},
        {L"席位卖", 2},
        {L"游资买", 1},
        {L"席位买", 1},
        {L"巨买", 1},
        {L"爆买", 1},
        {L"独大", 1},
        {L"机构超买", 1},
        {L"机构强买", 1},
        {L"机构弱买", 1},
        {L"控盘", 1},
        {L"3日", 1},
        {L"连买", 1},
        {L"席位合力", 1}}},
      {"a full-width comma does not separate", "游资买，席位卖", {}},
      {"commas only", ",,,", {}},
      {"an empty text", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto response = Ask<QVTopSeatsGetDailyListResponse>(
        kTopSeatsDailyList, nullptr, "list", std::string(R"({"resObject": [{"labels": ")") + c.labels + R"("}]})");
    ASSERT_TRUE(response.data);
    ASSERT_EQ(response.data->items.size(), 1u);
    EXPECT_EQ(response.data->items[0].labels, c.expected);
  }
}

TEST_F(TopSeatsMgrTest, DailyListDates) {
  const struct {
    const char* date;
    bool valid;
    uint32_t day;
  } cases[] = {
      {R"("2026-12-11")", true, 20261211u},
      {R"("")", false, 0},
      {R"("11/12/2026")", false, 0},
      {"1765411200000", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    // The date is spliced in raw: text cases carry their own quotes, and the number case has none.
    auto response = Ask<QVTopSeatsGetDailyListResponse>(kTopSeatsDailyList, nullptr, "list",
                                                        std::string(R"({"resObject": [{"date": )") + c.date + "}]}");
    ASSERT_TRUE(response.data);
    ASSERT_EQ(response.data->items.size(), 1u);
    EXPECT_EQ(response.data->items[0].date.isValid(), c.valid);
    // Only "YYYY-MM-DD" text gives a valid day. An empty text, another layout or a number of
    // milliseconds stays invalid, with toDate 0.
    EXPECT_EQ(response.data->items[0].date.toDate(), c.day);
  }
}

TEST_F(TopSeatsMgrTest, LatestTradeDateAnswers) {
  const AnswerCase<QVTopSeatsGetLatestTradeDateResponse> cases[] = {
      {"a date text", R"({"resCode": "0", "resMessage": "ok", "resObject": "2026-12-11"})",
       [](const QVTopSeatsGetLatestTradeDateResponse& response) {
         EXPECT_EQ(response.resCode, "0");
         EXPECT_EQ(response.resMessage, L"ok");
         // The latest trade date is a text payload parsed the same way as a list item's date.
         EXPECT_EQ(response.latestTradeDate.toDate(), 20261211u);
       }},
      {"an empty text", R"({"resCode": "0", "resObject": ""})",
       [](const QVTopSeatsGetLatestTradeDateResponse& response) {
         EXPECT_EQ(response.resCode, "0");
         EXPECT_FALSE(response.latestTradeDate.isValid());
       }},
      {"no payload", R"({"resCode": "2", "resMessage": "无数据"})",
       [](const QVTopSeatsGetLatestTradeDateResponse& response) {
         EXPECT_EQ(response.resMessage, L"无数据");
         EXPECT_FALSE(response.latestTradeDate.isValid());
       }},
      {"a root that is a text", R"("2026-12-11")",
       [](const QVTopSeatsGetLatestTradeDateResponse& response) {
         // A root that is a bare text gives no resCode and no date.
         EXPECT_TRUE(response.resCode.empty());
         EXPECT_FALSE(response.latestTradeDate.isValid());
       }},
  };
  ExpectAnswers<QVTopSeatsGetLatestTradeDateResponse>(kTopSeatsLatestTradeDate, nullptr, "latestTradeDate", cases,
                                                      ExpectRequestEchoed<QVTopSeatsGetLatestTradeDateResponse>);
}

// Collects one field in seat order, so a whole ordering is compared in a single EXPECT_EQ.
std::vector<double> BuyAmounts(const std::vector<QVTopSeatsSeat>& seats) {
  std::vector<double> amounts;
  for (const QVTopSeatsSeat& seat : seats) amounts.push_back(seat.buyAmount);
  return amounts;
}

std::vector<double> SellAmounts(const std::vector<QVTopSeatsSeat>& seats) {
  std::vector<double> amounts;
  for (const QVTopSeatsSeat& seat : seats) amounts.push_back(seat.sellAmount);
  return amounts;
}

std::vector<std::string> Codes(const std::vector<QVTopSeatsSeat>& seats) {
  std::vector<std::string> codes;
  for (const QVTopSeatsSeat& seat : seats) codes.push_back(seat.businessDepartmentCode);
  return codes;
}

TEST_F(TopSeatsMgrTest, DetailSplitsBuyersFromSellersLargestFirst) {
  // Type 1 seats are buyers (a with 5, c with 9) and type 2 are sellers (b with 3, f with 7). Type
  // 3, a seat with no type and the text element are dropped, despite the larger amounts 20 and 30.
  QVTopSeatsGetDetailInfo info = Detail(R"(
      {"transactionType": 1, "buyAmount": 5, "businessDepartment": "甲营业部", "businessDepartmentCode": "a",
       "sellAmount": 1, "tagList": ["游资", 3, "机构"]},
      {"transactionType": 2, "sellAmount": 3, "businessDepartmentCode": "b"},
      "a text",
      {"transactionType": 1, "buyAmount": 9, "businessDepartmentCode": "c", "tagList": []},
      {"transactionType": 3, "buyAmount": 20, "businessDepartmentCode": "d"},
      {"buyAmount": 30, "businessDepartmentCode": "e"},
      {"transactionType": 2, "sellAmount": 7, "businessDepartmentCode": "f", "tagList": "游资"})");
  // Each side is sorted with the largest first: buyers 9 then 5, sellers 7 then 3.
  EXPECT_EQ(BuyAmounts(info.buyers), (std::vector<double>{9, 5}));
  EXPECT_EQ(SellAmounts(info.sellers), (std::vector<double>{7, 3}));
  EXPECT_EQ(Codes(info.buyers), (std::vector<std::string>{"c", "a"}));
  EXPECT_EQ(Codes(info.sellers), (std::vector<std::string>{"f", "b"}));
  ASSERT_EQ(info.buyers.size(), 2u);
  EXPECT_EQ(info.buyers[1].businessDepartment, L"甲营业部");
  EXPECT_EQ(info.buyers[1].sellAmount, 1.0);
  // The non-text tag 3 keeps its place as an empty string.
  EXPECT_EQ(info.buyers[1].tagList, (std::vector<std::wstring>{L"游资", L"", L"机构"}));
  EXPECT_TRUE(info.buyers[0].tagList.empty());
  ASSERT_EQ(info.sellers.size(), 2u);
  // A seller without buyAmount reads it as missing, and a tagList given as text gives an empty
  // list.
  EXPECT_TRUE(IsMissing(info.sellers[0].buyAmount));
  EXPECT_TRUE(info.sellers[0].tagList.empty()) << "a tag list that is no array";
}

// Seats without an amount come after every seat with one, and seats of equal amount (NaN among them) keep the
// answer's order.
TEST_F(TopSeatsMgrTest, DetailSortsSeatsWithoutAnAmountLastInAnswerOrder) {
  QVTopSeatsGetDetailInfo info = Detail(R"(
      {"transactionType": 1, "businessDepartmentCode": "missing-1"},
      {"transactionType": 1, "buyAmount": 5, "businessDepartmentCode": "five-1"},
      {"transactionType": 1, "buyAmount": null, "businessDepartmentCode": "null"},
      {"transactionType": 1, "buyAmount": 9, "businessDepartmentCode": "nine"},
      {"transactionType": 1, "buyAmount": "12", "businessDepartmentCode": "text"},
      {"transactionType": 1, "buyAmount": 5, "businessDepartmentCode": "five-2"},
      {"transactionType": 1, "buyAmount": -2, "businessDepartmentCode": "minus"},
      {"transactionType": 2, "businessDepartmentCode": "sell-missing"},
      {"transactionType": 2, "sellAmount": 1, "businessDepartmentCode": "sell-one"})");
  // Buyers with numbers come first: nine, five-1, five-2, minus. Then come the three without a
  // number, in answer order: missing, null, and the text "12", which is not converted to a number.
  EXPECT_EQ(Codes(info.buyers),
            (std::vector<std::string>{"nine", "five-1", "five-2", "minus", "missing-1", "null", "text"}));
  // Sellers follow the same rule: sell-one has an amount, so it goes before sell-missing.
  EXPECT_EQ(Codes(info.sellers), (std::vector<std::string>{"sell-one", "sell-missing"}));
}

// Enough seats that the standard sort leaves its small-range path: with a comparison that is no strict weak
// ordering it may run past the list's ends, which the sanitizer build reports.
TEST_F(TopSeatsMgrTest, DetailSortsManySeatsWithMissingAmounts) {
  std::string elements;
  std::vector<double> amounts;
  // Of the 200 elements, those with i % 3 == 0 (67 of them: i = 0, 3, …, 198) have no amount and
  // the code "n<i>". The other 133 have amount (i * 37) % 101; for example, i = 1 gives 37 and i =
  // 2 gives 74.
  for (int i = 0; i < 200; ++i) {
    if (!elements.empty()) elements += ",";
    if (i % 3 == 0) {
      elements += R"({"transactionType": 1, "businessDepartmentCode": "n)" + std::to_string(i) + R"("})";
    } else {
      double amount = static_cast<double>((i * 37) % 101);
      amounts.push_back(amount);
      elements += R"({"transactionType": 1, "buyAmount": )" + std::to_string(amount) + "}";
    }
  }
  // Sorting through reverse iterators gives the expected descending order.
  std::sort(amounts.rbegin(), amounts.rend());
  QVTopSeatsGetDetailInfo info = Detail(elements);
  ASSERT_EQ(info.buyers.size(), 200u);
  std::vector<double> sorted = BuyAmounts(info.buyers);
  for (size_t i = 0; i < amounts.size(); ++i) EXPECT_EQ(sorted[i], amounts[i]) << i;
  // After the 133 numbered seats come the missing ones, as NaN and in answer order: position 133 +
  // k holds n(3k), so 133 is n0 and 134 is n3.
  for (size_t i = amounts.size(); i < sorted.size(); ++i) {
    EXPECT_TRUE(std::isnan(sorted[i])) << i;
    EXPECT_EQ(info.buyers[i].businessDepartmentCode, "n" + std::to_string((i - amounts.size()) * 3)) << i;
  }
}

TEST_F(TopSeatsMgrTest, DetailAnswersWithoutSeats) {
  const AnswerCase<QVTopSeatsGetDetailResponse> cases[] = {
      {"an empty list", R"({"resCode": "0", "resObject": []})",
       [](const QVTopSeatsGetDetailResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->buyers.empty());
         EXPECT_TRUE(response.data->sellers.empty());
       }},
      {"only seats of other types and elements that are no objects",
       R"({"resObject": [{"transactionType": 0}, {"transactionType": 3}, [1], null]})",
       [](const QVTopSeatsGetDetailResponse& response) {
         // Type 0 and type 3 are dropped, and [1] and null are skipped. data is still set, with
         // both sides empty.
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->buyers.empty());
         EXPECT_TRUE(response.data->sellers.empty());
       }},
      {"a payload that is an object", R"({"resCode": "0", "resMessage": "ok", "resObject": {}})",
       [](const QVTopSeatsGetDetailResponse& response) {
         // resMessage is read even when an object payload leaves data null.
         EXPECT_EQ(response.resMessage, L"ok");
         EXPECT_FALSE(response.data);
       }},
      {"a root that is a number", "3",
       [](const QVTopSeatsGetDetailResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVTopSeatsGetDetailResponse>(kTopSeatsDetail, nullptr, "getDetail", cases,
                                             ExpectRequestEchoed<QVTopSeatsGetDetailResponse>);
}

TEST_F(TopSeatsMgrTest, ActiveStockListAnswers) {
  const AnswerCase<QVTopSeatsGetActiveStockListResponse> cases[] = {
      {"a full item, an element that is no object",
       R"({"resCode": "0", "resMessage": "", "resObject": [
            {"code": "300750", "market": "SZ", "name": "示例科技", "upDown": 10.01, "doublePurple": 2,
             "seatNetBuy": 1.5e7, "institutionNetBuy": -3e6, "overbought": 1, "strongBuy": 2, "weakBuy": 3,
             "hugeBuy": 4, "explosiveBuy": 5, "consecutiveBuy": 6, "dominantBuy": 7, "control": 8, "hotMoney": 9,
             "institutionHotMoney": 10, "industry": "电池"},
            "x"]})",
       [](const QVTopSeatsGetActiveStockListResponse& response) {
         ASSERT_TRUE(response.data);
         const auto& items = response.data->items;
         ASSERT_EQ(items.size(), 2u);
         EXPECT_EQ(items[0].stock, QVStockKey(2, "300750"));
         EXPECT_EQ(items[0].name, L"示例科技");
         EXPECT_EQ(items[0].upDown, 10.01);
         EXPECT_EQ(items[0].doublePurple, 2);
         EXPECT_EQ(items[0].seatNetBuy, 1.5e7);
         EXPECT_EQ(items[0].institutionNetBuy, -3e6);
         // The answer gives the ten flag counts as 1 to 10 in this order, so each slot checks that
         // its own member was read.
         const double flags[] = {
             items[0].overbought,   items[0].strongBuy,          items[0].weakBuy,     items[0].hugeBuy,
             items[0].explosiveBuy, items[0].consecutiveBuy,     items[0].dominantBuy, items[0].control,
             items[0].hotMoney,     items[0].institutionHotMoney};
         for (int i = 0; i < 10; ++i) EXPECT_EQ(flags[i], i + 1.0) << i;
         EXPECT_EQ(items[0].industry, L"电池");
         // The text element "x" gives defaults: an empty key, missing numbers, doublePurple 0 and
         // no industry.
         EXPECT_EQ(items[1].stock, QVStockKey());
         EXPECT_TRUE(IsMissing(items[1].upDown));
         EXPECT_TRUE(IsMissing(items[1].institutionHotMoney));
         EXPECT_EQ(items[1].doublePurple, 0);
         EXPECT_TRUE(items[1].industry.empty());
       }},
      {"an empty list", R"({"resObject": []})",
       [](const QVTopSeatsGetActiveStockListResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->items.empty());
       }},
      {"a payload that is a text", R"({"resCode": "9", "resObject": "none"})",
       [](const QVTopSeatsGetActiveStockListResponse& response) {
         EXPECT_EQ(response.resCode, "9");
         EXPECT_FALSE(response.data);
       }},
      {"a root that is an array", "[]",
       [](const QVTopSeatsGetActiveStockListResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVTopSeatsGetActiveStockListResponse>(kTopSeatsActiveStockList, nullptr, "activeStockList", cases,
                                                      ExpectRequestEchoed<QVTopSeatsGetActiveStockListResponse>);
}

TEST_F(TopSeatsMgrTest, RequestsFillAndResponsesPrintByFieldName) {
  // Each of the four request types has records in the request catalogue.
  for (int32_t type : {kTopSeatsDailyList, kTopSeatsLatestTradeDate, kTopSeatsDetail, kTopSeatsActiveStockList}) {
    EXPECT_TRUE(FindRequestRecords(type)) << type;
  }
  // The parameter block is built from field names: tradeDate as seconds, and stock as market plus
  // code.
  std::shared_ptr<void> block = RequestFromJson(kTopSeatsDailyList, R"({"tradeDate": {"seconds": 1765411200}, "type": 1,
                                       "stock": {"market": 2, "code": "000001"}, "filterSt": 2, "keyword": "k"})");
  ASSERT_TRUE(block);
  auto response = Ask<QVTopSeatsGetDailyListResponse>(
      kTopSeatsDailyList, block.get(), "list",
      R"({"resCode": "0", "resObject": [{"id": 3, "code": "000001", "market": "SZ", "labels": "游资卖,爆买"}]})");
  std::vector<ReceivedRequest> received = server().Received(kModule, "list");
  ASSERT_FALSE(received.empty());
  // The expected tradeDate is produced by the same formatting call on the same seconds, rather
  // than by a fixed text.
  EXPECT_EQ(received.back().query, (Params{{"tradeDate", QVTimeTD(1765411200).toDate("%04d-%02d-%02d", "")},
                                           {"type", "1"},
                                           {"stockCode", "000001"},
                                           {"market", "SZ"},
                                           {"filterSt", "2"},
                                           {"keyword", "k"}}));
  // The response prints by field name, including the echoed request's keyword.
  Json::Value printed = ToJson(response);
  EXPECT_EQ(printed["request"]["keyword"].asString(), "k");
  EXPECT_EQ(printed["resCode"].asString(), "0");
  const Json::Value& item = printed["data"]["items"][0];
  EXPECT_EQ(item["id"].asInt(), 3);
  EXPECT_EQ(item["stock"]["code"].asString(), "000001");
  EXPECT_TRUE(item["buyAmount"].isNull()) << "a missing amount prints as null";
  // Each label prints as a pair of its text and its class.
  ASSERT_EQ(item["labels"].size(), 2u);
  EXPECT_EQ(item["labels"][0][0].asString(), "游资卖");
  EXPECT_EQ(item["labels"][0][1].asInt(), 2);
  EXPECT_EQ(item["labels"][1][0].asString(), "爆买");
  EXPECT_EQ(item["labels"][1][1].asInt(), 1);

  // Filling a record from the printed item gives the same labels back.
  QVTopSeatsDailyListItem filled;
  std::string error;
  ASSERT_TRUE(FillRecord(item, filled, error)) << error;
  EXPECT_EQ(filled.labels, (Labels{{L"游资卖", 2}, {L"爆买", 1}}));
  Json::Value not_a_pair;
  ASSERT_TRUE(Json::Reader().parse(R"({"labels": [["游资卖"]]})", not_a_pair));
  // A label given with its text alone is refused.
  EXPECT_FALSE(FillRecord(not_a_pair, filled, error)) << "a label needs its text and its class";
}

}  // namespace
}  // namespace zel
