// The field tables of the top-seats records: how the parsers read them from the answers, and how they print and
// fill by name. Constants; any thread.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "datacom/include/qv_request_types.h"
#include "datacom/include/qv_top_seats_records.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"
#include "datacom/kit/shared_text.h"
#include "datacom/strategies/seat_label.h"

namespace zel {

// The daily-list request's fields by name. OnDailyListRequest builds its query itself, sending
// stockCode and market from stock and leaving out empty or unset values.
constexpr auto RecordFields(Tag<QVTopSeatsGetDailyListRequest>) {
  using R = QVTopSeatsGetDailyListRequest;
  return std::to_array<FieldRow<R>>({
      Field<&R::tradeDate>("tradeDate"),
      Field<&R::type>("type"),
      Field<&R::stock>("stock"),
      Field<&R::filterSt>("filterSt"),
      Field<&R::keyword>("keyword"),
  });
}

// No rows: the latest-trade-date request carries no fields, and OnLatestTradeDateRequest sends no
// query parameters.
constexpr auto RecordFields(Tag<QVTopSeatsGetLatestTradeDateRequest>) {
  return std::array<FieldRow<QVTopSeatsGetLatestTradeDateRequest>, 0>{};
}

// Of these three, OnDetailRequest sends only mainId to the interface.
constexpr auto RecordFields(Tag<QVTopSeatsGetDetailRequest>) {
  using R = QVTopSeatsGetDetailRequest;
  return std::to_array<FieldRow<R>>({
      Field<&R::tradeDate>("tradeDate"),
      Field<&R::stock>("stock"),
      Field<&R::mainId>("mainId"),
  });
}

// The same names serve as the query parameters of OnActiveStockListRequest, where code is left out
// when its text is empty.
constexpr auto RecordFields(Tag<QVTopSeatsGetActiveStockListRequest>) {
  using R = QVTopSeatsGetActiveStockListRequest;
  return std::to_array<FieldRow<R>>({
      Field<&R::tradeDate>("tradeDate"),
      Field<&R::limitDay>("limitDay"),
      Field<&R::code>("code"),
  });
}

// The known labels of the comma-separated text, in its order; unknown and empty pieces leave nothing.
inline void ReadSeatLabels(const Json::Value& object, const FieldRow<QVTopSeatsDailyListItem>& row,
                           QVTopSeatsDailyListItem& item) {
  // The member is read as wide text; when SplitByComma fails, nothing is added and labels keeps
  // whatever it already held.
  std::vector<std::wstring> pieces;
  if (!SplitByComma(ReadWString(object, row.member), pieces)) return;
  for (std::wstring& piece : pieces) {
    // Classified before the move, so the piece is intact when compared; for example, the text
    // "巨买,abc" adds one label, "巨买" with kSeatLabelBuy, and drops "abc".
    SeatLabelClass label_class = ClassifySeatLabel(piece);
    if (label_class != kSeatLabelUnknown) item.labels.emplace_back(std::move(piece), label_class);
  }
}

// Rows for one element of the daily list's items array, filled through FillRecordsByPosition in
// ParseDailyList. stock keeps the name "stock" but is taken from the answer's "code", and labels
// goes through ReadSeatLabels instead of a plain read.
constexpr auto RecordFields(Tag<QVTopSeatsDailyListItem>) {
  using R = QVTopSeatsDailyListItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::id>("id"),
      Field<&R::stock>("stock").From("code"),
      Field<&R::name>("name"),
      Field<&R::date>("date").Read(TextTime<kDateFormat, TIMETD_TYPE::kClearOnMismatch>{}),
      Field<&R::buyAmount>("buyAmount"),
      Field<&R::sellAmount>("sellAmount"),
      Field<&R::netBuyAmount>("netBuyAmount"),
      Field<&R::netBuyRatio>("netBuyRatio"),
      Field<&R::jgBuyAmount>("jgBuyAmount"),
      Field<&R::jgSellAmount>("jgSellAmount"),
      Field<&R::jgBuyNum>("jgBuyNum"),
      Field<&R::jgSellNum>("jgSellNum"),
      Field<&R::labels>("labels").Read(&ReadSeatLabels),
      Field<&R::doublePurple>("doublePurple"),
      Field<&R::mainCost>("mainCost"),
      Field<&R::lhbNum>("lhbNum"),
      Field<&R::message>("message"),
  });
}

// ByHand: the items array is not read by this table but by the lambda that ParseDailyList hands to
// ParseAnswer.
constexpr auto RecordFields(Tag<QVTopSeatsGetDailyListInfo>) {
  using R = QVTopSeatsGetDailyListInfo;
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand()});
}

// Request, result fields and data from the shared helper, as for the detail and active-stock
// responses.
constexpr auto RecordFields(Tag<QVTopSeatsGetDailyListResponse>) {
  return RequestResultAndDataFields<QVTopSeatsGetDailyListResponse>();
}

// Listed by hand rather than through RequestResultAndDataFields: the payload under resObject is
// bare date text, which ParseLatestTradeDate reads itself into latestTradeDate.
constexpr auto RecordFields(Tag<QVTopSeatsGetLatestTradeDateResponse>) {
  using R = QVTopSeatsGetLatestTradeDateResponse;
  return std::to_array<FieldRow<R>>({
      Field<&R::request>("request"),
      Field<&R::resCode>("resCode"),
      Field<&R::resMessage>("resMessage"),
      Field<&R::latestTradeDate>("latestTradeDate").ByHand(),
  });
}

// One seat of the detail answer; in ParseDetail, transactionType decides whether it joins buyers
// (1), sellers (2) or neither.
constexpr auto RecordFields(Tag<QVTopSeatsSeat>) {
  using R = QVTopSeatsSeat;
  return std::to_array<FieldRow<R>>({
      Field<&R::transactionType>("transactionType"),
      Field<&R::businessDepartment>("businessDepartment"),
      Field<&R::businessDepartmentCode>("businessDepartmentCode"),
      Field<&R::buyAmount>("buyAmount"),
      Field<&R::sellAmount>("sellAmount"),
      Field<&R::tagList>("tagList").Read(BareList{}),
  });
}

// Both lists are filled by ParseDetail from the one payload array, then sorted there.
constexpr auto RecordFields(Tag<QVTopSeatsGetDetailInfo>) {
  using R = QVTopSeatsGetDetailInfo;
  return std::to_array<FieldRow<R>>({Field<&R::buyers>("buyers").ByHand(), Field<&R::sellers>("sellers").ByHand()});
}

constexpr auto RecordFields(Tag<QVTopSeatsGetDetailResponse>) {
  return RequestResultAndDataFields<QVTopSeatsGetDetailResponse>();
}

// An element of the active-stock items, with stock again taken from the answer's "code".
constexpr auto RecordFields(Tag<QVTopSeatsActiveStockItem>) {
  using R = QVTopSeatsActiveStockItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("code"),
      Field<&R::name>("name"),
      Field<&R::upDown>("upDown"),
      Field<&R::doublePurple>("doublePurple"),
      Field<&R::seatNetBuy>("seatNetBuy"),
      Field<&R::institutionNetBuy>("institutionNetBuy"),
      Field<&R::overbought>("overbought"),
      Field<&R::strongBuy>("strongBuy"),
      Field<&R::weakBuy>("weakBuy"),
      Field<&R::hugeBuy>("hugeBuy"),
      Field<&R::explosiveBuy>("explosiveBuy"),
      Field<&R::consecutiveBuy>("consecutiveBuy"),
      Field<&R::dominantBuy>("dominantBuy"),
      Field<&R::control>("control"),
      Field<&R::hotMoney>("hotMoney"),
      Field<&R::institutionHotMoney>("institutionHotMoney"),
      Field<&R::industry>("industry"),
  });
}

// Filled by the ParseActiveStockList lambda through FillRecordsByPosition.
constexpr auto RecordFields(Tag<QVTopSeatsGetActiveStockListInfo>) {
  using R = QVTopSeatsGetActiveStockListInfo;
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand()});
}

constexpr auto RecordFields(Tag<QVTopSeatsGetActiveStockListResponse>) {
  return RequestResultAndDataFields<QVTopSeatsGetActiveStockListResponse>();
}

// The request types with their records.
inline constexpr RequestRecords kTopSeatsRequestRecords[] = {
    RecordsOf<QVTopSeatsGetDailyListRequest, QVTopSeatsGetDailyListResponse>(kTopSeatsDailyList),
    RecordsOf<QVTopSeatsGetLatestTradeDateRequest, QVTopSeatsGetLatestTradeDateResponse>(kTopSeatsLatestTradeDate),
    RecordsOf<QVTopSeatsGetDetailRequest, QVTopSeatsGetDetailResponse>(kTopSeatsDetail),
    RecordsOf<QVTopSeatsGetActiveStockListRequest, QVTopSeatsGetActiveStockListResponse>(kTopSeatsActiveStockList),
};

}  // namespace zel
