// The field tables of the tiered strategy product records: how the parsers read them from the answers and the local
// list file, and how they print and fill by name; and the records of each request type and of the named query.
// Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_request_types.h"
#include "datacom/include/qv_tier_plan_records.h"
#include "datacom/kit/named_query_records.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

// Each view request carries only the group. CourseOfGroup turns it into "course_id", and an empty
// group sends no request.
constexpr auto RecordFields(Tag<QVTierPlanHomeRequest>) {
  using R = QVTierPlanHomeRequest;
  return std::to_array<FieldRow<R>>({Field<&R::groupId>("groupId")});
}

constexpr auto RecordFields(Tag<QVTierPlanHolderRequest>) {
  using R = QVTierPlanHolderRequest;
  return std::to_array<FieldRow<R>>({Field<&R::groupId>("groupId")});
}

constexpr auto RecordFields(Tag<QVTierPlanRankRequest>) {
  using R = QVTierPlanRankRequest;
  return std::to_array<FieldRow<R>>({Field<&R::groupId>("groupId")});
}

constexpr auto RecordFields(Tag<QVTierPlanInoutRequest>) {
  using R = QVTierPlanInoutRequest;
  return std::to_array<FieldRow<R>>({Field<&R::groupId>("groupId")});
}

// The history adds the day, which is sent in milliseconds after course_id. No request goes out
// unless both are present.
constexpr auto RecordFields(Tag<QVTierPlanHisInoutRequest>) {
  using R = QVTierPlanHisInoutRequest;
  return std::to_array<FieldRow<R>>({Field<&R::groupId>("groupId"), Field<&R::tradingDay>("tradingDay")});
}

constexpr auto RecordFields(Tag<QVTierPlanDisplayField>) {
  using R = QVTierPlanDisplayField;
  return std::to_array<FieldRow<R>>({
      Field<&R::name>("name"),
      Field<&R::value>("value"),
      Field<&R::color>("color"),
      Field<&R::instructions>("instructions"),
      Field<&R::unit>("unit"),
  });
}

// statusOk is read from "status" through Equals<0>, so a status of 0 is what sets it. quantTags is
// read as a BareList.
constexpr auto RecordFields(Tag<QVTierPlanHomeInfo>) {
  using R = QVTierPlanHomeInfo;
  return std::to_array<FieldRow<R>>({
      Field<&R::courseName>("courseName"),
      Field<&R::quantDesc>("quantDesc"),
      Field<&R::quantTags>("quantTags").Read(BareList{}),
      Field<&R::statusOk>("statusOk").From("status").Read(Equals<0>{}),
      Field<&R::disclaimer>("disclaimer"),
      Field<&R::currentReturns>("currentReturns"),
      Field<&R::maxRangeReturns>("maxRangeReturns"),
      // Elements are read untested: one that is neither an object nor null ends the parse there.
      Field<&R::displayFields>("displayFields").Read(EveryElement{}),
  });
}

// ParseHome reads this whole table from the object under "data".
constexpr auto RecordFields(Tag<QVTierPlanHomeResponse>) { return RequestAndDataFields<QVTierPlanHomeResponse>(); }

// ParseHolder fills hold items by position from data.holdInfo.list, with no test of the elements
// first.
constexpr auto RecordFields(Tag<QVTierPlanHoldItem>) {
  using R = QVTierPlanHoldItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::inTime>("inTime"),
      Field<&R::returns>("returns"),
      Field<&R::lastPx>("lastPx"),
  });
}

// items is ByHand: ParseHolder creates this record only when holdInfo.list is a non-empty array.
constexpr auto RecordFields(Tag<QVTierPlanHolderInfo>) {
  using R = QVTierPlanHolderInfo;
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand()});
}

constexpr auto RecordFields(Tag<QVTierPlanHolderResponse>) { return RequestAndDataFields<QVTierPlanHolderResponse>(); }

// ParseRank fills rank items by position from data.historyRank.
constexpr auto RecordFields(Tag<QVTierPlanRankItem>) {
  using R = QVTierPlanRankItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::inTime>("inTime"),
      Field<&R::outTime>("outTime"),
      Field<&R::returns>("returns"),
  });
}

constexpr auto RecordFields(Tag<QVTierPlanRankInfo>) {
  using R = QVTierPlanRankInfo;
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand()});
}

constexpr auto RecordFields(Tag<QVTierPlanRankResponse>) { return RequestAndDataFields<QVTierPlanRankResponse>(); }

// The same table serves the latest stock and each history movement. In both cases time is read
// afterwards in milliseconds.
constexpr auto RecordFields(Tag<QVTierPlanInoutItem>) {
  using R = QVTierPlanInoutItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::tradeWay>("tradeWay"),
      // "inTime" in the latest movement, "time" in a day's movements.
      Field<&R::time>("time").ByHand(),
      Field<&R::returns>("returns"),
  });
}

// tabTradingDays is read from "tabTradingDay". latestStock is ByHand: ParseInout sizes it to one
// element only when "latestStock" is an object, and otherwise leaves it as constructed.
constexpr auto RecordFields(Tag<QVTierPlanInoutInfo>) {
  using R = QVTierPlanInoutInfo;
  return std::to_array<FieldRow<R>>({
      Field<&R::tabTradingDays>("tabTradingDays").From("tabTradingDay").Read(BareList{}),
      Field<&R::latestStock>("latestStock").ByHand(),
  });
}

constexpr auto RecordFields(Tag<QVTierPlanInoutResponse>) { return RequestAndDataFields<QVTierPlanInoutResponse>(); }

// items is filled from the payload's "stocks", with each time read from "time".
constexpr auto RecordFields(Tag<QVTierPlanHisInoutInfo>) {
  using R = QVTierPlanHisInoutInfo;
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand()});
}

constexpr auto RecordFields(Tag<QVTierPlanHisInoutResponse>) {
  return RequestAndDataFields<QVTierPlanHisInoutResponse>();
}

// When heldOnly is set, ParseLocalList drops every entry whose right is not held with a known end.
constexpr auto RecordFields(Tag<QVTierPlanRequest>) {
  using R = QVTierPlanRequest;
  return std::to_array<FieldRow<R>>({Field<&R::heldOnly>("heldOnly")});
}

// expiry and hasPower are not read from the file. ParseLocalList sets them from the product right
// that power names.
constexpr auto RecordFields(Tag<QVTierPlanListItem>) {
  using R = QVTierPlanListItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::title>("title"),
      Field<&R::desc>("desc"),
      Field<&R::power>("power"),
      Field<&R::expiry>("expiry").ByHand(),
      Field<&R::hasPower>("hasPower").ByHand(),
  });
}

constexpr auto RecordFields(Tag<QVTierPlanList>) {
  using R = QVTierPlanList;
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand()});
}

// The request types with their records.
inline constexpr RequestRecords kTierPlanRequestRecords[] = {
    RecordsOf<QVTierPlanHomeRequest, QVTierPlanHomeResponse>(kTierPlanHome),
    RecordsOf<QVTierPlanHolderRequest, QVTierPlanHolderResponse>(kTierPlanHolder),
    RecordsOf<QVTierPlanRankRequest, QVTierPlanRankResponse>(kTierPlanRank),
    RecordsOf<QVTierPlanInoutRequest, QVTierPlanInoutResponse>(kTierPlanInout),
    RecordsOf<QVTierPlanHisInoutRequest, QVTierPlanHisInoutResponse>(kTierPlanHisInout),
};

// The named query with its records.
inline constexpr NamedQueryRecords kTierPlanNamedQueries[] = {
    QueryRecordsOf<QVTierPlanRequest, QVTierPlanList>(kTierPlanListQuery),
};

}  // namespace zel
