// The field tables of the signal-pool records: how the parsers read them from the answers, and how they print and
// fill by name. Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_request_types.h"
#include "datacom/include/qv_signal_pool_records.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

constexpr auto RecordFields(Tag<QVSignalPoolGetStockPoolRequest>) {
  using R = QVSignalPoolGetStockPoolRequest;
  // The host-side request record. The sent names differ in places: tradeDay goes out as
  // "tradeDayStr", and OnGetStockPoolRequest adds "calculateFlag".
  return std::to_array<FieldRow<R>>({
      Field<&R::identifier>("identifier"),
      Field<&R::tradeDay>("tradeDay"),
      Field<&R::dayPeriod>("dayPeriod"),
      Field<&R::sortColumn>("sortColumn"),
      Field<&R::sortDirection>("sortDirection"),
      Field<&R::searchKeywords>("searchKeywords"),
      Field<&R::stockPoolUseType>("stockPoolUseType"),
      Field<&R::startDate>("startDate"),
      Field<&R::endDate>("endDate"),
      Field<&R::dateLimit>("dateLimit"),
      Field<&R::page>("page"),
      Field<&R::rows>("rows"),
  });
}

constexpr auto RecordFields(Tag<QVSignalPoolGetLatestStockPoolTimeRequest>) {
  using R = QVSignalPoolGetLatestStockPoolTimeRequest;
  // The latest-time request carries only the pool's identifier.
  return std::to_array<FieldRow<R>>({Field<&R::identifier>("identifier")});
}

// The key of an item from its exchangeId and instrumentId, read before it.
inline void ReadSignalPoolStock(const Json::Value&, const FieldRow<QVSignalPoolStockItem>&,
                                QVSignalPoolStockItem& item) {
  // The JSON object and the row go unused; the key is derived from two members that are already
  // read. MarketCode converts exchangeId, and instrumentId is passed as a C string.
  item.stock = QVStockKey(MarketCode(item.exchangeId), item.instrumentId.c_str());
}

constexpr auto RecordFields(Tag<QVSignalPoolStockItem>) {
  using R = QVSignalPoolStockItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::tradeDate>("tradeDate").Read(TextTime<kDateFormat, TIMETD_TYPE::kKeepOnMismatch>{}),
      Field<&R::exchangeId>("exchangeId"),
      Field<&R::instrumentId>("instrumentId"),
      Field<&R::instrumentName>("instrumentName"),
      Field<&R::stock>("stock").Read(&ReadSignalPoolStock),
      Field<&R::sectorMarket>("sectorMarket"),
      Field<&R::secondaryIndustrySectorCode>("secondaryIndustrySectorCode"),
      Field<&R::secondaryIndustrySectorName>("secondaryIndustrySectorName"),
      Field<&R::identifier>("identifier"),
      Field<&R::createTime>("createTime").Read(TextTime<kDateTimeFormat, TIMETD_TYPE::kKeepOnMismatch>{}),
      Field<&R::createTimestamp>("createTimestamp"),
      Field<&R::signal>("signal"),
      Field<&R::trailSignal>("trailSignal"),
      Field<&R::marketIndicatorIdentifier>("marketIndicatorIdentifier"),
      Field<&R::totalIncomeRate>("totalIncomeRate"),
      Field<&R::winRate>("winRate"),
      Field<&R::tradeNum>("tradeNum"),
      Field<&R::tradeDayNum>("tradeDayNum"),
      Field<&R::holdingPeriod>("holdingPeriod"),
      Field<&R::winNum>("winNum"),
      Field<&R::averageIncomeRate>("averageIncomeRate"),
      Field<&R::showOptimize>("showOptimize"),
      Field<&R::limitUpNum>("limitUpNum"),
  });
}

constexpr auto RecordFields(Tag<QVSignalPoolGetStockPoolInfo>) {
  using R = QVSignalPoolGetStockPoolInfo;
  // The paging totals sit beside the items; each item is read through the QVSignalPoolStockItem
  // table.
  return std::to_array<FieldRow<R>>({
      Field<&R::total>("total"),
      Field<&R::totalPage>("totalPage"),
      Field<&R::pageSize>("pageSize"),
      Field<&R::items>("items"),
  });
}

constexpr auto RecordFields(Tag<QVSignalPoolGetStockPoolResponse>) {
  // This table covers the request, the result status and the data. The parser opens the answer
  // with kStatusAndObject.
  return RequestResultAndDataFields<QVSignalPoolGetStockPoolResponse>();
}

constexpr auto RecordFields(Tag<QVSignalPoolGetLatestStockPoolTimeInfo>) {
  using R = QVSignalPoolGetLatestStockPoolTimeInfo;
  // The date comes as the bare text of "resObject", not as a member. ParseGetLatestStockPoolTime
  // therefore sets it itself.
  return std::to_array<FieldRow<R>>({Field<&R::stockPoolTime>("stockPoolTime").ByHand()});
}

constexpr auto RecordFields(Tag<QVSignalPoolGetLatestStockPoolTimeResponse>) {
  // ParseGetLatestStockPoolTime calls ReadFields on the root with this response, so the status
  // fields are read from the root.
  return RequestResultAndDataFields<QVSignalPoolGetLatestStockPoolTimeResponse>();
}

// The request types with their records.
inline constexpr RequestRecords kSignalPoolRequestRecords[] = {
    RecordsOf<QVSignalPoolGetStockPoolRequest, QVSignalPoolGetStockPoolResponse>(kSignalPoolGetStockPool),
    RecordsOf<QVSignalPoolGetLatestStockPoolTimeRequest, QVSignalPoolGetLatestStockPoolTimeResponse>(
        kSignalPoolGetLatestStockPoolTime),
};

}  // namespace zel
