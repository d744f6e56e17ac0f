// The tiered strategy products (50024 to 50028) through the stand-in host against a real server on 127.0.0.1, and
// the named query "QVTierPlanRequest" over the local list file named by the address table, matched against the
// rights of the host's profile.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "datacom/include/qv_post_struct.h"
#include "datacom/include/qv_quant_plan_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/include/qv_tier_plan_records.h"
#include "tests/support/feature_server.h"
#include "tests/support/response_values.h"

namespace zel {
namespace {

constexpr char kListFile[] = "Config/tierplan_list.json";

// One answer of "home" that holds every view's part.
constexpr char kHomeAnswer[] = R"({"data": {
  "courseName": "阶梯一号", "quantDesc": "desc", "quantTags": ["稳健", "短线"], "status": 0,
  "disclaimer": "risk", "currentReturns": 12.5, "maxRangeReturns": -3.25,
  "displayFields": [{"name": "n1", "value": "v1", "color": "#f00", "instructions": "i1", "unit": "%"}, {"name": "n2"}],
  "holdInfo": {"list": [{"symbol": "600000", "market": "SH", "inTime": 1700000000000, "returns": 1.5, "lastPx": 10.25},
                        {"symbol": "000001", "market": "SZ"}]},
  "historyRank": [{"symbol": "600036", "market": "SH", "inTime": 1600000000000, "outTime": 1600086400000,
                   "returns": 33.3}],
  "inOutInfo": {"latestStock": {"symbol": "300750", "market": "SZ", "tradeWay": 2, "inTime": 1700000001999,
                                "time": 5000, "returns": -1.0},
                "tabTradingDay": [1699977600000, 1700064000000]}
}})";

class TierPlanMgrTest : public FeatureServerTest {
 protected:
  // Only the "home" and "inout" interfaces are served. The four views of a group all ask "home"
  // and the history asks "inout", as the server's received requests show below. The "list" entry
  // of the address table points at kListFile.
  TierPlanMgrTest() : FeatureServerTest({{"tierplan", {"home", "inout"}}}, {{"tierplan", "list", kListFile}}) {}

  // The base SetUp runs first so the server and host exist; the profile is then built from the
  // market profile and installed before any test asks.
  void SetUp() override {
    FeatureServerTest::SetUp();
    HostProfile profile = MarketProfile();
    profile.userId = "10001";
    // Group "G1" carries course "C-77", which is what every request of G1 sends as course_id. A
    // group not listed here, such as "G9", is sent with an empty course.
    profile.userGroups = {{"G1", "C-77"}};
    // "tier.b" held until 2100; "tier.c" ended in 1970; "tier.d" held with no known end.
    profile.rights = {{"tier.b", 4102444800u}, {"tier.c", 1000u}, {"tier.d", std::nullopt}};
    UseProfile(profile);
  }

  // The list file is removed before the base TearDown, so no test finds a file written by another.
  // Removing a file that was never written simply does nothing.
  void TearDown() override {
    std::filesystem::remove(server().folder().Path(kListFile));
    FeatureServerTest::TearDown();
  }

  // The server answers "home" with `body`; the response type `Resp` decides which part of that one
  // answer is parsed.
  template <class Resp>
  Resp AskHome(int32_t type, const void* parameters, const std::string& body) {
    return Ask<Resp>(type, parameters, "tierplan", "home", body);
  }

  // Runs the named list query synchronously. The returned post struct carries `result` and
  // `response`, which the list tests check separately.
  std::shared_ptr<QVPostStruct<QVTierPlanRequest, QVTierPlanList>> ListQuery(const QVTierPlanRequest* request) {
    return Query<QVTierPlanRequest, QVTierPlanList>(kTierPlanListQuery, request);
  }
};

// Each of these is declined: a null parameter block, a group that is empty, and a history whose
// day is the default invalid time or whose group is empty.
TEST_F(TierPlanMgrTest, NothingIsSentWithoutAGroupOrForAHistoryWithoutAValidDay) {
  QVTierPlanHomeRequest no_group;
  QVTierPlanHisInoutRequest no_day{"G1", QVTimeTD()};
  QVTierPlanHisInoutRequest day_without_group{"", QVTimeTD(1700000000)};
  QVTierPlanHolderRequest holder_without_group;
  ExpectDeclined(kTierPlanHome, nullptr);
  ExpectDeclined(kTierPlanHome, &no_group);
  ExpectDeclined(kTierPlanHolder, &holder_without_group);
  ExpectDeclined(kTierPlanRank, nullptr);
  ExpectDeclined(kTierPlanInout, nullptr);
  ExpectDeclined(kTierPlanHisInout, &no_day);
  ExpectDeclined(kTierPlanHisInout, &day_without_group);
  // Checking the server afterwards shows that declining happens before any HTTP request is made.
  EXPECT_TRUE(server().Received("tierplan", "home").empty());
  EXPECT_TRUE(server().Received("tierplan", "inout").empty());
}

// The four views ask the one address with the same course; each response holds only its own part of the answer.
TEST_F(TierPlanMgrTest, TheFourViewsOfOneGroupReadTheirOwnPartOfTheSameAnswer) {
  // All four views use group G1, so their four requests differ only in the view asked.
  QVTierPlanHomeRequest home{"G1"};
  QVTierPlanHolderRequest holder{"G1"};
  QVTierPlanRankRequest rank{"G1"};
  QVTierPlanInoutRequest inout{"G1"};

  auto home_response = AskHome<QVTierPlanHomeResponse>(kTierPlanHome, &home, kHomeAnswer);
  ASSERT_TRUE(home_response.request);
  EXPECT_EQ(home_response.request->groupId, "G1");
  ASSERT_TRUE(home_response.data);
  const QVTierPlanHomeInfo& info = *home_response.data;
  EXPECT_EQ(info.courseName, L"阶梯一号");
  EXPECT_EQ(info.quantDesc, L"desc");
  EXPECT_EQ(info.quantTags, (std::vector<std::wstring>{L"稳健", L"短线"}));
  // Status 0 gives statusOk true. HomeAnswersOfEveryShape covers a missing status and status 2.
  EXPECT_TRUE(info.statusOk);
  EXPECT_EQ(info.disclaimer, L"risk");
  EXPECT_EQ(info.currentReturns, 12.5);
  EXPECT_EQ(info.maxRangeReturns, -3.25);
  ASSERT_EQ(info.displayFields.size(), 2u);
  EXPECT_EQ(info.displayFields[0].name, L"n1");
  EXPECT_EQ(info.displayFields[0].value, L"v1");
  EXPECT_EQ(info.displayFields[0].color, L"#f00");
  EXPECT_EQ(info.displayFields[0].instructions, L"i1");
  EXPECT_EQ(info.displayFields[0].unit, L"%");
  EXPECT_EQ(info.displayFields[1].name, L"n2");
  // A display field with only a name leaves its other strings empty.
  EXPECT_TRUE(info.displayFields[1].unit.empty());

  auto holder_response = AskHome<QVTierPlanHolderResponse>(kTierPlanHolder, &holder, kHomeAnswer);
  ASSERT_TRUE(holder_response.data);
  ASSERT_EQ(holder_response.data->items.size(), 2u);
  const QVTierPlanHoldItem& first = holder_response.data->items[0];
  // Market "SH" maps to 1 and "SZ" to 2, here and for every stock below.
  EXPECT_EQ(first.stock.market, 1);
  EXPECT_EQ(Code(first.stock), "600000");
  // Times arrive in milliseconds: 1700000000000 / 1000 = 1700000000 seconds.
  EXPECT_EQ(first.inTime.toTimeStamp(), 1700000000);
  EXPECT_EQ(first.returns, 1.5);
  EXPECT_EQ(first.lastPx, 10.25);
  const QVTierPlanHoldItem& second = holder_response.data->items[1];
  EXPECT_EQ(second.stock.market, 2);
  EXPECT_EQ(Code(second.stock), "000001");
  // A holding without returns or lastPx reads them as the missing marker rather than 0.
  EXPECT_TRUE(IsMissing(second.returns));
  EXPECT_TRUE(IsMissing(second.lastPx));
  // A missing inTime, unlike a missing number, still gives a valid time at timestamp 0.
  EXPECT_TRUE(second.inTime.isValid());
  EXPECT_EQ(second.inTime.toTimeStamp(), 0);

  auto rank_response = AskHome<QVTierPlanRankResponse>(kTierPlanRank, &rank, kHomeAnswer);
  ASSERT_TRUE(rank_response.data);
  ASSERT_EQ(rank_response.data->items.size(), 1u);
  EXPECT_EQ(Code(rank_response.data->items[0].stock), "600036");
  EXPECT_EQ(rank_response.data->items[0].inTime.toTimeStamp(), 1600000000);
  EXPECT_EQ(rank_response.data->items[0].outTime.toTimeStamp(), 1600086400);
  EXPECT_EQ(rank_response.data->items[0].returns, 33.3);

  auto inout_response = AskHome<QVTierPlanInoutResponse>(kTierPlanInout, &inout, kHomeAnswer);
  ASSERT_TRUE(inout_response.data);
  ASSERT_EQ(inout_response.data->latestStock.size(), 1u);
  // The latest movement's inTime of 1700000001999 ms truncates to 1700000001 s. Its "time" of 5000
  // does not appear in the result.
  const QVTierPlanInoutItem& latest = inout_response.data->latestStock[0];
  EXPECT_EQ(Code(latest.stock), "300750");
  EXPECT_EQ(latest.stock.market, 2);
  EXPECT_EQ(latest.tradeWay, 2);
  // The latest movement's time is its "inTime", not its "time".
  EXPECT_EQ(latest.time.toTimeStamp(), 1700000001);
  EXPECT_EQ(latest.returns, -1.0);
  // Trading days convert the same way, for example 1699977600000 ms to 1699977600 s.
  ASSERT_EQ(inout_response.data->tabTradingDays.size(), 2u);
  EXPECT_EQ(inout_response.data->tabTradingDays[0].toTimeStamp(), 1699977600);
  EXPECT_EQ(inout_response.data->tabTradingDays[1].toTimeStamp(), 1700064000);

  // Four asks give four GETs to "home", each with course_id alone. The host sends the course C-77
  // it found for G1, not the group itself.
  std::vector<ReceivedRequest> received = server().Received("tierplan", "home");
  ASSERT_EQ(received.size(), 4u);
  for (const ReceivedRequest& request : received) {
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.query, (Params{{"course_id", "C-77"}}));
  }
  // Every send of this test uses options 4 and 0 with an empty body; the parameters travel in the
  // query string.
  for (const SentRequest& sent : Sent()) {
    EXPECT_EQ(sent.firstOption, 4);
    EXPECT_EQ(sent.secondOption, 0);
    EXPECT_TRUE(sent.body.empty());
  }
}

// An unknown group is not declined. It is sent with an empty course_id, and because the "{}"
// answer has no "data", the response's data stays null.
TEST_F(TierPlanMgrTest, AGroupTheHostCannotConvertSendsAnEmptyCourse) {
  QVTierPlanHomeRequest unknown{"G9"};
  auto response = AskHome<QVTierPlanHomeResponse>(kTierPlanHome, &unknown, "{}");
  EXPECT_FALSE(response.data);
  std::vector<ReceivedRequest> received = server().Received("tierplan", "home");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].query, (Params{{"course_id", ""}}));
}

TEST_F(TierPlanMgrTest, TheHistorySendsTheCourseAndTheDayInMilliseconds) {
  // The day of 1700006400 seconds goes out as tradingDay "1700006400000", that is, seconds times
  // 1000.
  QVTierPlanHisInoutRequest asked{"G1", QVTimeTD(1700006400)};
  auto response = Ask<QVTierPlanHisInoutResponse>(kTierPlanHisInout, &asked, "tierplan", "inout", R"({"data": {
    "stocks": [{"symbol": "600000", "market": "SH", "tradeWay": 1, "time": 1700006400500, "inTime": 9000,
                "returns": 2.5}, {"symbol": "000002", "market": "SZ", "time": -1500}]}})");
  ASSERT_TRUE(response.request);
  // The response echoes the request, so the day can be read back from it.
  EXPECT_EQ(response.request->tradingDay.toTimeStamp(), 1700006400);
  ASSERT_TRUE(response.data);
  ASSERT_EQ(response.data->items.size(), 2u);
  // Unlike the latest movement of "home", a history item takes its "time": 1700006400500 ms gives
  // 1700006400, and its inTime of 9000 is not used.
  EXPECT_EQ(Code(response.data->items[0].stock), "600000");
  EXPECT_EQ(response.data->items[0].tradeWay, 1);
  // A day's movement takes its "time".
  EXPECT_EQ(response.data->items[0].time.toTimeStamp(), 1700006400);
  EXPECT_EQ(response.data->items[0].returns, 2.5);
  // Milliseconds are divided toward zero.
  EXPECT_EQ(response.data->items[1].time.toTimeStamp(), -1);
  std::vector<ReceivedRequest> received = server().Received("tierplan", "inout");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "GET");
  // The query holds course_id first, then tradingDay.
  EXPECT_EQ(received[0].query, (Params{{"course_id", "C-77"}, {"tradingDay", "1700006400000"}}));
}

// Each case feeds one body to the home view. SCOPED_TRACE tags any failure with the case's name.
TEST_F(TierPlanMgrTest, HomeAnswersOfEveryShape) {
  QVTierPlanHomeRequest asked{"G1"};
  struct Case {
    const char* name;
    const char* body;
    std::function<void(const QVTierPlanHomeResponse&)> check;
  } cases[] = {
      {"no status counts as fine", R"({"data": {"courseName": "x"}})",
       [](const QVTierPlanHomeResponse& r) {
         ASSERT_TRUE(r.data);
         EXPECT_TRUE(r.data->statusOk);
         // Without currentReturns or maxRangeReturns, both read as missing rather than 0.
         EXPECT_TRUE(IsMissing(r.data->currentReturns));
         EXPECT_TRUE(IsMissing(r.data->maxRangeReturns));
       }},
      {"status 2", R"({"data": {"status": 2}})",
       [](const QVTierPlanHomeResponse& r) {
         ASSERT_TRUE(r.data);
         // Status 2 gives statusOk false, whereas an answer with no status counts as fine.
         EXPECT_FALSE(r.data->statusOk);
       }},
      {"display fields without tags", R"({"data": {"displayFields": [{"name": "a"}]}})",
       [](const QVTierPlanHomeResponse& r) {
         ASSERT_TRUE(r.data);
         EXPECT_TRUE(r.data->quantTags.empty());
         ASSERT_EQ(r.data->displayFields.size(), 1u);
         EXPECT_EQ(r.data->displayFields[0].name, L"a");
       }},
      {"an empty tag list", R"({"data": {"quantTags": []}})",
       [](const QVTierPlanHomeResponse& r) {
         ASSERT_TRUE(r.data);
         EXPECT_TRUE(r.data->quantTags.empty());
       }},
      {"a display field that is no object ends the parse after the fields before it",
       R"({"data": {"courseName": "c", "displayFields": [{"name": "a"}, 7, {"name": "b"}]}})",
       [](const QVTierPlanHomeResponse& r) {
         // courseName is still kept. The field list keeps all three slots: the first is read, the
         // number ends the parse, and the third stays default with an empty name.
         ASSERT_TRUE(r.data);
         EXPECT_EQ(r.data->courseName, L"c");
         ASSERT_EQ(r.data->displayFields.size(), 3u);
         EXPECT_EQ(r.data->displayFields[0].name, L"a");
         EXPECT_TRUE(r.data->displayFields[2].name.empty());
       }},
      {"data that is an array", R"({"data": [1]})",
       [](const QVTierPlanHomeResponse& r) {
         // A "data" that is not an object keeps the echoed request but leaves data null. Only text
         // that is not JSON, the last case, drops the request as well.
         EXPECT_TRUE(r.request);
         EXPECT_FALSE(r.data);
       }},
      {"a root that is an array", "[1]",
       [](const QVTierPlanHomeResponse& r) {
         EXPECT_TRUE(r.request);
         EXPECT_FALSE(r.data);
       }},
      {"not JSON", "<html>", [](const QVTierPlanHomeResponse& r) { EXPECT_FALSE(r.request); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.check(AskHome<QVTierPlanHomeResponse>(kTierPlanHome, &asked, c.body));
  }
}

TEST_F(TierPlanMgrTest, HoldingsAndRanksNeedAListWithElements) {
  QVTierPlanHolderRequest holder{"G1"};
  QVTierPlanRankRequest rank{"G1"};
  // Empty lists, missing lists and lists that are objects all leave data null for both views.
  // historyRank is read on its own, so a holdInfo that is an array still gives one rank.
  struct Case {
    const char* name;
    const char* body;
    // Holdings and ranks read, or none when `data` stays null.
    std::optional<size_t> holdings;
    std::optional<size_t> ranks;
  } cases[] = {
      {"empty lists", R"({"data": {"holdInfo": {"list": []}, "historyRank": []}})", std::nullopt, std::nullopt},
      {"no lists", R"({"data": {"holdInfo": {}}})", std::nullopt, std::nullopt},
      {"lists that are objects", R"({"data": {"holdInfo": {"list": {}}, "historyRank": {}}})", std::nullopt,
       std::nullopt},
      {"hold info that is an array", R"({"data": {"holdInfo": [{"list": [{}]}], "historyRank": [{}]}})", std::nullopt,
       1},
      // Elements are sized first and read untested: a number ends the parse, the rest stay default.
      {"an element that is no object",
       R"({"data": {"holdInfo": {"list": [{"symbol": "1"}, 5, {"symbol": "3"}]},
                    "historyRank": [null, {"symbol": "2"}]}})",
       3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto holdings = AskHome<QVTierPlanHolderResponse>(kTierPlanHolder, &holder, c.body);
    EXPECT_TRUE(holdings.request);
    // data is set exactly when the case expects a count.
    ASSERT_EQ(holdings.data != nullptr, c.holdings.has_value());
    if (c.holdings) {
      ASSERT_EQ(holdings.data->items.size(), *c.holdings);
      // Element 0 is read. Element 2 keeps an empty code because the number at element 1 ended the
      // parse.
      EXPECT_EQ(Code(holdings.data->items[0].stock), "1");
      EXPECT_EQ(Code(holdings.data->items[2].stock), "");
    }
    auto ranks = AskHome<QVTierPlanRankResponse>(kTierPlanRank, &rank, c.body);
    EXPECT_TRUE(ranks.request);
    ASSERT_EQ(ranks.data != nullptr, c.ranks.has_value());
    if (c.ranks) {
      EXPECT_EQ(ranks.data->items.size(), *c.ranks);
    }
  }
}

TEST_F(TierPlanMgrTest, MovementsAreReadAsSoonAsTheirObjectsAreThere) {
  QVTierPlanInoutRequest inout{"G1"};
  QVTierPlanHisInoutRequest history{"G1", QVTimeTD(1700006400)};
  // An inOutInfo object is enough to set data: with no latestStock and no tabTradingDay, both
  // lists are simply empty.
  auto no_latest = AskHome<QVTierPlanInoutResponse>(kTierPlanInout, &inout, R"({"data": {"inOutInfo": {}}})");
  ASSERT_TRUE(no_latest.data);
  EXPECT_TRUE(no_latest.data->latestStock.empty());
  EXPECT_TRUE(no_latest.data->tabTradingDays.empty());

  // A latestStock without inTime still gives one item, with a valid time at 0. A null trading day
  // also reads as timestamp 0.
  auto latest_without_time = AskHome<QVTierPlanInoutResponse>(
      kTierPlanInout, &inout, R"({"data": {"inOutInfo": {"latestStock": {"symbol": "1"}, "tabTradingDay": [null]}}})");
  ASSERT_TRUE(latest_without_time.data);
  ASSERT_EQ(latest_without_time.data->latestStock.size(), 1u);
  EXPECT_TRUE(latest_without_time.data->latestStock[0].time.isValid());
  EXPECT_EQ(latest_without_time.data->latestStock[0].time.toTimeStamp(), 0);
  ASSERT_EQ(latest_without_time.data->tabTradingDays.size(), 1u);
  EXPECT_EQ(latest_without_time.data->tabTradingDays[0].toTimeStamp(), 0);

  // An inOutInfo that is an array leaves data null, although the request is echoed.
  auto no_inout = AskHome<QVTierPlanInoutResponse>(kTierPlanInout, &inout, R"({"data": {"inOutInfo": []}})");
  EXPECT_TRUE(no_inout.request);
  EXPECT_FALSE(no_inout.data);

  // A history "data" object without "stocks" gives empty items. A "data" that is a number gives no
  // data at all.
  auto no_stocks = Ask<QVTierPlanHisInoutResponse>(kTierPlanHisInout, &history, "tierplan", "inout", R"({"data": {}})");
  ASSERT_TRUE(no_stocks.data);
  EXPECT_TRUE(no_stocks.data->items.empty());
  auto no_data = Ask<QVTierPlanHisInoutResponse>(kTierPlanHisInout, &history, "tierplan", "inout", R"({"data": 1})");
  EXPECT_TRUE(no_data.request);
  EXPECT_FALSE(no_data.data);
}

// Three products of which the user holds only the second with a known end; the third's right has ended, the
// fourth's has no known end.
constexpr char kProducts[] = R"({"list": [
  {"title": "一号", "desc": "d1", "power": "tier.a", "type": 200},
  {"title": "二号", "desc": "d2", "power": "tier.b"},
  {"title": "三号", "power": "tier.c"},
  {"title": "四号", "power": "tier.d"}
]})";

TEST_F(TierPlanMgrTest, TheListQueryMatchesTheProductsAgainstTheRights) {
  server().folder().Write(kListFile, kProducts);
  // `false` asks for every product; `true` further down asks only for held ones.
  QVTierPlanRequest all{false};
  auto answer = ListQuery(&all);
  EXPECT_TRUE(answer->result);
  ASSERT_TRUE(answer->response);
  const std::vector<QVTierPlanListItem>& items = answer->response->items;
  ASSERT_EQ(items.size(), 4u);
  EXPECT_EQ(items[0].title, L"一号");
  EXPECT_EQ(items[0].desc, L"d1");
  EXPECT_EQ(items[0].power, "tier.a");
  // tier.a is absent from the rights. tier.b is held with end 4102444800. tier.c's end of 1000 has
  // passed, so it is not held. tier.d is held but with no end, so its expiry stays invalid.
  const bool held[] = {false, true, false, true};
  const bool expires[] = {false, true, false, false};
  for (size_t i = 0; i < items.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(items[i].hasPower, held[i]);
    EXPECT_EQ(items[i].expiry.isValid(), expires[i]);
  }
  EXPECT_EQ(items[1].expiry.toTimeStamp(), 4102444800);

  // Held only: a right without a known end does not count.
  QVTierPlanRequest held_only{true};
  // Only tier.b remains: tier.d is held, but its unknown end keeps it out.
  auto held_answer = ListQuery(&held_only);
  EXPECT_TRUE(held_answer->result);
  ASSERT_EQ(held_answer->response->items.size(), 1u);
  EXPECT_EQ(held_answer->response->items[0].power, "tier.b");
  EXPECT_TRUE(held_answer->response->items[0].hasPower);
}

// Every case answers result false, yet a response object is still created.
TEST_F(TierPlanMgrTest, AListFileWithoutProductsAnswersFalseWithAnEmptyList) {
  struct Case {
    const char* name;
    std::optional<std::string> file;
  } cases[] = {
      {"missing", std::nullopt},
      {"not JSON", "{\"list\": ["},
      {"a root that is an array", R"([{"power": "tier.b"}])"},
      {"a list that is no array", R"({"list": {"power": "tier.b"}})"},
      {"an empty list", R"({"list": []})"},
      // The reading fails part-way; the host never sees the error.
      {"an entry that is no object", R"({"list": [{"power": "tier.b"}, "x"]})"},
  };
  QVTierPlanRequest all{false};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case first removes the file left by the case before. The "missing" case then writes
    // nothing.
    std::filesystem::remove(server().folder().Path(kListFile));
    if (c.file) server().folder().Write(kListFile, *c.file);
    auto answer = ListQuery(&all);
    EXPECT_FALSE(answer->result);
    EXPECT_TRUE(answer->response);
  }
}

TEST_F(TierPlanMgrTest, AMessageTheQueryCannotAnswerIsLeftUntouched) {
  server().folder().Write(kListFile, kProducts);
  // A null request gives result false and no response.
  auto without_question = ListQuery(nullptr);
  EXPECT_FALSE(without_question->result);
  EXPECT_FALSE(without_question->response);
  // A post struct of the quant plan types, sent under the tier plan query's id, is refused.
  // SendSyncNotification returns false and the struct stays as it was.
  auto foreign = std::make_shared<QVPostStruct<QVQuantPlanRequest, QVQuantPlanList>>();
  QVQuantPlanRequest question;
  foreign->request = &question;
  EXPECT_FALSE(dataMgr().SendSyncNotification(kTierPlanListQuery, foreign));
  EXPECT_FALSE(foreign->result);
  EXPECT_FALSE(foreign->response);
}

}  // namespace
}  // namespace zel
