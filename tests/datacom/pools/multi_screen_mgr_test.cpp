// The screener's requests dispatched by the stand-in host, sent over HTTP to a real server on 127.0.0.1 and
// answered to the window through the notification queue and the environment's packages.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "datacom/include/qv_request_types.h"
#include "datacom/pools/qv_multi_screen_fields.h"
#include "datacom/pools/qv_multi_screen_mgr.h"
#include "tests/support/module_server_test.h"
#include "tests/support/response_values.h"

namespace zel {
namespace {

// Tests the multi-screen manager's two requests, filter options and stock pool, against a fixture
// that serves both endpoint names, checking what the server received, how the client sent it, and
// how answer bodies become response records. Each test calls Ask with a response type, an optional
// request record and an endpoint name. It then reads the server's parameters through
// ReceivedParams and the client's record of the request through Sent. ExpectAnswers is given a
// table of answer bodies, each paired with a checker for the parsed response.
class MultiScreenMgrTest : public ModuleServerTest {
 protected:
  // The endpoint names listed here are spelled again by kFilterOptions and kStockPool below, so
  // the two places must stay in step.
  MultiScreenMgrTest() : ModuleServerTest("multiscreen", {"filterOptions", "stockPool"}) {}
};

constexpr char kFilterOptions[] = "filterOptions";
constexpr char kStockPool[] = "stockPool";

// The filter-options request carries no record, so both sides must see no parameters; its option
// pair is 4, 0, where the stock-pool POST records 4, 1.
TEST_F(MultiScreenMgrTest, FilterOptionsAreAskedWithAGetWithoutParameters) {
  Ask<QVMultiScreenFilterOptionsResponse>(kMultiScreenFilterOptions, nullptr, kFilterOptions);
  EXPECT_TRUE(ReceivedParams(kFilterOptions, "GET").empty());
  // Asserting the count first keeps back() from running on an empty list.
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent().back().method, HttpMethod::kGet);
  EXPECT_TRUE(Sent().back().params.empty());
  EXPECT_EQ(Sent().back().firstOption, 4);
  EXPECT_EQ(Sent().back().secondOption, 0);
}

// Each row pairs a request record with the exact parameter list expected on the server and in the
// client's record, in the listed order.
TEST_F(MultiScreenMgrTest, StockPoolQueriesArePostedWithTheirParametersInOrder) {
  // sortField 2 becomes "pxChangeRate" and sortType 1 becomes "asc"; both plate-heat bounds
  // produce one "plateHot" object, with max before min and six decimals.
  QVMultiScreenStockPoolRequest by_change;
  by_change.sortField = 2;
  by_change.sortType = 1;
  by_change.pageNo = 3;
  by_change.pageSize = 40;
  by_change.onlyOptional = true;
  by_change.hongSignal = {L"H1", L"H2"};
  by_change.plateHotMin = 10;
  by_change.plateHotMax = 80;
  by_change.signalSet = {L"S1"};
  by_change.duoKongMiddle = {L"M1", L"M2", L"M3"};
  // A sortField of 4 sends no "sortField" pair and a sortType of 5 sends no "sortType" pair; with
  // only the upper bound set, "plateHot" holds just {"max": 50.000000}.
  QVMultiScreenStockPoolRequest unknown_sort;
  unknown_sort.sortField = 4;
  unknown_sort.sortType = 5;
  unknown_sort.plateHotMax = 50;
  // A sortType left unset still goes out as "desc", and a negative lower bound keeps its sign:
  // -2.5 is sent as {"min": -2.500000}.
  QVMultiScreenStockPoolRequest lower_bound;
  lower_bound.sortField = 3;
  lower_bound.plateHotMin = -2.5;
  // The wide-string code must reach the server as UTF-8, which the expected row spells out as
  // escaped bytes.
  QVMultiScreenStockPoolRequest chinese;
  chinese.sortField = 1;
  chinese.zhuLiDongXiang = {L"主力流入"};
  // A null asked pointer sends the request with no record; its row shows that no "sortField" and
  // no "plateHot" pair is sent, while every list field still goes out as "[]".
  struct Case {
    const char* name;
    const QVMultiScreenStockPoolRequest* asked;
    Params sent;
  } cases[] = {
      {"defaults: no sort field, no plate heat",
       nullptr,
       {{"sortType", "desc"},
        {"pageNo", "0"},
        {"pageSize", "0"},
        {"onlyOptional", "0"},
        {"hongSignal", "[]"},
        {"signalSet", "[]"},
        {"zhuLiDongXiang", "[]"},
        {"duoKongShort", "[]"},
        {"duoKongMiddle", "[]"}}},
      {"every choice",
       &by_change,
       {{"sortField", "pxChangeRate"},
        {"sortType", "asc"},
        {"pageNo", "3"},
        {"pageSize", "40"},
        {"onlyOptional", "1"},
        {"hongSignal", R"([{"code": "H1"}, {"code": "H2"}])"},
        {"plateHot", R"({"max": 80.000000, "min": 10.000000})"},
        {"signalSet", R"([{"code": "S1"}])"},
        {"zhuLiDongXiang", "[]"},
        {"duoKongShort", "[]"},
        {"duoKongMiddle", R"([{"code": "M1"}, {"code": "M2"}, {"code": "M3"}])"}}},
      {"sort field 4 and sort type 5 send neither; an upper bound alone",
       &unknown_sort,
       {{"pageNo", "0"},
        {"pageSize", "0"},
        {"onlyOptional", "0"},
        {"hongSignal", "[]"},
        {"plateHot", R"({"max": 50.000000})"},
        {"signalSet", "[]"},
        {"zhuLiDongXiang", "[]"},
        {"duoKongShort", "[]"},
        {"duoKongMiddle", "[]"}}},
      {"sort field 3, a lower bound alone",
       &lower_bound,
       {{"sortField", "plateHot"},
        {"sortType", "desc"},
        {"pageNo", "0"},
        {"pageSize", "0"},
        {"onlyOptional", "0"},
        {"hongSignal", "[]"},
        {"plateHot", R"({"min": -2.500000})"},
        {"signalSet", "[]"},
        {"zhuLiDongXiang", "[]"},
        {"duoKongShort", "[]"},
        {"duoKongMiddle", "[]"}}},
      {"sort field 1, a code in Chinese goes out in UTF-8",
       &chinese,
       {{"sortField", "hongSignalCount"},
        {"sortType", "desc"},
        {"pageNo", "0"},
        {"pageSize", "0"},
        {"onlyOptional", "0"},
        {"hongSignal", "[]"},
        {"signalSet", "[]"},
        {"zhuLiDongXiang", "[{\"code\": \"\xE4\xB8\xBB\xE5\x8A\x9B\xE6\xB5\x81\xE5\x85\xA5\"}]"},
        {"duoKongShort", "[]"},
        {"duoKongMiddle", "[]"}}},
  };
  // All rows share one fixture, so each iteration checks Sent().back(), the request that row just
  // made.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Ask<QVMultiScreenStockPoolResponse>(kMultiScreenStockPool, c.asked, kStockPool);
    // The server's view and the client's record are compared against the same list, so a
    // difference between them fails one of the two checks.
    EXPECT_EQ(ReceivedParams(kStockPool, "POST"), c.sent);
    SentRequest sent = Sent().back();
    EXPECT_EQ(sent.method, HttpMethod::kPost);
    EXPECT_EQ(sent.params, c.sent);
    // An empty body together with non-empty params shows that the pairs are sent as form fields
    // and not as a JSON body.
    EXPECT_TRUE(sent.body.empty()) << "the parameters travel as a form";
    EXPECT_EQ(sent.firstOption, 4);
    EXPECT_EQ(sent.secondOption, 1);
  }
}

// The JSON leaves most fields out, and the null plateHotMax must leave that bound unset; so only
// {"min": 1.500000} is sent, and pageSize 20 overrides the default 0.
TEST_F(MultiScreenMgrTest, AQueryFilledFromJsonByFieldNameIsSentAsGiven) {
  Json::Value fields;
  ASSERT_TRUE(Json::Reader().parse(
      R"({"sortField": 3, "pageSize": 20, "signalSet": ["金叉", "S2"], "plateHotMin": 1.5, "plateHotMax": null})",
      fields));
  QVMultiScreenStockPoolRequest asked;
  std::string error;
  // Stopping here on a failed fill prints the error and keeps a half-filled record from being
  // sent.
  ASSERT_TRUE(FillRecord(fields, asked, error)) << error;
  Ask<QVMultiScreenStockPoolResponse>(kMultiScreenStockPool, &asked, kStockPool);
  EXPECT_EQ(ReceivedParams(kStockPool, "POST"),
            (Params{{"sortField", "plateHot"},
                    {"sortType", "desc"},
                    {"pageNo", "0"},
                    {"pageSize", "20"},
                    {"onlyOptional", "0"},
                    {"hongSignal", "[]"},
                    {"plateHot", R"({"min": 1.500000})"},
                    {"signalSet", "[{\"code\": \"\xE9\x87\x91\xE5\x8F\x89\"}, {\"code\": \"S2\"}]"},
                    {"zhuLiDongXiang", "[]"},
                    {"duoKongShort", "[]"},
                    {"duoKongMiddle", "[]"}}));
}

// Each code holds quotes, backslashes or a newline; left unescaped, the first code would close its
// object early and open a second one.
TEST_F(MultiScreenMgrTest, CodesWithQuotesAndBackslashesStayInsideTheirJsonText) {
  QVMultiScreenStockPoolRequest hostile;
  hostile.signalSet = {L"a\"}, {\"code\": \"b", L"c\\", L"d\"e\\\"f\n"};
  Ask<QVMultiScreenStockPoolResponse>(kMultiScreenStockPool, &hostile, kStockPool);
  Params sent = ReceivedParams(kStockPool, "POST");
  std::string text;
  // If no "signalSet" pair arrives, text stays empty and the parse below fails, printing that
  // empty text.
  for (const auto& [key, value] : sent) {
    if (key == "signalSet") text = value;
  }
  Json::Value parsed;
  Json::Reader reader;
  ASSERT_TRUE(reader.parse(text, parsed)) << text;
  ASSERT_TRUE(parsed.isArray());
  // Exactly three elements shows that no code spilled into an extra array element.
  ASSERT_EQ(parsed.size(), 3u) << text;
  EXPECT_EQ(parsed[0]["code"].asString(), "a\"}, {\"code\": \"b");
  EXPECT_EQ(parsed[1]["code"].asString(), "c\\");
  EXPECT_EQ(parsed[2]["code"].asString(), "d\"e\\\"f\n");
  // Each element must have "code" as its only key, so no escaped text was read as a new member.
  for (const Json::Value& element : parsed) EXPECT_EQ(element.getMemberNames(), std::vector<std::string>{"code"});
}

// Sets every stock field; the market strings "SH" and "SZ" are expected as QVStockKey markets 1
// and 2, and lightOneColor of -1 checks that color fields keep a negative value.
constexpr char kFullStock[] = R"({"symbol": "600519", "market": "SH", "name": "贵州茅台", "lastPx": 1700.5,
  "pxChangeRate": -1.25, "hongSignalCount": 4, "lightOne": 1, "lightOneColor": -1, "lightTwo": 2,
  "lightTwoColor": 2, "lightThree": 3, "lightThreeColor": 3, "lightFour": 4, "lightFourColor": 4, "lightFive": 5,
  "lightFiveColor": 5, "plateHot": 88.5, "signalSet": "金叉", "zhuLiDongXiang": "流入", "duoKongShort": "多",
  "duoKongMiddle": "空", "gnPlateCode": "BK0477", "gnPlateName": "白酒"})";

// An element that is not an object must still give a record with an empty key and name, missing
// prices and plate heat, and zero counts and colors.
void ExpectDefaultStock(const QVMultiScreenStock& stock) {
  EXPECT_EQ(stock.stock, QVStockKey());
  EXPECT_TRUE(stock.name.empty());
  EXPECT_TRUE(IsMissing(stock.lastPx));
  EXPECT_TRUE(IsMissing(stock.pxChangeRate));
  EXPECT_TRUE(IsMissing(stock.plateHot));
  EXPECT_EQ(stock.hongSignalCount, 0u);
  EXPECT_EQ(stock.lightFive, 0u);
  EXPECT_EQ(stock.lightFiveColor, 0);
  EXPECT_TRUE(stock.gnPlateName.empty());
}

TEST_F(MultiScreenMgrTest, StockPoolAnswers) {
  QVMultiScreenStockPoolRequest asked;
  asked.pageNo = 2;
  asked.hongSignal = {L"H9"};
  // Every row reuses this one record, so each parsed response that keeps its request can be
  // checked for pageNo 2 and hongSignal H9.
  const AnswerCase<QVMultiScreenStockPoolResponse> cases[] = {
      {"a full stock, a number and a partial stock",
       std::string(R"({"data": {"total": 31, "stockList": [)") + kFullStock +
           R"(, 7, {"symbol": "000001", "market": "SZ"}]}})",
       [](const QVMultiScreenStockPoolResponse& response) {
         // The response carries the request record that was asked, next to the parsed data.
         ASSERT_TRUE(response.request);
         EXPECT_EQ(response.request->pageNo, 2u);
         EXPECT_EQ(response.request->hongSignal, std::vector<std::wstring>{L"H9"});
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->total, 31u);
         ASSERT_EQ(response.data->stockList.size(), 3u);
         const QVMultiScreenStock& full = response.data->stockList[0];
         EXPECT_EQ(full.stock, QVStockKey(1, "600519"));
         EXPECT_EQ(full.name, L"贵州茅台");
         EXPECT_EQ(full.lastPx, 1700.5);
         EXPECT_EQ(full.pxChangeRate, -1.25);
         EXPECT_EQ(full.hongSignalCount, 4u);
         EXPECT_EQ(full.lightOne, 1u);
         EXPECT_EQ(full.lightOneColor, -1);
         EXPECT_EQ(full.lightTwo, 2u);
         EXPECT_EQ(full.lightTwoColor, 2);
         EXPECT_EQ(full.lightThree, 3u);
         EXPECT_EQ(full.lightThreeColor, 3);
         EXPECT_EQ(full.lightFour, 4u);
         EXPECT_EQ(full.lightFourColor, 4);
         EXPECT_EQ(full.lightFive, 5u);
         EXPECT_EQ(full.lightFiveColor, 5);
         EXPECT_EQ(full.plateHot, 88.5);
         EXPECT_EQ(full.signalSet, L"金叉");
         EXPECT_EQ(full.zhuLiDongXiang, L"流入");
         EXPECT_EQ(full.duoKongShort, L"多");
         EXPECT_EQ(full.duoKongMiddle, L"空");
         EXPECT_EQ(full.gnPlateCode, L"BK0477");
         EXPECT_EQ(full.gnPlateName, L"白酒");
         // The bare number 7 keeps its slot as a default stock, which is why the list holds three
         // entries and not two.
         ExpectDefaultStock(response.data->stockList[1]);
         // A stock with only symbol and market gets its key, while the fields it lacks stay
         // missing.
         EXPECT_EQ(response.data->stockList[2].stock, QVStockKey(2, "000001"));
         EXPECT_TRUE(IsMissing(response.data->stockList[2].lastPx));
       }},
      {"data that is an array", R"({"data": [1, 2]})",
       [](const QVMultiScreenStockPoolResponse& response) {
         // When "data" is an array the response still holds the request and a data record, with
         // total 0 and no stocks.
         EXPECT_TRUE(response.request);
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->total, 0u);
         EXPECT_TRUE(response.data->stockList.empty());
       }},
      {"no data", R"({"code": 0})",
       [](const QVMultiScreenStockPoolResponse& response) {
         // A body with no "data" member still yields an empty data record instead of none.
         EXPECT_TRUE(response.request);
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->stockList.empty());
       }},
      {"a root that is an array", R"([{"data": {}}])",
       [](const QVMultiScreenStockPoolResponse& response) {
         // A root that is not an object yields neither the request nor data, the same result as a
         // body that fails to parse.
         EXPECT_FALSE(response.request);
         EXPECT_FALSE(response.data);
       }},
      {"a body that is not JSON", "<html>",
       [](const QVMultiScreenStockPoolResponse& response) {
         EXPECT_FALSE(response.request);
         EXPECT_FALSE(response.data);
       }},
  };
  ExpectAnswers<QVMultiScreenStockPoolResponse>(kMultiScreenStockPool, &asked, kStockPool, cases);
}

TEST_F(MultiScreenMgrTest, FilterOptionAnswers) {
  // Each row gives a filter-options body and the parsed result expected from it.
  const AnswerCase<QVMultiScreenFilterOptionsResponse> cases[] = {
      {"every group, an element that is no object leaves a default option",
       R"({"data": {"plateHot": {"min": 5.5, "max": 95},
                    "hongSignal": [{"code": "H1", "name": "红一", "choose": true}, 3],
                    "signalSet": [{"code": "S1", "name": "金叉"}],
                    "zhuLiDongXiang": [{"code": "Z1"}],
                    "duoKongShort": [{"name": "短多", "choose": false}],
                    "duoKongMiddle": [{"code": "M1", "choose": true}, {"code": "M2"}]}})",
       [](const QVMultiScreenFilterOptionsResponse& response) {
         ASSERT_TRUE(response.data);
         const QVMultiScreenFilterOptionsInfo& info = *response.data;
         EXPECT_EQ(info.plateHotMin, 5.5);
         EXPECT_EQ(info.plateHotMax, 95.0);
         // The bare 3 in hongSignal still takes a slot, as an option with empty code and name and
         // choose false.
         ASSERT_EQ(info.hongSignal.size(), 2u);
         EXPECT_EQ(info.hongSignal[0].code, L"H1");
         EXPECT_EQ(info.hongSignal[0].name, L"红一");
         EXPECT_TRUE(info.hongSignal[0].choose);
         EXPECT_TRUE(info.hongSignal[1].code.empty());
         EXPECT_TRUE(info.hongSignal[1].name.empty());
         EXPECT_FALSE(info.hongSignal[1].choose);
         ASSERT_EQ(info.signalSet.size(), 1u);
         EXPECT_EQ(info.signalSet[0].name, L"金叉");
         ASSERT_EQ(info.zhuLiDongXiang.size(), 1u);
         EXPECT_EQ(info.zhuLiDongXiang[0].code, L"Z1");
         ASSERT_EQ(info.duoKongShort.size(), 1u);
         EXPECT_EQ(info.duoKongShort[0].name, L"短多");
         ASSERT_EQ(info.duoKongMiddle.size(), 2u);
         EXPECT_TRUE(info.duoKongMiddle[0].choose);
         EXPECT_EQ(info.duoKongMiddle[1].code, L"M2");
       }},
      {"no plate heat, groups that are empty or no arrays",
       R"({"data": {"hongSignal": [], "signalSet": {"code": "S"}, "zhuLiDongXiang": "Z"}})",
       [](const QVMultiScreenFilterOptionsResponse& response) {
         ASSERT_TRUE(response.data);
         // Without "plateHot" both bounds stay missing instead of reading as zero.
         EXPECT_TRUE(IsMissing(response.data->plateHotMin));
         EXPECT_TRUE(IsMissing(response.data->plateHotMax));
         EXPECT_TRUE(response.data->hongSignal.empty());
         // A group that is an object or a string gives an empty list, the same as an empty array.
         EXPECT_TRUE(response.data->signalSet.empty());
         EXPECT_TRUE(response.data->zhuLiDongXiang.empty());
       }},
      {"a plate heat that is a number ends the parse before the groups",
       R"({"data": {"plateHot": 50, "hongSignal": [{"code": "H1"}]}})",
       [](const QVMultiScreenFilterOptionsResponse& response) {
         // A numeric "plateHot" stops parsing, so hongSignal stays empty although the body lists
         // H1.
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(IsMissing(response.data->plateHotMax));
         EXPECT_TRUE(response.data->hongSignal.empty());
       }},
      {"data that is an array", R"({"data": [{"code": "H1"}]})",
       [](const QVMultiScreenFilterOptionsResponse& response) {
         // An array under "data" still gives a data record, with every group empty.
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->hongSignal.empty());
       }},
      {"a root that is a number", "12",
       [](const QVMultiScreenFilterOptionsResponse& response) { EXPECT_FALSE(response.data); }},
  };
  // Filter options are asked without a request record, matching the GET test above.
  ExpectAnswers<QVMultiScreenFilterOptionsResponse>(kMultiScreenFilterOptions, nullptr, kFilterOptions, cases);
}

}  // namespace
}  // namespace zel
