// The core-company pool requests dispatched by the stand-in host, sent over HTTP to a real server on 127.0.0.1 and
// answered to the window through the notification queue and the environment's packages.
#include <gtest/gtest.h>
#include <json/json.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datacom/include/qv_request_types.h"
#include "datacom/pools/qv_core_pool_fields.h"
#include "datacom/pools/qv_core_pool_mgr.h"
#include "datacom/records/request_catalogue.h"
#include "tests/support/catalogue_request.h"
#include "tests/support/module_server_test.h"
#include "tests/support/response_values.h"

namespace zel {
namespace {

// This checks the bit pattern of +0.0, which differs from -0.0 and from NaN. It lets the tests
// tell a value stored as 0 from the NaN that IsMissing checks for.
bool IsPlusZero(double value) { return std::bit_cast<uint64_t>(value) == 0; }

// A time that no answer filled: an item the answer gave no object for.
void ExpectUnsetTime(const QVTimeTD& time) { EXPECT_FALSE(time.isValid()); }

// Market 1 is sent as "SH" (see the stock detail case of
// EachRequestTypeSendsItsParametersInOrder).
const QVCorePoolStockDetailRequest kShanghai{QVStockKey(1, "600519")};

// The market profile, signed in, with watch-list groups: two with stocks, an empty one, and a stock in no group.
HostProfile WatchListProfile() {
  // The stock-all pool answer holds 000001, 600519, 600000 and 600036. Narrowed by this profile,
  // it keeps 600000 and 600519 from the groups and 000001 from the ungrouped stocks. 601398 is in
  // a group but not in the pool, and the empty group adds nothing.
  HostProfile profile = MarketProfile();
  // A user id marks the user as signed in. With it cleared, the "nobody signed in" case gets no
  // watch-list stocks at all.
  profile.userId = "10001";
  profile.allStocksGroup = L"全部";
  profile.watchLists = {{L"银行", {{1, "600000"}, {1, "601398"}}}, {L"空", {}}, {L"白酒", {{1, "600519"}}}};
  profile.ungroupedStocks = {{2, "000001"}};
  return profile;
}

class CorePoolMgrTest : public ModuleServerTest {
 protected:
  // The fixture is given the module and the interfaces that the tests address by name when they
  // serve answers and read back what the server received.
  CorePoolMgrTest()
      : ModuleServerTest("corepool", {"top", "incomeStat", "stockAll", "stockList", "stockDetail", "review",
                                      "stockChangeHistory", "estimationChannel"}) {}
};

// These are the parameters of a default stock list, in the order they are sent. No sortField goes
// out for the default field, sortType is "desc", selectTypes is left out when no type is chosen,
// and filterTags is still sent, with an empty value.
const Params kStockListDefaults = {{"sortType", "desc"},  {"pageNo", "1"},        {"pageSize", "30"},
                                   {"onlyOptional", "0"}, {"disableReview", "0"}, {"filterLogic", "or"},
                                   {"filterTags", ""}};

// Each case gives a request block, or nullptr for none, and the full ordered list of GET
// parameters. Comparing whole lists checks both which parameters are left out and the order they
// go in.
TEST_F(CorePoolMgrTest, EachRequestTypeSendsItsParametersInOrder) {
  const QVCorePoolIncomeStatRequest period_minus_one{.timePeriod = -1};
  // Period 0 sends no timePeriod, like a request with no block, while -1 and 5 are sent as
  // written.
  const QVCorePoolIncomeStatRequest period_zero{.timePeriod = 0};
  const QVCorePoolIncomeStatRequest period_five{.timePeriod = 5};
  // Asking only for watch-list stocks sends no parameter. The narrowing is done on the answer (see
  // AllStocksOnTheUsersWatchLists).
  const QVCorePoolStockAllRequest only_optional{.reserved = true, .onlyOptional = true};
  // Sort field 8 sends no sortField, and sort type 2 sends no sortType. Type 1 sends "asc", and a
  // request without a type sends "desc".
  const QVCorePoolStockListRequest field_8_type_2{.sortField = 8, .sortType = 2};
  // 4294967295 is the largest unsigned 32-bit value, and it must go out as that number rather than
  // as -1.
  const QVCorePoolStockListRequest first_field{.sortField = 1, .sortType = 1, .pageNo = 0, .pageSize = 4294967295};
  const QVCorePoolStockListRequest last_field{.sortField = 7};
  QVCorePoolStockListRequest filtered{.onlyOptional = true, .disableReview = true, .filterLogic = 0};
  // Entry 0 of selectTypes is not read. Entries 1 and 3 go out as "1,3", and filterTags entries 2
  // and 7 go out as their tag names. Filter logic 0 sends "and".
  filtered.selectTypes = {false, true, false, true};
  filtered.filterTags = {false, false, true, false, false, false, false, true};
  // With only entry 0 set in both arrays and filter logic 5, the request sends exactly the
  // defaults. Entry 0 is never read, and logic 5 sends "or" like the default.
  QVCorePoolStockListRequest entry_zero_only{.filterLogic = 5};
  entry_zero_only.selectTypes = {true, false, false, false};
  entry_zero_only.filterTags = {true, false, false, false, false, false, false, false};
  QVCorePoolStockListRequest every_filter;
  // With every entry set, selectTypes is "1,2,3" and filterTags holds the seven names of entries 1
  // to 7, in index order.
  every_filter.selectTypes = {true, true, true, true};
  every_filter.filterTags = {true, true, true, true, true, true, true, true};
  // A stock detail request sends "change" as "0" after market and symbol.
  const QVCorePoolStockDetailRequest shanghai{QVStockKey(1, "600000")};
  const QVCorePoolReviewRequest review{QVStockKey(2, "000001")};
  QVCorePoolReviewRequest full_code_field;
  full_code_field.stock.market = 2;
  // The code fills all kStockCodeSize bytes with '7' and has no NUL. The symbol is read up to the
  // field's size, so all kStockCodeSize characters go out.
  std::memset(full_code_field.stock.code, '7', kStockCodeSize);
  // The history request has its own field names: 8 becomes "selectedType", 10 "time" and 11
  // "reportDate". Fields 1 and 12 send no sortField, and sort type -1 sends no sortType.
  const QVCorePoolStockChangeHistoryRequest history_field_1{.sortField = 1};
  const QVCorePoolStockChangeHistoryRequest history_field_10{
      .sortField = 10, .sortType = 1, .pageNo = 2, .pageSize = 50, .onlyOptional = true};
  const QVCorePoolStockChangeHistoryRequest history_field_8{.sortField = 8, .sortType = -1};
  const QVCorePoolStockChangeHistoryRequest history_field_11{.sortField = 11};
  const QVCorePoolStockChangeHistoryRequest history_field_12{.sortField = 12};
  // Period -1 is sent as "-1" here, while an answer's period of -1 is stored as 0 (see
  // OnlyTheKnownPeriodsOfAValuationBandPass).
  const QVCorePoolEstimationChannelRequest channel{QVStockKey(1, "600519"), -1};
  // A review without a block still goes out, with an empty market and symbol. A stock detail
  // without a code is never sent (see AStockDetailWithoutACodeIsNotAsked).
  const RequestCase cases[] = {
      {"top", kCorePoolTop, nullptr, "top", {}},
      {"income statistics by default", kCorePoolIncomeStat, nullptr, "incomeStat", {}},
      {"income statistics of period 0", kCorePoolIncomeStat, &period_zero, "incomeStat", {}},
      {"income statistics of period minus one",
       kCorePoolIncomeStat,
       &period_minus_one,
       "incomeStat",
       {{"timePeriod", "-1"}}},
      {"income statistics of period 5", kCorePoolIncomeStat, &period_five, "incomeStat", {{"timePeriod", "5"}}},
      {"all stocks by default", kCorePoolStockAll, nullptr, "stockAll", {}},
      {"all stocks on the watch lists", kCorePoolStockAll, &only_optional, "stockAll", {}},
      {"stock list by default", kCorePoolStockList, nullptr, "stockList", kStockListDefaults},
      {"stock list sort field 8, sort type 2",
       kCorePoolStockList,
       &field_8_type_2,
       "stockList",
       {{"pageNo", "1"},
        {"pageSize", "30"},
        {"onlyOptional", "0"},
        {"disableReview", "0"},
        {"filterLogic", "or"},
        {"filterTags", ""}}},
      {"stock list sort field 1, page 0, largest page size",
       kCorePoolStockList,
       &first_field,
       "stockList",
       {{"sortField", "pxChangeRate"},
        {"sortType", "asc"},
        {"pageNo", "0"},
        {"pageSize", "4294967295"},
        {"onlyOptional", "0"},
        {"disableReview", "0"},
        {"filterLogic", "or"},
        {"filterTags", ""}}},
      {"stock list sort field 7",
       kCorePoolStockList,
       &last_field,
       "stockList",
       {{"sortField", "selectCount"},
        {"sortType", "desc"},
        {"pageNo", "1"},
        {"pageSize", "30"},
        {"onlyOptional", "0"},
        {"disableReview", "0"},
        {"filterLogic", "or"},
        {"filterTags", ""}}},
      {"stock list select types 1 and 3, tags 2 and 7, filter logic 0",
       kCorePoolStockList,
       &filtered,
       "stockList",
       {{"sortType", "desc"},
        {"pageNo", "1"},
        {"pageSize", "30"},
        {"onlyOptional", "1"},
        {"selectTypes", "1,3"},
        {"disableReview", "1"},
        {"filterLogic", "and"},
        {"filterTags", "quant_skyrise,quant_floordig"}}},
      {"stock list with only the unread entries 0 set, filter logic 5", kCorePoolStockList, &entry_zero_only,
       "stockList", kStockListDefaults},
      {"stock list with every entry set",
       kCorePoolStockList,
       &every_filter,
       "stockList",
       {{"sortType", "desc"},
        {"pageNo", "1"},
        {"pageSize", "30"},
        {"onlyOptional", "0"},
        {"selectTypes", "1,2,3"},
        {"disableReview", "0"},
        {"filterLogic", "or"},
        {"filterTags",
         "quant_vigor,quant_skyrise,quant_inroad,quant_topup,quant_reportscan,quant_goldseed,quant_floordig"}}},
      {"stock detail",
       kCorePoolStockDetail,
       &shanghai,
       "stockDetail",
       {{"market", "SH"}, {"symbol", "600000"}, {"change", "0"}}},
      {"review", kCorePoolReview, &review, "review", {{"market", "SZ"}, {"symbol", "000001"}}},
      {"review without a code", kCorePoolReview, nullptr, "review", {{"market", ""}, {"symbol", ""}}},
      {"review with a code filling its field",
       kCorePoolReview,
       &full_code_field,
       "review",
       {{"market", "SZ"}, {"symbol", std::string(kStockCodeSize, '7')}}},
      {"history by default",
       kCorePoolStockChangeHistory,
       nullptr,
       "stockChangeHistory",
       {{"sortType", "desc"}, {"pageNo", "1"}, {"pageSize", "30"}, {"onlyOptional", "0"}}},
      {"history sort field 1",
       kCorePoolStockChangeHistory,
       &history_field_1,
       "stockChangeHistory",
       {{"sortType", "desc"}, {"pageNo", "1"}, {"pageSize", "30"}, {"onlyOptional", "0"}}},
      {"history sort field 8, sort type minus one",
       kCorePoolStockChangeHistory,
       &history_field_8,
       "stockChangeHistory",
       {{"sortField", "selectedType"}, {"pageNo", "1"}, {"pageSize", "30"}, {"onlyOptional", "0"}}},
      {"history sort field 10",
       kCorePoolStockChangeHistory,
       &history_field_10,
       "stockChangeHistory",
       {{"sortField", "time"}, {"sortType", "asc"}, {"pageNo", "2"}, {"pageSize", "50"}, {"onlyOptional", "1"}}},
      {"history sort field 11",
       kCorePoolStockChangeHistory,
       &history_field_11,
       "stockChangeHistory",
       {{"sortField", "reportDate"}, {"sortType", "desc"}, {"pageNo", "1"}, {"pageSize", "30"}, {"onlyOptional", "0"}}},
      {"history sort field 12",
       kCorePoolStockChangeHistory,
       &history_field_12,
       "stockChangeHistory",
       {{"sortType", "desc"}, {"pageNo", "1"}, {"pageSize", "30"}, {"onlyOptional", "0"}}},
      {"valuation band by default",
       kCorePoolEstimationChannel,
       nullptr,
       "estimationChannel",
       {{"market", ""}, {"symbol", ""}, {"period", "0"}}},
      {"valuation band of period minus one",
       kCorePoolEstimationChannel,
       &channel,
       "estimationChannel",
       {{"market", "SH"}, {"symbol", "600519"}, {"period", "-1"}}},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The switch chooses the response type Ask waits for. Any type not named above, here the
    // valuation band, takes the default branch.
    switch (c.type) {
      case kCorePoolTop:
        Ask<QVCorePoolTopResponse>(c.type, c.parameters, c.interface);
        break;
      case kCorePoolIncomeStat:
        Ask<QVCorePoolIncomeStatResponse>(c.type, c.parameters, c.interface);
        break;
      case kCorePoolStockAll:
        Ask<QVCorePoolStockAllResponse>(c.type, c.parameters, c.interface);
        break;
      case kCorePoolStockList:
        Ask<QVCorePoolStockListResponse>(c.type, c.parameters, c.interface);
        break;
      case kCorePoolStockDetail:
        Ask<QVCorePoolStockDetailResponse>(c.type, c.parameters, c.interface);
        break;
      case kCorePoolReview:
        Ask<QVCorePoolReviewResponse>(c.type, c.parameters, c.interface);
        break;
      case kCorePoolStockChangeHistory:
        Ask<QVCorePoolStockChangeHistoryResponse>(c.type, c.parameters, c.interface);
        break;
      default:
        Ask<QVCorePoolEstimationChannelResponse>(c.type, c.parameters, c.interface);
        break;
    }
    // The GET parameters the server received on the case's interface are compared whole against
    // the expected ordered list.
    EXPECT_EQ(ReceivedParams(c.interface, "GET"), c.sent);
  }
}

TEST_F(CorePoolMgrTest, AStockDetailWithoutACodeIsNotAsked) {
  QVCorePoolStockDetailRequest market_only;
  // The market is set but the code bytes stay at their default, so the request has no code.
  market_only.stock.market = 1;
  QVCorePoolStockDetailRequest code_after_a_nul;
  // The literal is split so that "\0" ends before the digits. Written as "\0600000", the escape
  // would take "060" as one octal character. The 7 bytes are a NUL followed by "600000", and the
  // leading NUL makes the code empty.
  std::memcpy(code_after_a_nul.stock.code,
              "\0"
              "600000",
              7);
  const struct {
    const char* name;
    const void* parameters;
  } cases[] = {
      {"no parameter block", nullptr},
      {"a key with a market and no code", &market_only},
      {"a code field that begins with its NUL", &code_after_a_nul},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each request must be declined by the manager without anything being sent.
    ExpectDeclined(kCorePoolStockDetail, c.parameters);
  }
  // After all three cases, the server has never received a stockDetail request.
  EXPECT_TRUE(server().Received(module(), "stockDetail").empty());
}

TEST_F(CorePoolMgrTest, LatestPicks) {
  const AnswerCase<QVCorePoolTopResponse> cases[] = {
      {"full and partial items; an element that is no object leaves a default item",
       R"({"data": {"list": [
             {"symbol": "600519", "market": "SH", "buyPrice": 1688.5, "buyTime": 1700000000999, "selectType": 2,
              "selectTypeLabel": "连续入选", "maxPrice": 1800.25, "maxPct": 6.6, "consecutiveCount": 3,
              "selectCount": 5, "totalCount": 9},
             7,
             {"symbol": "000001", "market": "SZ"}]}})",
       [](const QVCorePoolTopResponse& response) {
         // Element 7 is no object, so list[1] keeps a default item: zero code bytes, market 0,
         // missing prices, an unset time and zero counts.
         ASSERT_TRUE(response.data);
         const auto& list = response.data->list;
         ASSERT_EQ(list.size(), 3u);
         // "SH" reads as market 1.
         EXPECT_EQ(list[0].stock, QVStockKey(1, "600519"));
         EXPECT_EQ(list[0].buyPrice, 1688.5);
         // 1700000000999 milliseconds reads as 1700000000 seconds, so the milliseconds are
         // dropped.
         EXPECT_EQ(list[0].buyTime.toTimeStamp(), 1700000000);
         EXPECT_EQ(list[0].selectType, 2);
         EXPECT_EQ(list[0].selectTypeLabel, L"连续入选");
         EXPECT_EQ(list[0].maxPrice, 1800.25);
         EXPECT_EQ(list[0].maxPct, 6.6);
         EXPECT_EQ(list[0].consecutiveCount, 3);
         EXPECT_EQ(list[0].selectCount, 5);
         EXPECT_EQ(list[0].totalCount, 9);
         EXPECT_TRUE(CodeBytesAreZero(list[1].stock));
         EXPECT_EQ(list[1].stock.market, 0);
         EXPECT_TRUE(IsMissing(list[1].buyPrice));
         ExpectUnsetTime(list[1].buyTime);
         EXPECT_TRUE(IsMissing(list[1].maxPrice));
         EXPECT_TRUE(IsMissing(list[1].maxPct));
         EXPECT_EQ(list[1].selectCount, 0);
         EXPECT_TRUE(list[1].selectTypeLabel.empty());
         // list[2] is an object that lacks buyTime. Its time counts as absent, not unset as for an
         // element that is no object.
         EXPECT_EQ(list[2].stock, QVStockKey(2, "000001"));
         EXPECT_TRUE(IsMissing(list[2].buyPrice));
         ExpectAbsentTime(list[2].buyTime);
         EXPECT_EQ(list[2].consecutiveCount, 0);
       }},
      {"an empty list", R"({"data": {"list": []}})",
       [](const QVCorePoolTopResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->list.empty());
       }},
      {"a list under data that is an array", R"({"data": [{"symbol": "600519"}]})",
       [](const QVCorePoolTopResponse& response) {
         // Data that is an array still yields a data block, with an empty list. Only a root that
         // is not an object leaves data empty, as the last three cases show.
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->list.empty());
       }},
      {"a list that is an object", R"({"data": {"list": {"symbol": "600519"}}})",
       [](const QVCorePoolTopResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->list.empty());
       }},
      {"a root that is an array", R"([{"data": {"list": []}}])",
       [](const QVCorePoolTopResponse& response) { EXPECT_FALSE(response.data); }},
      {"an empty body", "", [](const QVCorePoolTopResponse& response) { EXPECT_FALSE(response.data); }},
      {"a body that is not JSON", "<html>", [](const QVCorePoolTopResponse& response) { EXPECT_FALSE(response.data); }},
  };
  // ExpectAnswers serves each case's body to "top" and hands the parsed response to the case's
  // check.
  ExpectAnswers<QVCorePoolTopResponse>(kCorePoolTop, nullptr, "top", cases);
}

TEST_F(CorePoolMgrTest, IncomeStatistics) {
  // The period asked for comes back in response.request, checked by the last lambda for every
  // case.
  const QVCorePoolIncomeStatRequest asked{.timePeriod = 3};
  const AnswerCase<QVCorePoolIncomeStatResponse> cases[] = {
      {"full answer; curve elements that are no objects leave default points",
       R"({"data": {"updateTime": 1700000000999, "currentEarnings": 1.5, "annualizedReturn": -2.25, "maxUp": 30,
                    "overCumulativeReturns": 4.75,
                    "corecompany": [{"tradingDay": 1699920000000, "cumulativeReturns": 0.1}, "x",
                                    {"tradingDay": -1500}],
                    "sh300": [{"cumulativeReturns": -0.5}]}})",
       [](const QVCorePoolIncomeStatResponse& response) {
         ASSERT_TRUE(response.data);
         const QVCorePoolIncomeStatInfo& info = *response.data;
         EXPECT_EQ(info.updateTime.toTimeStamp(), 1700000000);
         EXPECT_EQ(info.currentEarnings, 1.5);
         EXPECT_EQ(info.annualizedReturn, -2.25);
         // The integer 30 is read as the double 30.0.
         EXPECT_EQ(info.maxUp, 30.0);
         EXPECT_EQ(info.overCumulativeReturns, 4.75);
         ASSERT_EQ(info.corecompany.size(), 3u);
         EXPECT_EQ(info.corecompany[0].tradingDay.toTimeStamp(), 1699920000);
         EXPECT_EQ(info.corecompany[0].cumulativeReturns, 0.1);
         // The curve element "x" is no object, so point 1 keeps a default point with an unset day
         // and a missing return.
         ExpectUnsetTime(info.corecompany[1].tradingDay);
         EXPECT_TRUE(IsMissing(info.corecompany[1].cumulativeReturns));
         // -1500 milliseconds reads as -1 second, so the division by 1000 rounds toward zero
         // instead of down to -2.
         EXPECT_EQ(info.corecompany[2].tradingDay.toTimeStamp(), -1);
         EXPECT_TRUE(IsMissing(info.corecompany[2].cumulativeReturns));
         ASSERT_EQ(info.sh300.size(), 1u);
         // The sh300 point is an object without tradingDay, so its day counts as absent rather
         // than unset.
         ExpectAbsentTime(info.sh300[0].tradingDay);
         EXPECT_EQ(info.sh300[0].cumulativeReturns, -0.5);
       }},
      {"curves that are empty or no arrays", R"({"data": {"corecompany": [], "sh300": {"cumulativeReturns": 1}}})",
       [](const QVCorePoolIncomeStatResponse& response) {
         ASSERT_TRUE(response.data);
         // A data object without overCumulativeReturns leaves it missing. An sh300 that is an
         // object rather than an array gives an empty curve.
         EXPECT_TRUE(IsMissing(response.data->overCumulativeReturns));
         EXPECT_TRUE(response.data->corecompany.empty());
         EXPECT_TRUE(response.data->sh300.empty());
       }},
      {"no data", R"({"code": 0})",
       [](const QVCorePoolIncomeStatResponse& response) {
         // With no data member at all, a data block is still made, with every value missing or
         // unset.
         ASSERT_TRUE(response.data);
         ExpectUnsetTime(response.data->updateTime);
         EXPECT_TRUE(IsMissing(response.data->currentEarnings));
         EXPECT_TRUE(IsMissing(response.data->annualizedReturn));
         EXPECT_TRUE(IsMissing(response.data->maxUp));
         EXPECT_TRUE(IsMissing(response.data->overCumulativeReturns));
         EXPECT_TRUE(response.data->corecompany.empty());
         EXPECT_TRUE(response.data->sh300.empty());
       }},
      {"data that is an array", R"({"data": [{"maxUp": 1}]})",
       [](const QVCorePoolIncomeStatResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(IsMissing(response.data->maxUp));
       }},
      {"a root that is a number", "3.5",
       [](const QVCorePoolIncomeStatResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVCorePoolIncomeStatResponse>(kCorePoolIncomeStat, &asked, "incomeStat", cases,
                                              [](const QVCorePoolIncomeStatResponse& response) {
                                                // The request block sent is echoed back in the
                                                // response.
                                                ASSERT_TRUE(response.request);
                                                EXPECT_EQ(response.request->timePeriod, 3);
                                              });
}

// This flattens the stock-all map into (key, seconds) pairs in map order, so one compare checks
// both the order and the times.
std::vector<std::pair<QVStockKey, int64_t>> Entries(const QVCorePoolStockAllInfo& info) {
  std::vector<std::pair<QVStockKey, int64_t>> entries;
  for (const auto& [key, time] : info) entries.emplace_back(key, time.toTimeStamp());
  return entries;
}

// The pool of the stock-all answers: two watch-list stocks of the profile and two others.
constexpr char kPoolAnswer[] = R"({"data": [
    {"symbol": "000001", "market": "SZ", "buyTime": 4000},
    {"symbol": "600519", "market": "SH", "buyTime": 2000},
    {"symbol": "600000", "market": "SH", "buyTime": 1000},
    {"symbol": "600036", "market": "SH", "buyTime": 3000}]})";

TEST_F(CorePoolMgrTest, AllStocksWithTheirBuyTimes) {
  // The watch lists count only when the request asks for them.
  UseProfile(WatchListProfile());
  const AnswerCase<QVCorePoolStockAllResponse> cases[] = {
      {"ordered by market, then code", kPoolAnswer,
       [](const QVCorePoolStockAllResponse& response) {
         ASSERT_TRUE(response.data);
         // The answer lists 000001 SZ, 600519, 600000 and 600036. The map yields market 1 before
         // market 2 and codes in ascending order within a market, and a buyTime of 1000
         // milliseconds becomes 1 second.
         const std::vector<std::pair<QVStockKey, int64_t>> expected = {{QVStockKey(1, "600000"), 1},
                                                                       {QVStockKey(1, "600036"), 3},
                                                                       {QVStockKey(1, "600519"), 2},
                                                                       {QVStockKey(2, "000001"), 4}};
         EXPECT_EQ(Entries(*response.data), expected);
       }},
      {"a stock listed twice keeps the later time; elements that are no objects are skipped",
       R"({"data": [{"symbol": "600000", "market": "SH", "buyTime": 1000}, 5, null, "x",
                    {"symbol": "600000", "market": "SH", "buyTime": 2000}]})",
       [](const QVCorePoolStockAllResponse& response) {
         ASSERT_TRUE(response.data);
         // 600000 appears twice, at 1000 and 2000 milliseconds. The later one wins, giving 2, and
         // the elements 5, null and "x" are skipped without leaving entries.
         const std::vector<std::pair<QVStockKey, int64_t>> expected = {{QVStockKey(1, "600000"), 2}};
         EXPECT_EQ(Entries(*response.data), expected);
       }},
      {"codes compare as unsigned bytes",
       "{\"data\": [{\"symbol\": \"\xC3\xA9\", \"market\": \"SH\"}, {\"symbol\": \"z\", \"market\": \"SH\"}]}",
       [](const QVCorePoolStockAllResponse& response) {
         ASSERT_TRUE(response.data);
         ASSERT_EQ(response.data->size(), 2u);
         EXPECT_EQ(Code(response.data->begin()->first), "z");
       }},
      {"data that is an object", R"({"data": {"symbol": "600000", "market": "SH"}})",
       [](const QVCorePoolStockAllResponse& response) {
         ASSERT_TRUE(response.data);
         // Data that is an object rather than an array still gives a data block, but an empty one.
         EXPECT_TRUE(response.data->empty());
       }},
      {"a root that is an array", "[]",
       [](const QVCorePoolStockAllResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVCorePoolStockAllResponse>(kCorePoolStockAll, nullptr, "stockAll", cases,
                                            [](const QVCorePoolStockAllResponse& response) {
                                              ASSERT_TRUE(response.request);
                                              // These requests come without a block, so
                                              // onlyOptional reads false and no narrowing happens.
                                              EXPECT_FALSE(response.request->onlyOptional);
                                            });
}

TEST_F(CorePoolMgrTest, AllStocksOnTheUsersWatchLists) {
  HostProfile no_group_in_the_pool = WatchListProfile();
  // The only group holds 601398, which is not in the pool, and nothing is ungrouped, so nothing is
  // left.
  no_group_in_the_pool.watchLists = {{L"外", {{1, "601398"}}}};
  no_group_in_the_pool.ungroupedStocks.clear();
  HostProfile nobody = WatchListProfile();
  nobody.userId.clear();
  const struct {
    const char* name;
    HostProfile profile;
    std::vector<std::pair<QVStockKey, int64_t>> kept;
  } cases[] = {
      {"the groups' stocks and the stock in no group, each with its pool time",
       WatchListProfile(),
       {{QVStockKey(1, "600000"), 1}, {QVStockKey(1, "600519"), 2}, {QVStockKey(2, "000001"), 4}}},
      {"no watch-list stock in the pool", no_group_in_the_pool, {}},
      {"nobody signed in has no watch list", nobody, {}},
  };
  const QVCorePoolStockAllRequest asked{.onlyOptional = true};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UseProfile(c.profile);
    // Every case is served the same pool answer. With onlyOptional set, only the stocks on the
    // profile's watch lists remain, each keeping its time from the pool.
    auto response = Ask<QVCorePoolStockAllResponse>(kCorePoolStockAll, &asked, "stockAll", kPoolAnswer);
    ASSERT_TRUE(response.data);
    EXPECT_EQ(Entries(*response.data), c.kept);
    ASSERT_TRUE(response.request);
    EXPECT_TRUE(response.request->onlyOptional);
  }

  auto root_not_object = Ask<QVCorePoolStockAllResponse>(kCorePoolStockAll, &asked, "stockAll", "[]");
  // A root that is an array gives no data, and narrowing does not create any.
  EXPECT_FALSE(root_not_object.data) << "nothing to narrow";
}

TEST(CorePoolStockAllParseTest, WithoutADataManagerTheWholePoolStays) {
  // ParseStockAll is called directly with only a host session and no module fixture. Even though
  // onlyOptional is set, all four stocks stay, which the test name puts down to the absence of a
  // data manager.
  ScopedHostSession session(WatchListProfile());
  auto asked = std::make_shared<QVCorePoolStockAllRequest>(QVCorePoolStockAllRequest{.onlyOptional = true});
  Json::Value root;
  ASSERT_TRUE(Json::Reader().parse(kPoolAnswer, root));
  QVCorePoolStockAllResponse response;
  QVCorePoolMgr::ParseStockAll(asked, response, root);
  ASSERT_TRUE(response.data);
  EXPECT_EQ(response.data->size(), 4u);
}

TEST_F(CorePoolMgrTest, StockList) {
  const AnswerCase<QVCorePoolStockListResponse> cases[] = {
      {"full and partial items; an element that is no object leaves a default item",
       R"({"data": {"total": 57, "list": [
             {"symbol": "600519", "market": "SH", "name": "贵州茅台", "lastPx": 1700.5, "pxChangeRate": -1.25,
              "buyTime": 1700000000000, "buyPrice": 1688.5, "returns": 0.75, "maxPrice": 1800, "maxPct": 6.5,
              "selectType": 1, "selectTypeLabel": "首次入选", "selectCount": 2, "consecutiveCount": 1,
              "totalCount": 4, "review": "估值合理", "reviewUpdateTime": 1699999999000,
              "tags": [{"name": "活力", "code": "quant_vigor"}, {"name": "挖掘", "code": "quant_inroad"},
                       {"name": "大写", "code": "QUANT_INROAD"}, {"name": "未知", "code": "quant_other"},
                       "x", {"code": "quant_floordig"}]},
             "skipped",
             {"symbol": "000001", "market": "SZ", "tags": []}]}})",
       [](const QVCorePoolStockListResponse& response) {
         ASSERT_TRUE(response.data);
         // total is read from data alongside the list.
         EXPECT_EQ(response.data->total, 57);
         const auto& list = response.data->list;
         ASSERT_EQ(list.size(), 3u);
         const QVCorePoolStockListItem& full = list[0];
         EXPECT_EQ(full.stock, QVStockKey(1, "600519"));
         EXPECT_EQ(full.name, L"贵州茅台");
         EXPECT_EQ(full.lastPx, 1700.5);
         EXPECT_EQ(full.pxChangeRate, -1.25);
         EXPECT_EQ(full.buyTime.toTimeStamp(), 1700000000);
         EXPECT_EQ(full.buyPrice, 1688.5);
         EXPECT_EQ(full.returns, 0.75);
         EXPECT_EQ(full.maxPrice, 1800.0);
         EXPECT_EQ(full.maxPct, 6.5);
         EXPECT_EQ(full.selectType, 1);
         EXPECT_EQ(full.selectTypeLabel, L"首次入选");
         EXPECT_EQ(full.selectCount, 2);
         EXPECT_EQ(full.consecutiveCount, 1);
         EXPECT_EQ(full.totalCount, 4);
         EXPECT_EQ(full.review, L"估值合理");
         EXPECT_EQ(full.reviewUpdateTime.toTimeStamp(), 1699999999);
         ASSERT_EQ(full.tags.size(), 6u);
         // Tag codes are matched by exact name: "quant_vigor" is 1, "quant_inroad" is 3 and
         // "quant_floordig" is 7. The upper-case and unknown codes read as 0. The non-object "x"
         // gives an empty name and code 0, and the entry without a name keeps its code 7.
         const std::pair<std::wstring, int32_t> tags[] = {{L"活力", 1}, {L"挖掘", 3}, {L"大写", 0},
                                                          {L"未知", 0}, {L"", 0},     {L"", 7}};
         for (size_t i = 0; i < 6; ++i) {
           EXPECT_EQ(full.tags[i].name, tags[i].first) << i;
           EXPECT_EQ(full.tags[i].code, tags[i].second) << i;
         }
         // "skipped" is a string element and list[2] has only a key and empty tags. Both keep
         // default values for every other field.
         for (const QVCorePoolStockListItem& item : {list[1], list[2]}) {
           EXPECT_TRUE(item.name.empty());
           EXPECT_TRUE(IsMissing(item.lastPx));
           EXPECT_TRUE(IsMissing(item.pxChangeRate));
           EXPECT_TRUE(IsMissing(item.buyPrice));
           EXPECT_TRUE(IsMissing(item.returns));
           EXPECT_TRUE(IsMissing(item.maxPrice));
           EXPECT_TRUE(IsMissing(item.maxPct));
           EXPECT_EQ(item.selectType, 0);
           EXPECT_EQ(item.totalCount, 0);
           EXPECT_TRUE(item.review.empty());
           EXPECT_TRUE(item.tags.empty());
         }
         // Only the string element has zero code bytes and an unset time. The object without
         // reviewUpdateTime has that time absent.
         EXPECT_TRUE(CodeBytesAreZero(list[1].stock));
         ExpectUnsetTime(list[1].buyTime);
         EXPECT_EQ(list[2].stock, QVStockKey(2, "000001"));
         ExpectAbsentTime(list[2].reviewUpdateTime);
       }},
      {"a total with an empty list", R"({"data": {"total": 8, "list": []}})",
       [](const QVCorePoolStockListResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->total, 8);
         EXPECT_TRUE(response.data->list.empty());
       }},
      {"tags that are no array", R"({"data": {"list": [{"tags": {"name": "活力", "code": "quant_vigor"}}]}})",
       [](const QVCorePoolStockListResponse& response) {
         ASSERT_TRUE(response.data);
         ASSERT_EQ(response.data->list.size(), 1u);
         EXPECT_TRUE(response.data->list[0].tags.empty());
       }},
      {"data that is a text", R"({"data": "none", "total": 3})",
       [](const QVCorePoolStockListResponse& response) {
         ASSERT_TRUE(response.data);
         // Data that is a string gives total 0 and an empty list, and the top-level total of 3 is
         // not read.
         EXPECT_EQ(response.data->total, 0);
         EXPECT_TRUE(response.data->list.empty());
       }},
      {"a root that is an array", "[{}]",
       [](const QVCorePoolStockListResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVCorePoolStockListResponse>(kCorePoolStockList, nullptr, "stockList", cases,
                                             [](const QVCorePoolStockListResponse& response) {
                                               ASSERT_TRUE(response.request);
                                               // The default request's page size of 30 is echoed in
                                               // every response.
                                               EXPECT_EQ(response.request->pageSize, 30u);
                                             });
}

// This is a data member shared by the first two detail cases. Its first selectReturns element
// carries consecutiveCount 99, which the parse must not use.
constexpr char kFullDetail[] = R"("data": {"buyTime": 1700000000500, "buyPrice": 10.5, "returns": 12.25,
    "selectType": 3, "selectTypeLabel": "多次入选", "consecutiveCount": 4, "selectCount": 6, "totalCount": 8,
    "review": "业绩稳健", "reviewUpdateTime": 1700000100000, "financialReportTime": 1690000000000,
    "selectRecords": [{"feedTimestamp": 1600000000000, "price": 9.5, "isSelected": true}, 2,
                      {"feedTimestamp": 1600086400000}],
    "selectReturns": [{"buyTime": 1650000000000, "sellTime": 1660000000000, "consecutiveCount": 99,
                       "returns": 5.5, "winBenchmark": 1.25},
                      {"buyTime": 1, "returns": 7}]})";

// A select return that no element filled: unset times, count 0 and missing values.
void ExpectDefaultSelectReturn(const QVCorePoolSelectReturn& select_return) {
  ExpectUnsetTime(select_return.buyTime);
  ExpectUnsetTime(select_return.sellTime);
  EXPECT_EQ(select_return.consecutiveCount, 0);
  EXPECT_TRUE(IsMissing(select_return.returns));
  EXPECT_TRUE(IsMissing(select_return.winBenchmark));
}

// The detail left by a refusal or by data that is no object: every field at its default and no
// select records.
void ExpectDefaultDetail(const QVCorePoolStockDetailInfo& info) {
  ExpectUnsetTime(info.buyTime);
  EXPECT_TRUE(IsMissing(info.buyPrice));
  EXPECT_TRUE(IsMissing(info.returns));
  EXPECT_EQ(info.selectType, 0);
  EXPECT_TRUE(info.selectTypeLabel.empty());
  EXPECT_EQ(info.consecutiveCount, 0);
  EXPECT_EQ(info.selectCount, 0);
  EXPECT_EQ(info.totalCount, 0);
  EXPECT_TRUE(info.review.empty());
  ExpectUnsetTime(info.reviewUpdateTime);
  ExpectUnsetTime(info.financialReportTime);
  EXPECT_TRUE(info.selectRecords.empty());
  ExpectDefaultSelectReturn(info.selectReturn);
}

TEST_F(CorePoolMgrTest, StockDetail) {
  const QVCorePoolStockDetailRequest asked{QVStockKey(1, "600519")};
  const std::string full = kFullDetail;
  const AnswerCase<QVCorePoolStockDetailResponse> cases[] = {
      {"full answer; the select return comes from the first element and the stock's own count",
       R"({"code": 0, "message": "ok", )" + full + "}",
       [](const QVCorePoolStockDetailResponse& response) {
         // Code 0 is no refusal, so success stays true.
         EXPECT_TRUE(response.success);
         ASSERT_TRUE(response.data);
         const QVCorePoolStockDetailInfo& info = *response.data;
         EXPECT_EQ(info.buyTime.toTimeStamp(), 1700000000);
         EXPECT_EQ(info.buyPrice, 10.5);
         EXPECT_EQ(info.returns, 12.25);
         EXPECT_EQ(info.selectType, 3);
         EXPECT_EQ(info.selectTypeLabel, L"多次入选");
         EXPECT_EQ(info.consecutiveCount, 4);
         EXPECT_EQ(info.selectCount, 6);
         EXPECT_EQ(info.totalCount, 8);
         EXPECT_EQ(info.review, L"业绩稳健");
         EXPECT_EQ(info.reviewUpdateTime.toTimeStamp(), 1700000100);
         EXPECT_EQ(info.financialReportTime.toTimeStamp(), 1690000000);
         ASSERT_EQ(info.selectRecords.size(), 3u);
         EXPECT_EQ(info.selectRecords[0].feedTimestamp.toTimeStamp(), 1600000000);
         EXPECT_EQ(info.selectRecords[0].price, 9.5);
         EXPECT_TRUE(info.selectRecords[0].isSelected);
         // Record 1 comes from the number 2, so it has an unset time, a missing price and
         // isSelected false. Record 2 is an object with only a time, so its price is missing.
         ExpectUnsetTime(info.selectRecords[1].feedTimestamp);
         EXPECT_TRUE(IsMissing(info.selectRecords[1].price));
         EXPECT_FALSE(info.selectRecords[1].isSelected);
         EXPECT_EQ(info.selectRecords[2].feedTimestamp.toTimeStamp(), 1600086400);
         EXPECT_TRUE(IsMissing(info.selectRecords[2].price));
         EXPECT_EQ(info.selectReturn.buyTime.toTimeStamp(), 1650000000);
         EXPECT_EQ(info.selectReturn.sellTime.toTimeStamp(), 1660000000);
         // The count comes from the stock's own consecutiveCount of 4, not the 99 inside the first
         // select return.
         EXPECT_EQ(info.selectReturn.consecutiveCount, 4);
         EXPECT_EQ(info.selectReturn.returns, 5.5);
         EXPECT_EQ(info.selectReturn.winBenchmark, 1.25);
         EXPECT_EQ(info.code, 0);
         // The message is read only when the code is 400001.
         EXPECT_TRUE(info.message.empty()) << "read only for a refusal";
       }},
      {"code 400001 refuses: only code and message, even beside data",
       R"({"code": 400001, "message": "非核心池股票", )" + full + "}",
       [](const QVCorePoolStockDetailResponse& response) {
         // Code 400001 marks the answer as refused. Only code and message are kept, and the full
         // data beside them is ignored.
         EXPECT_FALSE(response.success);
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->code, 400001);
         EXPECT_EQ(response.data->message, L"非核心池股票");
         ExpectDefaultDetail(*response.data);
       }},
      {"code 400002 is no refusal", R"({"code": 400002, "message": "x", "data": {"selectCount": 6}})",
       [](const QVCorePoolStockDetailResponse& response) {
         // Code 400002 is kept as the code but counts as no refusal, so data is read and the
         // message is not.
         EXPECT_TRUE(response.success);
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->code, 400002);
         EXPECT_EQ(response.data->selectCount, 6);
         EXPECT_TRUE(response.data->message.empty());
       }},
      {"no code is no refusal", R"({"data": {"selectCount": 6}})",
       [](const QVCorePoolStockDetailResponse& response) {
         EXPECT_TRUE(response.success);
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->code, 0);
         EXPECT_EQ(response.data->selectCount, 6);
       }},
      {"a select return whose first element is a number, empty select records",
       R"({"data": {"consecutiveCount": 2, "selectRecords": [], "selectReturns": [3, {"returns": 7}]}})",
       [](const QVCorePoolStockDetailResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->consecutiveCount, 2);
         EXPECT_TRUE(response.data->selectRecords.empty());
         // Only the first selectReturns element is read. It is the number 3, so the select return
         // stays at its default even though the second element is an object.
         ExpectDefaultSelectReturn(response.data->selectReturn);
       }},
      {"lists that are no arrays", R"({"data": {"selectRecords": {"price": 1}, "selectReturns": {"returns": 7}}})",
       [](const QVCorePoolStockDetailResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->selectRecords.empty());
         ExpectDefaultSelectReturn(response.data->selectReturn);
       }},
      {"data that is no object", R"({"code": 0, "data": [1]})",
       [](const QVCorePoolStockDetailResponse& response) {
         EXPECT_TRUE(response.success);
         ASSERT_TRUE(response.data);
         ExpectDefaultDetail(*response.data);
       }},
      {"a root that is an array", R"([{"code": 400001}])",
       [](const QVCorePoolStockDetailResponse& response) {
         // A root that is an array leaves data empty while success stays true, so success is
         // cleared only by the 400001 refusal.
         EXPECT_TRUE(response.success);
         EXPECT_FALSE(response.data);
       }},
  };
  ExpectAnswers<QVCorePoolStockDetailResponse>(kCorePoolStockDetail, &asked, "stockDetail", cases,
                                               [&](const QVCorePoolStockDetailResponse& response) {
                                                 ASSERT_TRUE(response.request);
                                                 EXPECT_EQ(response.request->stock, asked.stock);
                                               });
}

TEST_F(CorePoolMgrTest, Review) {
  const QVCorePoolReviewRequest asked{QVStockKey(2, "000001")};
  const AnswerCase<QVCorePoolReviewResponse> cases[] = {
      {"full answer", R"({"data": {"review": "银行龙头", "reviewUpdateTime": 1700000000000}})",
       [](const QVCorePoolReviewResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->review, L"银行龙头");
         EXPECT_EQ(response.data->reviewUpdateTime.toTimeStamp(), 1700000000);
       }},
      {"missing members", R"({"data": {}})",
       [](const QVCorePoolReviewResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->review.empty());
         // An empty data object leaves the review empty and its time absent.
         ExpectAbsentTime(response.data->reviewUpdateTime);
       }},
      {"data that is no object", R"({"data": "银行龙头"})",
       [](const QVCorePoolReviewResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_TRUE(response.data->review.empty());
         // Data that is a string gives no object to read from, so the time is unset rather than
         // absent.
         ExpectUnsetTime(response.data->reviewUpdateTime);
       }},
      {"a root that is a number", "1", [](const QVCorePoolReviewResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVCorePoolReviewResponse>(kCorePoolReview, &asked, "review", cases,
                                          [&](const QVCorePoolReviewResponse& response) {
                                            ASSERT_TRUE(response.request);
                                            EXPECT_EQ(response.request->stock, asked.stock);
                                          });
}

TEST_F(CorePoolMgrTest, ChangeHistory) {
  const AnswerCase<QVCorePoolStockChangeHistoryResponse> cases[] = {
      {"selected types; an element that is no object leaves a default item",
       R"({"data": {"total": 12, "list": [
             {"symbol": "600519", "market": "SH", "name": "贵州茅台", "lastPx": 1700.5, "selectedType": "sell",
              "time": 1700000000000, "reportDate": 1690000000000},
             {"symbol": "000001", "market": "SZ", "selectedType": "buy"},
             {"selectedType": "SELL"},
             {"selectedType": "sell "},
             {},
             null]}})",
       [](const QVCorePoolStockChangeHistoryResponse& response) {
         // Only the exact text "sell" gives selectedType 1. "buy", "SELL", "sell " with a trailing
         // blank, a missing member and the null element all give 0.
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->total, 12);
         const auto& list = response.data->list;
         ASSERT_EQ(list.size(), 6u);
         EXPECT_EQ(list[0].stock, QVStockKey(1, "600519"));
         EXPECT_EQ(list[0].name, L"贵州茅台");
         EXPECT_EQ(list[0].lastPx, 1700.5);
         EXPECT_EQ(list[0].selectedType, 1);
         EXPECT_EQ(list[0].time.toTimeStamp(), 1700000000);
         EXPECT_EQ(list[0].reportDate.toTimeStamp(), 1690000000);
         EXPECT_EQ(list[1].stock, QVStockKey(2, "000001"));
         // An object without lastPx gives NaN, while the null element at list[5] gets +0. That is
         // the opposite of the valuation band's points.
         EXPECT_TRUE(IsMissing(list[1].lastPx)) << "a missing price of an entry is NaN";
         ExpectAbsentTime(list[1].time);
         for (size_t i = 1; i < 6; ++i) EXPECT_EQ(list[i].selectedType, 0) << i;
         EXPECT_TRUE(CodeBytesAreZero(list[5].stock));
         EXPECT_TRUE(IsPlusZero(list[5].lastPx)) << "an entry without an object has price 0";
         ExpectUnsetTime(list[5].time);
         ExpectUnsetTime(list[5].reportDate);
       }},
      {"a total with a list that is no array", R"({"data": {"total": 3, "list": {}}})",
       [](const QVCorePoolStockChangeHistoryResponse& response) {
         ASSERT_TRUE(response.data);
         // total is still read when the list is an object rather than an array, and the list stays
         // empty.
         EXPECT_EQ(response.data->total, 3);
         EXPECT_TRUE(response.data->list.empty());
       }},
      {"data that is no object", R"({"data": 5})",
       [](const QVCorePoolStockChangeHistoryResponse& response) {
         ASSERT_TRUE(response.data);
         // Data that is a number gives a data block with total 0 and no entries.
         EXPECT_EQ(response.data->total, 0);
         EXPECT_TRUE(response.data->list.empty());
       }},
      {"a root that is an array", "[]",
       [](const QVCorePoolStockChangeHistoryResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVCorePoolStockChangeHistoryResponse>(kCorePoolStockChangeHistory, nullptr, "stockChangeHistory", cases,
                                                      [](const QVCorePoolStockChangeHistoryResponse& response) {
                                                        ASSERT_TRUE(response.request);
                                                        EXPECT_EQ(response.request->pageSize, 30u);
                                                      });
}

TEST_F(CorePoolMgrTest, ValuationBand) {
  const QVCorePoolEstimationChannelRequest asked{QVStockKey(1, "600519"), 3};
  // Point 1 is the string "x", so every price is NaN and the day unset. Point 2 is an object
  // lacking its prices, so each is +0.
  const AnswerCase<QVCorePoolEstimationChannelResponse> cases[] = {
      {"full answer; a point without an object is NaN, a member it lacks 0",
       R"({"data": {"symbol": "600519", "market": "SH", "period": 3, "isEmpty": true, "priceMin": 1500.5,
                    "priceMax": 1900.25,
                    "pePrice": [{"day": 1700000000000, "price": 1700, "pePrice25": 1600, "pePrice50": 1650,
                                 "pePrice75": 1800},
                                "x",
                                {"day": 1700086400000}]}})",
       [](const QVCorePoolEstimationChannelResponse& response) {
         ASSERT_TRUE(response.data);
         const QVCorePoolEstimationChannelInfo& info = *response.data;
         EXPECT_EQ(info.stock, QVStockKey(1, "600519"));
         EXPECT_EQ(info.period, 3);
         EXPECT_TRUE(info.isEmpty);
         EXPECT_EQ(info.priceMin, 1500.5);
         EXPECT_EQ(info.priceMax, 1900.25);
         ASSERT_EQ(info.pePrice.size(), 3u);
         EXPECT_EQ(info.pePrice[0].day.toTimeStamp(), 1700000000);
         EXPECT_EQ(info.pePrice[0].price, 1700.0);
         EXPECT_EQ(info.pePrice[0].pePrice25, 1600.0);
         EXPECT_EQ(info.pePrice[0].pePrice50, 1650.0);
         EXPECT_EQ(info.pePrice[0].pePrice75, 1800.0);
         ExpectUnsetTime(info.pePrice[1].day);
         for (double value : {info.pePrice[1].price, info.pePrice[1].pePrice25, info.pePrice[1].pePrice50,
                              info.pePrice[1].pePrice75}) {
           EXPECT_TRUE(IsMissing(value));
         }
         EXPECT_EQ(info.pePrice[2].day.toTimeStamp(), 1700086400);
         for (double value : {info.pePrice[2].price, info.pePrice[2].pePrice25, info.pePrice[2].pePrice50,
                              info.pePrice[2].pePrice75}) {
           EXPECT_TRUE(IsPlusZero(value));
         }
       }},
      {"data without prices reads them as 0", R"({"data": {"period": 5}})",
       [](const QVCorePoolEstimationChannelResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->period, 5);
         // A data object without prices stores +0 for both bounds and false for isEmpty. Without
         // symbol or market, the key has zero code bytes.
         EXPECT_FALSE(response.data->isEmpty);
         EXPECT_TRUE(IsPlusZero(response.data->priceMin));
         EXPECT_TRUE(IsPlusZero(response.data->priceMax));
         EXPECT_TRUE(response.data->pePrice.empty());
         EXPECT_TRUE(CodeBytesAreZero(response.data->stock));
       }},
      {"no data leaves the prices NaN", R"({"code": 0})",
       [](const QVCorePoolEstimationChannelResponse& response) {
         ASSERT_TRUE(response.data);
         // With no data member, period is 0 and both price bounds are NaN, not 0.
         EXPECT_EQ(response.data->period, 0);
         EXPECT_TRUE(IsMissing(response.data->priceMin));
         EXPECT_TRUE(IsMissing(response.data->priceMax));
       }},
      {"a root that is an array", "[]",
       [](const QVCorePoolEstimationChannelResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVCorePoolEstimationChannelResponse>(kCorePoolEstimationChannel, &asked, "estimationChannel", cases,
                                                     [&](const QVCorePoolEstimationChannelResponse& response) {
                                                       ASSERT_TRUE(response.request);
                                                       // The period asked for, 3, is echoed back in the
                                                       // request.
                                                       EXPECT_EQ(response.request->period, 3);
                                                     });
}

// Only the periods 1, 3 and 5 are kept, and anything else is stored as 0. 4294967297, 4294967299
// and 4294967301 are 2^32 plus 1, 3 and 5, and 18446744069414584321 is 2^64 minus 2^32 plus 1. Cut
// to their low 32 bits they would read as 1, 3, 5 and 1, so they check that the value is not
// truncated before the check.
TEST_F(CorePoolMgrTest, OnlyTheKnownPeriodsOfAValuationBandPass) {
  const struct {
    const char* period;
    int32_t stored;
  } cases[] = {
      {"1", 1},  {"3", 3},    {"5", 5},          {"0", 0},          {"2", 0},          {"7", 0},
      {"-1", 0}, {"null", 0}, {"4294967297", 0}, {"4294967299", 0}, {"4294967301", 0}, {"18446744069414584321", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.period);
    // Each answer holds only the period, spliced in as raw JSON, so "null" and numbers beyond 64
    // bits reach the parser unchanged.
    auto response = Ask<QVCorePoolEstimationChannelResponse>(kCorePoolEstimationChannel, nullptr, "estimationChannel",
                                                             std::string(R"({"data": {"period": )") + c.period + "}}");
    ASSERT_TRUE(response.data);
    EXPECT_EQ(response.data->period, c.stored);
  }
}

TEST_F(CorePoolMgrTest, RequestsFillFromJsonByFieldNameAndResponsesPrintByIt) {
  // Every type from top to valuation band must have request records, and an empty JSON object must
  // make a request of each.
  for (int32_t type = kCorePoolTop; type <= kCorePoolEstimationChannel; ++type) {
    SCOPED_TRACE(type);
    const RequestRecords* records = FindRequestRecords(type);
    ASSERT_NE(records, nullptr);
    std::string error;
    EXPECT_TRUE(records->makeRequest(Json::Value(Json::objectValue), error)) << error;
  }

  // Fields are filled by name. Sort field 2 goes out as "buyPrice" and filter logic 0 as "and".
  // Select type entry 2 gives "2", and tag entry 1 gives "quant_vigor".
  std::shared_ptr<void> block = RequestFromJson(kCorePoolStockList, R"({"sortField": 2, "filterLogic": 0,
      "selectTypes": [false, false, true, false],
      "filterTags": [false, true, false, false, false, false, false, false]})");
  ASSERT_TRUE(block);
  Ask<QVCorePoolStockListResponse>(kCorePoolStockList, block.get(), "stockList");
  EXPECT_EQ(ReceivedParams("stockList", "GET"), (Params{{"sortField", "buyPrice"},
                                                        {"sortType", "desc"},
                                                        {"pageNo", "1"},
                                                        {"pageSize", "30"},
                                                        {"onlyOptional", "0"},
                                                        {"selectTypes", "2"},
                                                        {"disableReview", "0"},
                                                        {"filterLogic", "and"},
                                                        {"filterTags", "quant_vigor"}}));

  // The stock-all map prints as an array of key/value objects in map order. The key holds code and
  // market, the value holds seconds, and the first entry is 600000 at 1 second.
  const Json::Value printed =
      ToJson(Ask<QVCorePoolStockAllResponse>(kCorePoolStockAll, nullptr, "stockAll", kPoolAnswer));
  EXPECT_FALSE(printed["request"]["onlyOptional"].asBool());
  ASSERT_EQ(printed["data"].size(), 4u);
  EXPECT_EQ(printed["data"][0]["key"]["code"].asString(), "600000");
  EXPECT_EQ(printed["data"][0]["value"]["seconds"].asInt64(), 1);
  EXPECT_EQ(printed["data"][3]["key"]["market"].asInt(), 2);

  // A refusal prints success as false, with the code and message under data.
  const Json::Value refused = ToJson(Ask<QVCorePoolStockDetailResponse>(
      kCorePoolStockDetail, &kShanghai, "stockDetail", R"({"code": 400001, "message": "非核心池股票"})"));
  EXPECT_FALSE(refused["success"].asBool());
  EXPECT_EQ(refused["data"]["code"].asInt(), 400001);
  EXPECT_EQ(refused["data"]["message"].asString(), "非核心池股票");
}

}  // namespace
}  // namespace zel
