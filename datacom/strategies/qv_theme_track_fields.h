// The field tables of the theme-tracking and quad-pool records: how the parsers read them from the answers, and
// how they print and fill by name. Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_request_types.h"
#include "datacom/include/qv_theme_track_records.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

// One row, the day. The POST form of the list sends it in seconds as a string; the GET form is
// read through QVDataComRequest and uses none of this.
constexpr auto RecordFields(Tag<QVThemeTrackListRequest>) {
  using R = QVThemeTrackListRequest;
  return std::to_array<FieldRow<R>>({Field<&R::tradingDay>("tradingDay")});
}

// In both forms stock and limit go out as "market", "symbol" and "limit". tradingDay is added only
// in the POST form.
constexpr auto RecordFields(Tag<QVThemeTrackDetailRequest>) {
  using R = QVThemeTrackDetailRequest;
  return std::to_array<FieldRow<R>>({
      Field<&R::tradingDay>("tradingDay"),
      Field<&R::stock>("stock"),
      Field<&R::limit>("limit"),
  });
}

constexpr auto RecordFields(Tag<QVThemeTrackConstituentRequest>) {
  using R = QVThemeTrackConstituentRequest;
  return std::to_array<FieldRow<R>>({Field<&R::stock>("stock"), Field<&R::tradingDay>("tradingDay")});
}

// stock is read from the answer's "symbol" member. currCountHype and isNew are read through
// Equals<1>, so each takes the outcome of comparing the raw value with 1 rather than the value
// itself.
constexpr auto RecordFields(Tag<QVThemeTrackListItem>) {
  using R = QVThemeTrackListItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::score>("score"),
      Field<&R::level>("level"),
      Field<&R::day29WindLevel>("day29WindLevel"),
      Field<&R::currWindLevel>("currWindLevel"),
      Field<&R::day29CountHype>("day29CountHype"),
      Field<&R::currCountHype>("currCountHype").Read(Equals<1>{}),
      Field<&R::isNew>("isNew").Read(Equals<1>{}),
  });
}

// items is read from "list". Before ReadFields runs, ParseListResObject reads tradingDay as
// seconds and ParseListData reads it as milliseconds.
constexpr auto RecordFields(Tag<QVThemeTrackListInfo>) {
  using R = QVThemeTrackListInfo;
  // The day's unit depends on the answer's form.
  return std::to_array<FieldRow<R>>(
      {Field<&R::items>("items").From("list"), Field<&R::tradingDay>("tradingDay").ByHand()});
}

constexpr auto RecordFields(Tag<QVThemeTrackListResponse>) { return DataFields<QVThemeTrackListResponse>(); }

constexpr auto RecordFields(Tag<QVThemeTrackUpLimitDay>) {
  using R = QVThemeTrackUpLimitDay;
  return std::to_array<FieldRow<R>>({Field<&R::tradingDay>("tradingDay"), Field<&R::countUpLimit>("countUpLimit")});
}

// The same wind and hype members as the list item, without isNew; currCountHype again goes through
// Equals<1>.
constexpr auto RecordFields(Tag<QVThemeTrackDetailInfo>) {
  using R = QVThemeTrackDetailInfo;
  return std::to_array<FieldRow<R>>({
      Field<&R::day29WindLevel>("day29WindLevel"),
      Field<&R::currWindLevel>("currWindLevel"),
      Field<&R::day29CountHype>("day29CountHype"),
      Field<&R::currCountHype>("currCountHype").Read(Equals<1>{}),
      Field<&R::upLimitInfo>("upLimitInfo"),
  });
}

constexpr auto RecordFields(Tag<QVThemeTrackDetailResponse>) {
  return RequestAndDataFields<QVThemeTrackDetailResponse>();
}

// pool has no read rule here. ParseQuadPool fills it by position from "poolList", one stock key
// per element.
constexpr auto RecordFields(Tag<QVQuadPoolPoolResponse>) {
  using R = QVQuadPoolPoolResponse;
  return std::to_array<FieldRow<R>>({Field<&R::pool>("pool").ByHand()});
}

// stock comes from "stockCode". tradeDate is read as text in kDateFormat through TextTime with
// kClearOnMismatch. The other members are read under their own names.
constexpr auto RecordFields(Tag<QVThemeTrackConstituentItem>) {
  using R = QVThemeTrackConstituentItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("stockCode"),
      Field<&R::stockName>("stockName"),
      Field<&R::tradeDate>("tradeDate").Read(TextTime<kDateFormat, TIMETD_TYPE::kClearOnMismatch>{}),
      Field<&R::doublePurple>("doublePurple"),
      Field<&R::continueLimitUpBoardNum>("continueLimitUpBoardNum"),
      Field<&R::leaderStockTagStatus>("leaderStockTagStatus"),
  });
}

// ParseConstituent fills items by position from the payload array, one element per item, each
// through its own table.
constexpr auto RecordFields(Tag<QVThemeTrackConstituentInfo>) {
  using R = QVThemeTrackConstituentInfo;
  // The payload is the list itself.
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand()});
}

constexpr auto RecordFields(Tag<QVThemeTrackConstituentResponse>) {
  return RequestAndDataFields<QVThemeTrackConstituentResponse>();
}

// The list's record is the POST form's; the GET form reads nothing of the host's block.
inline constexpr RequestRecords kThemeTrackRequestRecords[] = {
    RecordsOf<QVThemeTrackListRequest, QVThemeTrackListResponse>(kThemeTrackList),
    RecordsOf<QVThemeTrackDetailRequest, QVThemeTrackDetailResponse>(kThemeTrackDetail),
    RecordsOf<QVDataComRequest, QVQuadPoolPoolResponse>(kThemeTrackQuadPool),
    RecordsOf<QVThemeTrackConstituentRequest, QVThemeTrackConstituentResponse>(kThemeTrackConstituent),
};

}  // namespace zel
