// The limit-up watch requests dispatched by the stand-in host, sent over HTTP to a real server on 127.0.0.1 and
// answered to the window through the notification queue and the environment's packages.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "datacom/include/qv_limit_watch_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/records/request_catalogue.h"
#include "datacom/strategies/qv_limit_watch_fields.h"
#include "tests/support/catalogue_request.h"
#include "tests/support/module_server_test.h"
#include "tests/support/response_values.h"

namespace zel {
namespace {

// One trading day in seconds; its millisecond form below is the same instant times 1000, which is
// how days travel in query strings and in answers.
const QVTimeTD kDay(1700000000);
constexpr char kDayMilliseconds[] = "1700000000000";

class LimitWatchMgrTest : public ModuleServerTest {
 protected:
  // Registers the limitwatch module with the seven interfaces, one for each request type sent
  // below.
  LimitWatchMgrTest()
      : ModuleServerTest("limitwatch",
                         {"calendar", "monitor", "mainPlate", "rank", "statGroup", "statList", "compare"}) {}

  // Asks `type` with `parameters` and returns what the server received last.
  ReceivedRequest Send(int32_t type, const void* parameters, const std::string& interface) {
    // Picks the response type to decode for each request type; the decoded answer is dropped,
    // since only what the server received is returned, and every type not named, including
    // kLimitWatchCompare, falls to the comparison response.
    switch (type) {
      case kLimitWatchCalendar:
        Ask<QVLimitBoardCalendarResponse>(type, parameters, interface);
        break;
      case kLimitWatchMonitor:
        Ask<QVLimitBoardMonitorResponse>(type, parameters, interface);
        break;
      case kLimitWatchMainPlate:
        Ask<QVLimitBoardMainPlateResponse>(type, parameters, interface);
        break;
      case kLimitWatchRank:
        Ask<QVLimitBoardRankResponse>(type, parameters, interface);
        break;
      case kLimitWatchStatGroup:
        Ask<QVLimitBoardStatGroupResponse>(type, parameters, interface);
        break;
      case kLimitWatchStatList:
        Ask<QVLimitBoardStatListResponse>(type, parameters, interface);
        break;
      default:
        Ask<QVLimitBoardCompareResponse>(type, parameters, interface);
        break;
    }
    // Read after Ask has returned, so the most recent request on this interface is the one just
    // sent.
    return LastReceived(interface);
  }
};

// The cases show the query rules: an invalid day, board type 0 and a false watch-list flag are
// left out; sort types 2 and 3 and sort fields the interface does not list are left out; page
// number and size are sent even when zero.
TEST_F(LimitWatchMgrTest, EachRequestTypeSendsItsParametersInOrderByGet) {
  // kLimitSortLatestUpTime is not a monitor sort field and sort type 2 is not sent, so neither
  // appears; board type -1 still does.
  const QVLimitBoardMonitorRequest monitor_statistics_field{kDay, -1, kLimitSortLatestUpTime, 2, 3, 40};
  // A default-built day is invalid and board type 0 is skipped, so the query starts at the sort
  // field.
  const QVLimitBoardMonitorRequest monitor_board_days{{}, 0, kLimitSortBoardNumDay10, 1, 1, 20};
  const QVLimitBoardMonitorRequest monitor_first_field{{}, 7, kLimitSortPxChangeRate, 0, 0, 0};
  const QVLimitWatchTradeDayRequest day{kDay};
  // onlyOptional false is omitted from the query; only true is sent, as "1".
  const QVLimitBoardRankRequest rank_all{kDay, false, 2, 50};
  const QVLimitBoardRankRequest rank_watch_list{{}, true, 1, 30};
  // Board 5 is sent as the word "more"; pxChangeRate is not a statistics-list field, so no sort
  // field goes out.
  const QVLimitBoardStatListRequest stat_more{kDay, 5, kLimitSortPxChangeRate, 1, 2, 10};
  // Board 6 is sent as "up".
  const QVLimitBoardStatListRequest stat_up{{}, 6, kLimitSortLatestUpTime, 0, 1, 10};
  // Board 0 is omitted and sort type 3 is not sent, leaving only the field and the page.
  const QVLimitBoardStatListRequest stat_none{{}, 0, kLimitSortT1RedProb, 3, 1, 10};
  // Board 7 is omitted like board 0.
  const QVLimitBoardStatListRequest stat_seven{{}, 7, kLimitSortT3RedProb, 0, 1, 10};
  // Board 4 is sent as its digit, unlike 5 and 6.
  const QVLimitBoardStatListRequest stat_four{{}, 4, kLimitSortNetTurnover, 0, 1, 10};
  const RequestCase cases[] = {
      {"calendar", kLimitWatchCalendar, nullptr, "calendar", {}},
      {"monitor by default",
       kLimitWatchMonitor,
       nullptr,
       "monitor",
       {{"sortType", "0"}, {"pageNum", "0"}, {"pageSize", "0"}}},
      {"monitor with a day, board type -1, a statistics-only field and sort type 2",
       kLimitWatchMonitor,
       &monitor_statistics_field,
       "monitor",
       {{"tradingDay", kDayMilliseconds}, {"boardType", "-1"}, {"pageNum", "3"}, {"pageSize", "40"}}},
      {"monitor field 11",
       kLimitWatchMonitor,
       &monitor_board_days,
       "monitor",
       {{"sortField", "boardNumDay10"}, {"sortType", "1"}, {"pageNum", "1"}, {"pageSize", "20"}}},
      {"monitor field 1",
       kLimitWatchMonitor,
       &monitor_first_field,
       "monitor",
       {{"boardType", "7"}, {"sortField", "pxChangeRate"}, {"sortType", "0"}, {"pageNum", "0"}, {"pageSize", "0"}}},
      {"main plates by default", kLimitWatchMainPlate, nullptr, "mainPlate", {}},
      {"main plates of a day", kLimitWatchMainPlate, &day, "mainPlate", {{"tradingDay", kDayMilliseconds}}},
      {"rank by default", kLimitWatchRank, nullptr, "rank", {{"pageNum", "0"}, {"pageSize", "0"}}},
      {"rank of a day",
       kLimitWatchRank,
       &rank_all,
       "rank",
       {{"tradingDay", kDayMilliseconds}, {"pageNum", "2"}, {"pageSize", "50"}}},
      {"rank of the watch list",
       kLimitWatchRank,
       &rank_watch_list,
       "rank",
       {{"onlyOptional", "1"}, {"pageNum", "1"}, {"pageSize", "30"}}},
      {"statistics groups by default", kLimitWatchStatGroup, nullptr, "statGroup", {}},
      {"statistics groups of a day", kLimitWatchStatGroup, &day, "statGroup", {{"tradingDay", kDayMilliseconds}}},
      {"statistics list by default",
       kLimitWatchStatList,
       nullptr,
       "statList",
       {{"sortType", "0"}, {"pageNum", "0"}, {"pageSize", "0"}}},
      {"statistics list board 5, a monitor-only field",
       kLimitWatchStatList,
       &stat_more,
       "statList",
       {{"tradingDay", kDayMilliseconds},
        {"boardNum", "more"},
        {"sortType", "1"},
        {"pageNum", "2"},
        {"pageSize", "10"}}},
      {"statistics list board 6, field 2",
       kLimitWatchStatList,
       &stat_up,
       "statList",
       {{"boardNum", "up"}, {"sortField", "latestUpTime"}, {"sortType", "0"}, {"pageNum", "1"}, {"pageSize", "10"}}},
      {"statistics list board 0, field 18, sort type 3",
       kLimitWatchStatList,
       &stat_none,
       "statList",
       {{"sortField", "t1RedProb"}, {"pageNum", "1"}, {"pageSize", "10"}}},
      {"statistics list board 7, field 19",
       kLimitWatchStatList,
       &stat_seven,
       "statList",
       {{"sortField", "t3RedProb"}, {"sortType", "0"}, {"pageNum", "1"}, {"pageSize", "10"}}},
      {"statistics list board 4, field 8",
       kLimitWatchStatList,
       &stat_four,
       "statList",
       {{"boardNum", "4"}, {"sortField", "netTurnover"}, {"sortType", "0"}, {"pageNum", "1"}, {"pageSize", "10"}}},
      {"comparison by default", kLimitWatchCompare, nullptr, "compare", {}},
      {"comparison of a day", kLimitWatchCompare, &day, "compare", {{"tradingDay", kDayMilliseconds}}},
  };
  for (const RequestCase& c : cases) {
    SCOPED_TRACE(c.name);
    ReceivedRequest received = Send(c.type, c.parameters, c.interface);
    // The server side: every type goes out as GET with an empty body.
    EXPECT_EQ(received.method, "GET");
    EXPECT_EQ(received.query, c.sent);
    EXPECT_EQ(received.body, "");
    // Guards the back() calls below against an empty record.
    ASSERT_FALSE(Sent().empty());
    // The host side must hold the same method and parameters the server saw, plus options 4 and 0
    // with the flag set.
    EXPECT_EQ(Sent().back().method, HttpMethod::kGet);
    EXPECT_EQ(Sent().back().params, c.sent);
    EXPECT_EQ(Sent().back().firstOption, 4);
    EXPECT_EQ(Sent().back().secondOption, 0);
    EXPECT_TRUE(Sent().back().optionFlag);
  }
}

// Calendar days arrive in milliseconds and are cut toward zero into seconds: 2999 becomes 2 and
// -1500 becomes -1, not -2.
TEST_F(LimitWatchMgrTest, Calendar) {
  const AnswerCase<QVLimitBoardCalendarResponse> cases[] = {
      {"milliseconds truncated toward zero; a non-number element is second 0",
       R"({"data": [1700000000000, 2999, -1500, null, "x"]})",
       [](const QVLimitBoardCalendarResponse& response) {
         ASSERT_TRUE(response.data);
         const auto& days = response.data->days;
         ASSERT_EQ(days.size(), 5u);
         EXPECT_EQ(days[0].toTimeStamp(), 1700000000);
         EXPECT_EQ(days[1].toTimeStamp(), 2);
         EXPECT_EQ(days[2].toTimeStamp(), -1);
         // A null or text element is kept as a valid day at second 0 rather than dropped, so the
         // list keeps all five entries.
         for (size_t i = 3; i < days.size(); ++i) {
           EXPECT_TRUE(days[i].isValid());
           EXPECT_EQ(days[i].toTimeStamp(), 0);
         }
       }},
      {"an empty list", R"({"data": []})",
       [](const QVLimitBoardCalendarResponse& response) { EXPECT_FALSE(response.data); }},
      {"data that is an object", R"({"data": {"a": 1}})",
       [](const QVLimitBoardCalendarResponse& response) { EXPECT_FALSE(response.data); }},
      {"a root that is an array", "[1700000000000]",
       [](const QVLimitBoardCalendarResponse& response) { EXPECT_FALSE(response.data); }},
      {"a body that is not JSON", "<html>",
       [](const QVLimitBoardCalendarResponse& response) { EXPECT_FALSE(response.data); }},
  };
  // The calendar takes no parameter block.
  ExpectAnswers<QVLimitBoardCalendarResponse>(kLimitWatchCalendar, nullptr, "calendar", cases);
}

TEST_F(LimitWatchMgrTest, Monitor) {
  // Board type 2 and page size 20 are expected to come back in the response's copy of the request.
  const QVLimitBoardMonitorRequest asked{kDay, 2, kLimitSortLastPx, 1, 1, 20};
  const AnswerCase<QVLimitBoardMonitorResponse> cases[] = {
      {"full answer; an element that is a number ends the list there",
       R"({"data": {"poolCount": {"upHead": 3, "upPrice": 4, "upSprint": 5, "followUp": 6}, "before940": true,
                    "total": 120,
                    "list": [{"symbol": "600000", "market": "SH", "lastPx": 10.5, "pxChangeRate": 0.1,
                              "min5Chgpct": 0.02, "turnoverRatio": 3.5, "businessBalance": 1.5e8, "volRatio": 1.2,
                              "netTurnover": -2.5e6, "boardNumToday": 2, "boardNumDay5": 3, "boardNumDay10": 4,
                              "boardTimeToday": [1700000001500, -1500]},
                             7,
                             {"symbol": "000001", "market": "SZ", "lastPx": 9}]}})",
       [](const QVLimitBoardMonitorResponse& response) {
         ASSERT_TRUE(response.data);
         const QVLimitBoardMonitorInfo& info = *response.data;
         // reserved has no member in the answer and stays 0.
         EXPECT_EQ(info.reserved, 0u);
         EXPECT_EQ(info.upHead, 3u);
         EXPECT_EQ(info.upPrice, 4u);
         EXPECT_EQ(info.upSprint, 5u);
         EXPECT_EQ(info.followUp, 6u);
         EXPECT_TRUE(info.before940);
         EXPECT_EQ(info.total, 120u);
         ASSERT_EQ(info.list.size(), 3u);
         const QVLimitBoardMonitorItem& first = info.list[0];
         // Market "SH" becomes market number 1 in the stock key.
         EXPECT_EQ(first.stock, QVStockKey(1, "600000"));
         EXPECT_EQ(first.lastPx, 10.5);
         EXPECT_EQ(first.pxChangeRate, 0.1);
         EXPECT_EQ(first.min5Chgpct, 0.02);
         EXPECT_EQ(first.turnoverRatio, 3.5);
         EXPECT_EQ(first.businessBalance, 1.5e8);
         EXPECT_EQ(first.volRatio, 1.2);
         EXPECT_EQ(first.netTurnover, -2.5e6);
         EXPECT_EQ(first.boardNumToday, 2u);
         EXPECT_EQ(first.boardNumDay5, 3u);
         EXPECT_EQ(first.boardNumDay10, 4u);
         ASSERT_EQ(first.boardTimeToday.size(), 2u);
         // Board times are milliseconds cut to seconds: 1700000001500 gives 1700000001 and -1500
         // gives -1.
         EXPECT_EQ(first.boardTimeToday[0].toTimeStamp(), 1700000001);
         EXPECT_EQ(first.boardTimeToday[1].toTimeStamp(), -1);
         // The number element and the full object after it both come out as default items: zero
         // code bytes, market 0, missing doubles, no counts or times, so one element that is no
         // object stops reading the elements after it while the list keeps its length.
         for (size_t i = 1; i < 3; ++i) {
           const QVLimitBoardMonitorItem& item = info.list[i];
           EXPECT_TRUE(CodeBytesAreZero(item.stock));
           EXPECT_EQ(item.stock.market, 0);
           EXPECT_TRUE(IsMissing(item.lastPx));
           EXPECT_TRUE(IsMissing(item.netTurnover));
           EXPECT_EQ(item.boardNumToday, 0u);
           EXPECT_TRUE(item.boardTimeToday.empty());
         }
       }},
      {"no pool counts; a null element gives a default item",
       R"({"data": {"list": [null, {"symbol": "000001", "market": "SZ", "boardTimeToday": []}]}})",
       [](const QVLimitBoardMonitorResponse& response) {
         ASSERT_TRUE(response.data);
         const QVLimitBoardMonitorInfo& info = *response.data;
         // With no poolCount member all four pool counts stay zero.
         EXPECT_EQ(info.upHead + info.upPrice + info.upSprint + info.followUp, 0u);
         EXPECT_FALSE(info.before940);
         EXPECT_EQ(info.total, 0u);
         ASSERT_EQ(info.list.size(), 2u);
         // A null element becomes a default item but, unlike a number, does not stop the next
         // element from being read.
         EXPECT_TRUE(CodeBytesAreZero(info.list[0].stock));
         EXPECT_TRUE(IsMissing(info.list[0].lastPx));
         EXPECT_EQ(info.list[1].stock, QVStockKey(2, "000001"));
         // An absent price is missing rather than zero.
         EXPECT_TRUE(IsMissing(info.list[1].lastPx));
         EXPECT_TRUE(info.list[1].boardTimeToday.empty());
       }},
      {"pool counts that are no object", R"({"data": {"poolCount": [1, 2], "total": 5, "list": {}}})",
       [](const QVLimitBoardMonitorResponse& response) {
         // A poolCount that is an array is ignored while total is still read, and a list that is
         // an object gives no items.
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->upHead, 0u);
         EXPECT_EQ(response.data->total, 5u);
         EXPECT_TRUE(response.data->list.empty());
       }},
      {"data that is no object", R"({"data": [1]})",
       [](const QVLimitBoardMonitorResponse& response) { EXPECT_FALSE(response.data); }},
      {"a root that is an array", "[]",
       [](const QVLimitBoardMonitorResponse& response) { EXPECT_FALSE(response.data); }},
  };
  // The trailing check looks only at the request copied into the response, which does not depend
  // on the answer body.
  ExpectAnswers<QVLimitBoardMonitorResponse>(kLimitWatchMonitor, &asked, "monitor", cases,
                                             [](const QVLimitBoardMonitorResponse& response) {
                                               ASSERT_TRUE(response.request);
                                               EXPECT_EQ(response.request->tradingDay.toTimeStamp(), 1700000000);
                                               EXPECT_EQ(response.request->boardType, 2);
                                               EXPECT_EQ(response.request->pageSize, 20u);
                                             });
}

TEST_F(LimitWatchMgrTest, MainPlates) {
  const QVLimitWatchTradeDayRequest asked{kDay};
  const AnswerCase<QVLimitBoardMainPlateResponse> cases[] = {
      {"full answer; a text element ends the cards there",
       R"({"data": {"gnUpCount": 30, "gnDownCount": 12, "gnFlatCount": 3,
                    "plateCard": [{"symbol": "BK0001", "market": "SH", "upCount": 9}, "x", {"upCount": 2}]}})",
       [](const QVLimitBoardMainPlateResponse& response) {
         // A text element ends reading: the card after it, which names upCount 2, still reads 0
         // with a zero code.
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->gnUpCount, 30u);
         EXPECT_EQ(response.data->gnDownCount, 12u);
         EXPECT_EQ(response.data->gnFlatCount, 3u);
         const auto& cards = response.data->plateCard;
         ASSERT_EQ(cards.size(), 3u);
         EXPECT_EQ(cards[0].stock, QVStockKey(1, "BK0001"));
         EXPECT_EQ(cards[0].upCount, 9u);
         EXPECT_EQ(cards[1].upCount, 0u);
         EXPECT_EQ(cards[2].upCount, 0u);
         EXPECT_TRUE(CodeBytesAreZero(cards[2].stock));
       }},
      {"no cards", R"({"data": {"plateCard": []}})",
       [](const QVLimitBoardMainPlateResponse& response) {
         ASSERT_TRUE(response.data);
         // Counts absent from the answer stay zero while an empty card list still gives data.
         EXPECT_EQ(response.data->gnUpCount, 0u);
         EXPECT_TRUE(response.data->plateCard.empty());
       }},
      {"a root that is an array", R"([{"data": {}}])",
       [](const QVLimitBoardMainPlateResponse& response) { EXPECT_FALSE(response.data); }},
  };
  // The response carries the day of the request block.
  ExpectAnswers<QVLimitBoardMainPlateResponse>(
      kLimitWatchMainPlate, &asked, "mainPlate", cases,
      [](const QVLimitBoardMainPlateResponse& response) { EXPECT_EQ(response.tradingDay.toTimeStamp(), 1700000000); });
}

// Without a parameter block the response day is invalid, yet an empty data object still gives
// data.
TEST_F(LimitWatchMgrTest, MainPlatesWithoutADayCarryNone) {
  auto response = Ask<QVLimitBoardMainPlateResponse>(kLimitWatchMainPlate, nullptr, "mainPlate", R"({"data": {}})");
  EXPECT_FALSE(response.tradingDay.isValid());
  EXPECT_TRUE(response.data);
}

TEST_F(LimitWatchMgrTest, Rank) {
  const QVLimitBoardRankRequest asked{kDay, true, 1, 10};
  // The answered colours map 1 to 1, -1 to 2, and 0 or any other value to 0; the reason arrives as
  // UTF-8 and is held as a wide string.
  const AnswerCase<QVLimitBoardRankResponse> cases[] = {
      {"colours 1, -1, 0 and 3; a missing time is second 0",
       R"({"data": {"total": 4, "list": [
             {"symbol": "600000", "market": "SH", "time": 1700000000999, "reason": "机器人", "todayNo": 3,
              "color": 1},
             {"symbol": "000001", "market": "SZ", "color": -1},
             {"color": 0},
             {"color": 3}]}})",
       [](const QVLimitBoardRankResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->total, 4u);
         const auto& list = response.data->list;
         ASSERT_EQ(list.size(), 4u);
         EXPECT_EQ(list[0].stock, QVStockKey(1, "600000"));
         // 1700000000999 milliseconds is cut to 1700000000 seconds.
         EXPECT_EQ(list[0].time.toTimeStamp(), 1700000000);
         EXPECT_EQ(list[0].reason, L"机器人");
         EXPECT_EQ(list[0].todayNo, 3);
         EXPECT_EQ(list[0].color, 1);
         EXPECT_EQ(list[1].color, 2);
         // An element read as an object without a time gets a valid time at second 0.
         EXPECT_TRUE(list[1].time.isValid());
         EXPECT_EQ(list[1].time.toTimeStamp(), 0);
         EXPECT_EQ(list[2].color, 0);
         EXPECT_EQ(list[3].color, 0);
       }},
      {"an array element ends the list there",
       R"({"data": {"list": [{"todayNo": 1, "color": -1}, [1], {"todayNo": 2}]}})",
       [](const QVLimitBoardRankResponse& response) {
         ASSERT_TRUE(response.data);
         const auto& list = response.data->list;
         ASSERT_EQ(list.size(), 3u);
         EXPECT_EQ(list[0].todayNo, 1);
         EXPECT_EQ(list[0].color, 2);
         EXPECT_EQ(list[2].todayNo, 0);
         EXPECT_FALSE(list[2].time.isValid());
       }},
      {"data that is no object", R"({"data": "x"})",
       [](const QVLimitBoardRankResponse& response) { EXPECT_FALSE(response.data); }},
  };
  // The watch-list flag must survive in the response's copy of the request.
  ExpectAnswers<QVLimitBoardRankResponse>(kLimitWatchRank, &asked, "rank", cases,
                                          [](const QVLimitBoardRankResponse& response) {
                                            ASSERT_TRUE(response.request);
                                            EXPECT_TRUE(response.request->onlyOptional);
                                          });
}

// Boards 1 to 4 and boardMore fill board slots 1 to 5; board1 may be a bare number giving only
// stockNum, while the other boards must be objects.
TEST_F(LimitWatchMgrTest, StatisticsGroups) {
  const QVLimitWatchTradeDayRequest asked{kDay};
  const AnswerCase<QVLimitBoardStatGroupResponse> cases[] = {
      {"board 1 a number, the others objects",
       R"({"data": {"countUpLimit": 60, "board1": 12, "board2": {"stockNum": 5, "upPromotion": 0.4},
                    "board3": {"stockNum": 2}, "board4": {"upPromotion": 0.25},
                    "boardMore": {"stockNum": 1, "upPromotion": 1}}})",
       [](const QVLimitBoardStatGroupResponse& response) {
         ASSERT_TRUE(response.data);
         const auto& boards = response.data->boards;
         EXPECT_EQ(response.data->countUpLimit, 60u);
         EXPECT_EQ(boards[1].stockNum, 12u);
         // A board given as a number has no promotion rate, so it stays missing.
         EXPECT_TRUE(IsMissing(boards[1].upPromotion));
         EXPECT_EQ(boards[2].stockNum, 5u);
         EXPECT_EQ(boards[2].upPromotion, 0.4);
         EXPECT_EQ(boards[3].stockNum, 2u);
         EXPECT_TRUE(IsMissing(boards[3].upPromotion));
         EXPECT_EQ(boards[4].stockNum, 0u);
         EXPECT_EQ(boards[4].upPromotion, 0.25);
         EXPECT_EQ(boards[5].stockNum, 1u);
         EXPECT_EQ(boards[5].upPromotion, 1.0);
       }},
      {"board 3 a number, board 2 missing, board 1 an object",
       R"({"data": {"board1": {"stockNum": 4}, "board3": 7, "board4": [1]}})",
       [](const QVLimitBoardStatGroupResponse& response) {
         ASSERT_TRUE(response.data);
         // Board1 as an object and board3 as a number are both ignored, so each accepted shape
         // holds for its own boards only, and every slot stays empty.
         for (size_t i = 1; i < 5; ++i) {
           EXPECT_EQ(response.data->boards[i].stockNum, 0u) << i;
           EXPECT_TRUE(IsMissing(response.data->boards[i].upPromotion)) << i;
         }
       }},
      {"a root that is an array", R"([{"data": {"board1": 1}}])",
       [](const QVLimitBoardStatGroupResponse& response) { EXPECT_FALSE(response.data); }},
  };
  ExpectAnswers<QVLimitBoardStatGroupResponse>(kLimitWatchStatGroup, &asked, "statGroup", cases,
                                               [](const QVLimitBoardStatGroupResponse& response) {
                                                 EXPECT_EQ(response.tradingDay.toTimeStamp(), 1700000000);
                                                 if (!response.data) return;
                                                 // Slots 0 and 6 are never filled by any answer and
                                                 // stay empty whenever data exists.
                                                 for (size_t i : {0u, 6u}) {
                                                   EXPECT_EQ(response.data->boards[i].stockNum, 0u) << i;
                                                   EXPECT_TRUE(IsMissing(response.data->boards[i].upPromotion)) << i;
                                                 }
                                               });
}

TEST_F(LimitWatchMgrTest, StatisticsList) {
  const QVLimitBoardStatListRequest asked{kDay, 2, kLimitSortFirstUpTime, 0, 1, 10};
  // Board 2 must come back in the response's copy of the request.
  const AnswerCase<QVLimitBoardStatListResponse> cases[] = {
      {"full item; a boolean element ends the list; missing times are second 0",
       R"({"data": {"total": 31, "stockList": [
             {"symbol": "600000", "market": "SH", "firstUpTime": 1700000001000, "limitAmount": 1.5e7,
              "upLimitStrength": 80, "netTurnover": 2.5, "latestUpTime": 1700000002000, "limitAmountMax": 3e7,
              "dragonNetIn": -4.5, "turnoverRatio": 6.25, "circulationValue": 7e9, "countContLimit": 2,
              "t1RedProb": 0.6, "t3RedProb": 0.7, "isDragon": true, "upLimitType": "一字板", "upReason": "算力",
              "reason": "订单", "aiInterpUpdate": 1700000003000},
             {"symbol": "000001", "market": "SZ"},
             true,
             {"symbol": "000002", "market": "SZ"}]}})",
       [](const QVLimitBoardStatListResponse& response) {
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->total, 31u);
         const auto& list = response.data->stockList;
         ASSERT_EQ(list.size(), 4u);
         const QVLimitBoardStatListItem& first = list[0];
         EXPECT_EQ(first.stock, QVStockKey(1, "600000"));
         // Each time member is milliseconds cut to seconds.
         EXPECT_EQ(first.firstUpTime.toTimeStamp(), 1700000001);
         EXPECT_EQ(first.limitAmount, 1.5e7);
         EXPECT_EQ(first.upLimitStrength, 80);
         EXPECT_EQ(first.netTurnover, 2.5);
         EXPECT_EQ(first.latestUpTime.toTimeStamp(), 1700000002);
         EXPECT_EQ(first.limitAmountMax, 3e7);
         EXPECT_EQ(first.dragonNetIn, -4.5);
         EXPECT_EQ(first.turnoverRatio, 6.25);
         EXPECT_EQ(first.circulationValue, 7e9);
         EXPECT_EQ(first.countContLimit, 2);
         EXPECT_EQ(first.t1RedProb, 0.6);
         EXPECT_EQ(first.t3RedProb, 0.7);
         EXPECT_TRUE(first.isDragon);
         EXPECT_EQ(first.upLimitType, L"一字板");
         EXPECT_EQ(first.upReason, L"算力");
         EXPECT_EQ(first.reason, L"订单");
         EXPECT_EQ(first.aiInterpUpdate.toTimeStamp(), 1700000003);
         const QVLimitBoardStatListItem& second = list[1];
         EXPECT_EQ(second.stock, QVStockKey(2, "000001"));
         // An element read as an object gets valid times at second 0 where the answer names none,
         // while absent doubles stay missing and isDragon false.
         for (const QVTimeTD* time : {&second.firstUpTime, &second.latestUpTime, &second.aiInterpUpdate}) {
           EXPECT_TRUE(time->isValid());
           EXPECT_EQ(time->toTimeStamp(), 0);
         }
         EXPECT_TRUE(IsMissing(second.limitAmount));
         EXPECT_TRUE(IsMissing(second.t3RedProb));
         EXPECT_FALSE(second.isDragon);
         // The boolean element and the object after it are not read: zero code, invalid times and
         // missing doubles.
         for (size_t i = 2; i < 4; ++i) {
           EXPECT_TRUE(CodeBytesAreZero(list[i].stock));
           EXPECT_FALSE(list[i].firstUpTime.isValid());
           EXPECT_TRUE(IsMissing(list[i].limitAmount));
         }
       }},
      {"no list", R"({"data": {"total": 2, "stockList": {}}})",
       [](const QVLimitBoardStatListResponse& response) {
         // A stockList that is an object gives no items while total is still read.
         ASSERT_TRUE(response.data);
         EXPECT_EQ(response.data->total, 2u);
         EXPECT_TRUE(response.data->stockList.empty());
       }},
      {"a root that is a number", "5",
       [](const QVLimitBoardStatListResponse& response) { EXPECT_FALSE(response.data); }},
  };
  // The trailing check confirms board 2 in the request copy for each answer.
  ExpectAnswers<QVLimitBoardStatListResponse>(kLimitWatchStatList, &asked, "statList", cases,
                                              [](const QVLimitBoardStatListResponse& response) {
                                                ASSERT_TRUE(response.request);
                                                EXPECT_EQ(response.request->boardNum, 2);
                                              });
}

TEST_F(LimitWatchMgrTest, Comparison) {
  const QVLimitWatchTradeDayRequest asked{kDay};
  const AnswerCase<QVLimitBoardCompareResponse> cases[] = {
      {"every member",
       R"({"data": {"todayUpLimit": 50, "todayContUp": 12, "todayBoardMax": 7, "todayDrawDownNum": 9,
                    "todayDrawDownRate": 0.15, "yestUpLimit": 44, "todayUpRate": 0.8, "yestUpRate": 0.75,
                    "todayDownLimit": 3, "yestDownLimit": 5, "preUpLimitTodayRate": 0.031,
                    "preContTodayRate": 0.045, "preBreakTodayRate": -0.012, "nextDayProfit": -1}})",
       [](const QVLimitBoardCompareResponse& response) {
         ASSERT_TRUE(response.data);
         const QVLimitBoardCompareInfo& info = *response.data;
         EXPECT_EQ(info.todayUpLimit, 50);
         EXPECT_EQ(info.todayContUp, 12);
         EXPECT_EQ(info.todayBoardMax, 7);
         EXPECT_EQ(info.todayDrawDownNum, 9);
         EXPECT_EQ(info.todayDrawDownRate, 0.15);
         EXPECT_EQ(info.yestUpLimit, 44);
         EXPECT_EQ(info.todayUpRate, 0.8);
         EXPECT_EQ(info.yestUpRate, 0.75);
         EXPECT_EQ(info.todayDownLimit, 3);
         EXPECT_EQ(info.yestDownLimit, 5);
         EXPECT_EQ(info.preUpLimitTodayRate, 0.031);
         EXPECT_EQ(info.preContTodayRate, 0.045);
         EXPECT_EQ(info.preBreakTodayRate, -0.012);
         EXPECT_EQ(info.nextDayProfit, -1);
       }},
      {"no next-day profit, a null rate", R"({"data": {"todayUpRate": null, "todayUpLimit": 2}})",
       [](const QVLimitBoardCompareResponse& response) {
         ASSERT_TRUE(response.data);
         // An absent nextDayProfit is 0, while absent or null rates are missing, so integers and
         // doubles default differently.
         EXPECT_EQ(response.data->nextDayProfit, 0);
         EXPECT_TRUE(IsMissing(response.data->todayUpRate));
         EXPECT_TRUE(IsMissing(response.data->preBreakTodayRate));
         EXPECT_EQ(response.data->todayUpLimit, 2);
       }},
      {"a root that is an array", "[]",
       [](const QVLimitBoardCompareResponse& response) { EXPECT_FALSE(response.data); }},
  };
  // The response carries the day of the request block.
  ExpectAnswers<QVLimitBoardCompareResponse>(
      kLimitWatchCompare, &asked, "compare", cases,
      [](const QVLimitBoardCompareResponse& response) { EXPECT_EQ(response.tradingDay.toTimeStamp(), 1700000000); });
}

// RequestFromJson takes a day as an object with seconds, as a plain number of seconds, or as an
// object marked invalid, which then leaves tradingDay out of the query.
TEST_F(LimitWatchMgrTest, RequestsFillFromJsonAndResponsesPrintByFieldName) {
  struct Case {
    int32_t type;
    const char* fields;
    const char* interface;
    Params sent;
  } cases[] = {
      {kLimitWatchCalendar, "{}", "calendar", {}},
      {kLimitWatchMonitor,
       R"({"tradingDay": {"seconds": 1700000000}, "boardType": 3, "sortField": 9, "sortType": 1, "pageNum": 2,
           "pageSize": 30})",
       "monitor",
       {{"tradingDay", kDayMilliseconds},
        {"boardType", "3"},
        {"sortField", "boardNumToday"},
        {"sortType", "1"},
        {"pageNum", "2"},
        {"pageSize", "30"}}},
      {kLimitWatchMainPlate, R"({"tradingDay": 1700000000})", "mainPlate", {{"tradingDay", kDayMilliseconds}}},
      {kLimitWatchRank,
       R"({"onlyOptional": true, "pageSize": 5})",
       "rank",
       {{"onlyOptional", "1"}, {"pageNum", "0"}, {"pageSize", "5"}}},
      {kLimitWatchStatGroup, R"({"tradingDay": {"valid": false}})", "statGroup", {}},
      {kLimitWatchStatList,
       R"({"boardNum": 6, "sortField": 17})",
       "statList",
       {{"boardNum", "up"}, {"sortField", "circulationValue"}, {"sortType", "0"}, {"pageNum", "0"}, {"pageSize", "0"}}},
      {kLimitWatchCompare, R"({"tradingDay": 1700000000})", "compare", {{"tradingDay", kDayMilliseconds}}},
  };
  for (const Case& c : cases) {
    // Traced by the numeric request type, which names each case.
    SCOPED_TRACE(c.type);
    std::shared_ptr<void> block = RequestFromJson(c.type, c.fields);
    ASSERT_TRUE(block);
    EXPECT_EQ(Send(c.type, block.get(), c.interface).query, c.sent);
  }

  const QVLimitWatchTradeDayRequest asked{kDay};
  auto response = Ask<QVLimitBoardStatGroupResponse>(
      kLimitWatchStatGroup, &asked, "statGroup",
      R"({"data": {"countUpLimit": 9, "board1": 12, "board2": {"stockNum": 5, "upPromotion": 0.5}}})");
  Json::Value printed = ToJson(response);
  // The day prints as an object holding its seconds.
  EXPECT_EQ(printed["tradingDay"]["seconds"].asInt64(), 1700000000);
  EXPECT_EQ(printed["data"]["countUpLimit"].asUInt(), 9u);
  const Json::Value& boards = printed["data"]["boards"];
  // The boards print as all seven slots, the never-filled ones included.
  ASSERT_EQ(boards.size(), 7u);
  EXPECT_EQ(boards[1]["stockNum"].asUInt(), 12u);
  EXPECT_TRUE(boards[1]["upPromotion"].isNull()) << "a missing double prints as null";
  EXPECT_EQ(boards[2]["upPromotion"].asDouble(), 0.5);
  QVLimitBoardStatGroupResponse copy;
  std::string error;
  // FillRecord reads the printed JSON back, and printing the copy must reproduce it exactly.
  ASSERT_TRUE(FillRecord(printed, copy, error)) << error;
  EXPECT_EQ(ToJson(copy), printed);
  // With one board slot fewer the fill must fail, since the slots are a fixed seven.
  printed["data"]["boards"].resize(6);
  EXPECT_FALSE(FillRecord(printed, copy, error)) << "the boards are exactly seven";
}

}  // namespace
}  // namespace zel
