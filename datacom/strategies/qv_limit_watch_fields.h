// The field tables of the limit-up watch records: how the parsers read them from the answers, and how they print
// and fill by name. Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_limit_watch_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

// The rank's colour: 1 for the server's 1, 2 for its -1; anything else leaves it 0.
inline void ReadRankColour(const Json::Value& object, const FieldRow<QVLimitBoardRankItem>& row,
                           QVLimitBoardRankItem& record) {
  // The value is read under this row's member name, "color". For 0 or any other value,
  // record.color is not written and keeps whatever it held before.
  int32_t colour = ReadInt(object, row.member);
  if (colour == 1) record.color = 1;
  if (colour == -1) record.color = 2;
}

// A count of the monitor's stock pools, from the payload's object "poolCount"; 0 when that is no object.
struct PoolCount {
  // Pointer names the member to fill, and RecordOf<Pointer> is the record that owns it, so one
  // reader serves every pool-count field. The count is read from "poolCount" under the row's own
  // name; for example, the upHead row reads payload.poolCount.upHead.
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    const Json::Value& pool_count = Member(object, "poolCount");
    // A missing or non-object "poolCount" leaves the member untouched rather than zeroing it.
    if (pool_count.isObject()) record.*Pointer = ReadUInt(pool_count, row.member);
  }
};

// Each row's text is both the JSON key and the name used to print and fill the member.
constexpr auto RecordFields(Tag<QVLimitBoardMonitorRequest>) {
  using R = QVLimitBoardMonitorRequest;
  return std::to_array<FieldRow<R>>({
      Field<&R::tradingDay>("tradingDay"),
      Field<&R::boardType>("boardType"),
      Field<&R::sortField>("sortField"),
      Field<&R::sortType>("sortType"),
      Field<&R::pageNum>("pageNum"),
      Field<&R::pageSize>("pageSize"),
  });
}

// Carries only a trading day. The main-plate, stat-group and compare requests all share this
// record, as kLimitWatchRequestRecords shows.
constexpr auto RecordFields(Tag<QVLimitWatchTradeDayRequest>) {
  using R = QVLimitWatchTradeDayRequest;
  return std::to_array<FieldRow<R>>({Field<&R::tradingDay>("tradingDay")});
}

// onlyOptional is a flag here; the handler sends it as "1" or leaves it out.
constexpr auto RecordFields(Tag<QVLimitBoardRankRequest>) {
  using R = QVLimitBoardRankRequest;
  return std::to_array<FieldRow<R>>({
      Field<&R::tradingDay>("tradingDay"),
      Field<&R::onlyOptional>("onlyOptional"),
      Field<&R::pageNum>("pageNum"),
      Field<&R::pageSize>("pageSize"),
  });
}

// boardNum is a code that the handler translates through its board-number table before sending.
constexpr auto RecordFields(Tag<QVLimitBoardStatListRequest>) {
  using R = QVLimitBoardStatListRequest;
  return std::to_array<FieldRow<R>>({
      Field<&R::tradingDay>("tradingDay"),
      Field<&R::boardNum>("boardNum"),
      Field<&R::sortField>("sortField"),
      Field<&R::sortType>("sortType"),
      Field<&R::pageNum>("pageNum"),
      Field<&R::pageSize>("pageSize"),
  });
}

// The days are filled by hand in ParseCalendar, from a payload that is a bare array of millisecond
// times.
constexpr auto RecordFields(Tag<QVLimitBoardCalendarInfo>) {
  using R = QVLimitBoardCalendarInfo;
  return std::to_array<FieldRow<R>>({Field<&R::days>("days").ByHand()});
}

constexpr auto RecordFields(Tag<QVLimitBoardCalendarResponse>) { return DataFields<QVLimitBoardCalendarResponse>(); }

// The stock comes from the answer's "symbol" key. boardTimeToday is read as a bare list, and every
// other key matches its member's name.
constexpr auto RecordFields(Tag<QVLimitBoardMonitorItem>) {
  using R = QVLimitBoardMonitorItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::lastPx>("lastPx"),
      Field<&R::pxChangeRate>("pxChangeRate"),
      Field<&R::min5Chgpct>("min5Chgpct"),
      Field<&R::turnoverRatio>("turnoverRatio"),
      Field<&R::businessBalance>("businessBalance"),
      Field<&R::volRatio>("volRatio"),
      Field<&R::netTurnover>("netTurnover"),
      Field<&R::boardNumToday>("boardNumToday"),
      Field<&R::boardNumDay5>("boardNumDay5"),
      Field<&R::boardNumDay10>("boardNumDay10"),
      Field<&R::boardTimeToday>("boardTimeToday").Read(BareList{}),
  });
}

// The four pool counts sit under the payload's "poolCount" object, while before940, total and list
// are read from the payload itself.
constexpr auto RecordFields(Tag<QVLimitBoardMonitorInfo>) {
  using R = QVLimitBoardMonitorInfo;
  return std::to_array<FieldRow<R>>({
      // No answer fills it.
      Field<&R::reserved>("reserved").ByHand(),
      Field<&R::upHead>("upHead").Read(PoolCount{}),
      Field<&R::upPrice>("upPrice").Read(PoolCount{}),
      Field<&R::upSprint>("upSprint").Read(PoolCount{}),
      Field<&R::followUp>("followUp").Read(PoolCount{}),
      Field<&R::before940>("before940"),
      Field<&R::total>("total"),
      // Last: an element that is neither an object nor null ends the parse there.
      Field<&R::list>("list").Read(EveryElement{}),
  });
}

constexpr auto RecordFields(Tag<QVLimitBoardMonitorResponse>) {
  return RequestAndDataFields<QVLimitBoardMonitorResponse>();
}

// A plate is identified by its "symbol", like a stock.
constexpr auto RecordFields(Tag<QVLimitBoardPlateItem>) {
  using R = QVLimitBoardPlateItem;
  return std::to_array<FieldRow<R>>({Field<&R::stock>("stock").From("symbol"), Field<&R::upCount>("upCount")});
}

// The three gn counts are plain numbers, and plateCard reads every element of its array.
constexpr auto RecordFields(Tag<QVLimitBoardMainPlateInfo>) {
  using R = QVLimitBoardMainPlateInfo;
  return std::to_array<FieldRow<R>>({
      Field<&R::gnUpCount>("gnUpCount"),
      Field<&R::gnDownCount>("gnDownCount"),
      Field<&R::gnFlatCount>("gnFlatCount"),
      Field<&R::plateCard>("plateCard").Read(EveryElement{}),
  });
}

constexpr auto RecordFields(Tag<QVLimitBoardMainPlateResponse>) {
  using R = QVLimitBoardMainPlateResponse;
  // The answer carries no trading day. ParseMainPlate copies it from the request by hand, and the
  // data is read from the answer.
  return std::to_array<FieldRow<R>>({Field<&R::tradingDay>("tradingDay").ByHand(), Field<&R::data>("data")});
}

// The color field goes through ReadRankColour, which turns the server's 1 and -1 into 1 and 2.
constexpr auto RecordFields(Tag<QVLimitBoardRankItem>) {
  using R = QVLimitBoardRankItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::time>("time"),
      Field<&R::reason>("reason"),
      Field<&R::todayNo>("todayNo"),
      Field<&R::color>("color").Read(&ReadRankColour),
  });
}

constexpr auto RecordFields(Tag<QVLimitBoardRankInfo>) {
  using R = QVLimitBoardRankInfo;
  // total is the server's count, and list holds one item per array element.
  return std::to_array<FieldRow<R>>({Field<&R::total>("total"), Field<&R::list>("list").Read(EveryElement{})});
}

constexpr auto RecordFields(Tag<QVLimitBoardRankResponse>) { return RequestAndDataFields<QVLimitBoardRankResponse>(); }

// Counts for one board. QVLimitBoardStatGroupInfo holds one such entry per board number, filled by
// ParseBoardStat.
constexpr auto RecordFields(Tag<QVLimitBoardStatEntry>) {
  using R = QVLimitBoardStatEntry;
  return std::to_array<FieldRow<R>>({Field<&R::stockNum>("stockNum"), Field<&R::upPromotion>("upPromotion")});
}

constexpr auto RecordFields(Tag<QVLimitBoardStatGroupInfo>) {
  using R = QVLimitBoardStatGroupInfo;
  // The table reads only countUpLimit. ParseStatGroup then fills boards[1] to boards[5], and board
  // 1 gets only its stockNum, from a bare number.
  return std::to_array<FieldRow<R>>({
      Field<&R::countUpLimit>("countUpLimit"),
      // By board number, from "board1" to "board4" and "boardMore".
      Field<&R::boards>("boards").ByHand(),
  });
}

constexpr auto RecordFields(Tag<QVLimitBoardStatGroupResponse>) {
  using R = QVLimitBoardStatGroupResponse;
  // As with the main plate, tradingDay is copied from the request by hand, because the answer
  // carries none.
  return std::to_array<FieldRow<R>>({Field<&R::tradingDay>("tradingDay").ByHand(), Field<&R::data>("data")});
}

constexpr auto RecordFields(Tag<QVLimitBoardStatListItem>) {
  using R = QVLimitBoardStatListItem;
  // The stock comes from "symbol", and every other key matches its member's name.
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::firstUpTime>("firstUpTime"),
      Field<&R::limitAmount>("limitAmount"),
      Field<&R::upLimitStrength>("upLimitStrength"),
      Field<&R::netTurnover>("netTurnover"),
      Field<&R::latestUpTime>("latestUpTime"),
      Field<&R::limitAmountMax>("limitAmountMax"),
      Field<&R::dragonNetIn>("dragonNetIn"),
      Field<&R::turnoverRatio>("turnoverRatio"),
      Field<&R::circulationValue>("circulationValue"),
      Field<&R::countContLimit>("countContLimit"),
      Field<&R::t1RedProb>("t1RedProb"),
      Field<&R::t3RedProb>("t3RedProb"),
      Field<&R::isDragon>("isDragon"),
      Field<&R::upLimitType>("upLimitType"),
      Field<&R::upReason>("upReason"),
      Field<&R::reason>("reason"),
      Field<&R::aiInterpUpdate>("aiInterpUpdate"),
  });
}

constexpr auto RecordFields(Tag<QVLimitBoardStatListInfo>) {
  using R = QVLimitBoardStatListInfo;
  // stockList holds one item per element of the answer's array.
  return std::to_array<FieldRow<R>>(
      {Field<&R::total>("total"), Field<&R::stockList>("stockList").Read(EveryElement{})});
}

constexpr auto RecordFields(Tag<QVLimitBoardStatListResponse>) {
  return RequestAndDataFields<QVLimitBoardStatListResponse>();
}

constexpr auto RecordFields(Tag<QVLimitBoardCompareInfo>) {
  using R = QVLimitBoardCompareInfo;
  // Every key matches its member's name, and no field needs a custom reader.
  return std::to_array<FieldRow<R>>({
      Field<&R::todayUpLimit>("todayUpLimit"),
      Field<&R::todayContUp>("todayContUp"),
      Field<&R::todayBoardMax>("todayBoardMax"),
      Field<&R::todayDrawDownNum>("todayDrawDownNum"),
      Field<&R::todayDrawDownRate>("todayDrawDownRate"),
      Field<&R::yestUpLimit>("yestUpLimit"),
      Field<&R::todayUpRate>("todayUpRate"),
      Field<&R::yestUpRate>("yestUpRate"),
      Field<&R::todayDownLimit>("todayDownLimit"),
      Field<&R::yestDownLimit>("yestDownLimit"),
      Field<&R::preUpLimitTodayRate>("preUpLimitTodayRate"),
      Field<&R::preContTodayRate>("preContTodayRate"),
      Field<&R::preBreakTodayRate>("preBreakTodayRate"),
      Field<&R::nextDayProfit>("nextDayProfit"),
  });
}

constexpr auto RecordFields(Tag<QVLimitBoardCompareResponse>) {
  using R = QVLimitBoardCompareResponse;
  // tradingDay comes from the request, copied by ParseCompare, not from the answer.
  return std::to_array<FieldRow<R>>({Field<&R::tradingDay>("tradingDay").ByHand(), Field<&R::data>("data")});
}

// The calendar takes no parameters, so its request record is the plain QVDataComRequest. Three
// requests share QVLimitWatchTradeDayRequest. The entries follow the order of the handlers in
// QVLimitWatchMgr::Init.
inline constexpr RequestRecords kLimitWatchRequestRecords[] = {
    RecordsOf<QVDataComRequest, QVLimitBoardCalendarResponse>(kLimitWatchCalendar),
    RecordsOf<QVLimitBoardMonitorRequest, QVLimitBoardMonitorResponse>(kLimitWatchMonitor),
    RecordsOf<QVLimitWatchTradeDayRequest, QVLimitBoardMainPlateResponse>(kLimitWatchMainPlate),
    RecordsOf<QVLimitBoardRankRequest, QVLimitBoardRankResponse>(kLimitWatchRank),
    RecordsOf<QVLimitWatchTradeDayRequest, QVLimitBoardStatGroupResponse>(kLimitWatchStatGroup),
    RecordsOf<QVLimitBoardStatListRequest, QVLimitBoardStatListResponse>(kLimitWatchStatList),
    RecordsOf<QVLimitWatchTradeDayRequest, QVLimitBoardCompareResponse>(kLimitWatchCompare),
};

}  // namespace zel
