// The field tables of the core-company pool records: how the parsers read them from the answers, and how they
// print and fill by name; the sort-field, select-type and quant-tag tables; and the records of each request type.
// Constants; any thread.
#pragma once

#include <array>
#include <cstdint>

#include "datacom/include/qv_core_pool_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"
#include "datacom/kit/request_values.h"
#include "datacom/pools/qv_earn_scan_fields.h"

namespace zel {

// The stock list sorts by the first seven fields, the change history by the last four.
inline constexpr CodeText kCorePoolStockListSortFields[] = {
    {1, "pxChangeRate"}, {2, "buyPrice"},         {3, "returns"},     {4, "buyTime"},
    {5, "selectType"},   {6, "consecutiveCount"}, {7, "selectCount"},
};
// Codes go on from 8 where the stock list's end at 7, so no code stands for a field in both
// tables.
inline constexpr CodeText kCorePoolChangeHistorySortFields[] = {
    {8, "selectedType"},
    {9, "lastPx"},
    {10, "time"},
    {11, "reportDate"},
};

// Each select type's text is its code in digits: code 2 pairs with "2".
inline constexpr CodeText kCorePoolSelectTypes[] = {{1, "1"}, {2, "2"}, {3, "3"}};

// Seven tags with codes 1 to 7; the stock tag's code row below reads through this table.
inline constexpr CodeText kCorePoolQuantTags[] = {
    {1, "quant_vigor"},      {2, "quant_skyrise"},  {3, "quant_inroad"},   {4, "quant_topup"},
    {5, "quant_reportscan"}, {6, "quant_goldseed"}, {7, "quant_floordig"},
};

// A change-history entry's "selectedType": the stock left the pool.
inline constexpr CodeText kCorePoolSelectedTypes[] = {{1, "sell"}};

// The valuation band's period: only the periods the pool offers pass, any other reads as 0.
inline void ReadKnownPeriod(const Json::Value& object, const FieldRow<QVCorePoolEstimationChannelInfo>& row,
                            QVCorePoolEstimationChannelInfo& record) {
  // Checked as read, so that a number past 32 bits never wraps into one of them.
  uint64_t period = ReadUInt64(object, row.member);
  // So 3 is kept, while 2 and 4294967299 (3 plus 2 to the 32nd) both give 0.
  record.period = period == 1 || period == 3 || period == 5 ? static_cast<int32_t>(period) : 0;
}

// The income-statistics request has the one row, timePeriod.
constexpr auto RecordFields(Tag<QVCorePoolIncomeStatRequest>) {
  using R = QVCorePoolIncomeStatRequest;
  return std::to_array<FieldRow<R>>({Field<&R::timePeriod>("timePeriod")});
}

// Two rows, reserved before onlyOptional, in the order the table lists them.
constexpr auto RecordFields(Tag<QVCorePoolStockAllRequest>) {
  using R = QVCorePoolStockAllRequest;
  return std::to_array<FieldRow<R>>({Field<&R::reserved>("reserved"), Field<&R::onlyOptional>("onlyOptional")});
}

// Nine plain rows: none has its own reader, a From name or a ByHand mark.
constexpr auto RecordFields(Tag<QVCorePoolStockListRequest>) {
  using R = QVCorePoolStockListRequest;
  return std::to_array<FieldRow<R>>({
      Field<&R::sortField>("sortField"),
      Field<&R::sortType>("sortType"),
      Field<&R::pageNo>("pageNo"),
      Field<&R::pageSize>("pageSize"),
      Field<&R::onlyOptional>("onlyOptional"),
      Field<&R::selectTypes>("selectTypes"),
      Field<&R::disableReview>("disableReview"),
      Field<&R::filterLogic>("filterLogic"),
      Field<&R::filterTags>("filterTags"),
  });
}

// The detail and review requests both carry only the stock, under "stock" with no From.
constexpr auto RecordFields(Tag<QVCorePoolStockDetailRequest>) {
  using R = QVCorePoolStockDetailRequest;
  return std::to_array<FieldRow<R>>({Field<&R::stock>("stock")});
}

constexpr auto RecordFields(Tag<QVCorePoolReviewRequest>) {
  using R = QVCorePoolReviewRequest;
  return std::to_array<FieldRow<R>>({Field<&R::stock>("stock")});
}

// The stock-list request's first five rows in the same order, without select types, review or
// filters.
constexpr auto RecordFields(Tag<QVCorePoolStockChangeHistoryRequest>) {
  using R = QVCorePoolStockChangeHistoryRequest;
  return std::to_array<FieldRow<R>>({
      Field<&R::sortField>("sortField"),
      Field<&R::sortType>("sortType"),
      Field<&R::pageNo>("pageNo"),
      Field<&R::pageSize>("pageSize"),
      Field<&R::onlyOptional>("onlyOptional"),
  });
}

// The request's period is a plain row; only the answer's period goes through ReadKnownPeriod.
constexpr auto RecordFields(Tag<QVCorePoolEstimationChannelRequest>) {
  using R = QVCorePoolEstimationChannelRequest;
  return std::to_array<FieldRow<R>>({Field<&R::stock>("stock"), Field<&R::period>("period")});
}

// Ten rows; the stock row also names "symbol" through From, as does each answer record here that
// has a stock row.
constexpr auto RecordFields(Tag<QVCorePoolTopItem>) {
  using R = QVCorePoolTopItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::buyPrice>("buyPrice"),
      Field<&R::buyTime>("buyTime"),
      Field<&R::selectType>("selectType"),
      Field<&R::selectTypeLabel>("selectTypeLabel"),
      Field<&R::maxPrice>("maxPrice"),
      Field<&R::maxPct>("maxPct"),
      Field<&R::consecutiveCount>("consecutiveCount"),
      Field<&R::selectCount>("selectCount"),
      Field<&R::totalCount>("totalCount"),
  });
}

// The top info's one row is its list.
constexpr auto RecordFields(Tag<QVCorePoolTopInfo>) {
  using R = QVCorePoolTopInfo;
  return std::to_array<FieldRow<R>>({Field<&R::list>("list")});
}

// The one response here built from DataFields alone; its request record below is the shared
// QVDataComRequest.
constexpr auto RecordFields(Tag<QVCorePoolTopResponse>) { return DataFields<QVCorePoolTopResponse>(); }

// The curves are the earnings-scan curves, read by the same rule.
constexpr auto RecordFields(Tag<QVCorePoolIncomeStatInfo>) {
  using R = QVCorePoolIncomeStatInfo;
  return std::to_array<FieldRow<R>>({
      Field<&R::updateTime>("updateTime"),
      Field<&R::currentEarnings>("currentEarnings"),
      Field<&R::annualizedReturn>("annualizedReturn"),
      Field<&R::maxUp>("maxUp"),
      Field<&R::overCumulativeReturns>("overCumulativeReturns"),
      Field<&R::corecompany>("corecompany"),
      Field<&R::sh300>("sh300"),
  });
}

// Built by RequestAndDataFields, like the stock-all, stock-list, review, change-history and
// estimation responses.
constexpr auto RecordFields(Tag<QVCorePoolIncomeStatResponse>) {
  return RequestAndDataFields<QVCorePoolIncomeStatResponse>();
}

// The buy times of the pool (QVCorePoolStockAllInfo) print as the map they are.
constexpr auto RecordFields(Tag<QVCorePoolStockAllResponse>) {
  return RequestAndDataFields<QVCorePoolStockAllResponse>();
}

// The code row reads through CodeOfText over kCorePoolQuantTags, the table that pairs
// "quant_inroad" with 3.
constexpr auto RecordFields(Tag<QVCorePoolStockTag>) {
  using R = QVCorePoolStockTag;
  return std::to_array<FieldRow<R>>({
      Field<&R::name>("name"),
      Field<&R::code>("code").Read(CodeOfText<kCorePoolQuantTags>{}),
  });
}

// Seventeen rows, the most of any record here; none is ByHand and none has its own reader.
constexpr auto RecordFields(Tag<QVCorePoolStockListItem>) {
  using R = QVCorePoolStockListItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::name>("name"),
      Field<&R::lastPx>("lastPx"),
      Field<&R::pxChangeRate>("pxChangeRate"),
      Field<&R::buyTime>("buyTime"),
      Field<&R::buyPrice>("buyPrice"),
      Field<&R::returns>("returns"),
      Field<&R::maxPrice>("maxPrice"),
      Field<&R::maxPct>("maxPct"),
      Field<&R::selectType>("selectType"),
      Field<&R::selectTypeLabel>("selectTypeLabel"),
      Field<&R::selectCount>("selectCount"),
      Field<&R::consecutiveCount>("consecutiveCount"),
      Field<&R::totalCount>("totalCount"),
      Field<&R::review>("review"),
      Field<&R::reviewUpdateTime>("reviewUpdateTime"),
      Field<&R::tags>("tags"),
  });
}

// The same total-and-list pair as the change-history info.
constexpr auto RecordFields(Tag<QVCorePoolStockListInfo>) {
  using R = QVCorePoolStockListInfo;
  return std::to_array<FieldRow<R>>({Field<&R::total>("total"), Field<&R::list>("list")});
}

constexpr auto RecordFields(Tag<QVCorePoolStockListResponse>) {
  return RequestAndDataFields<QVCorePoolStockListResponse>();
}

// Three plain rows, none with a reader of its own.
constexpr auto RecordFields(Tag<QVCorePoolSelectRecord>) {
  using R = QVCorePoolSelectRecord;
  return std::to_array<FieldRow<R>>({
      Field<&R::feedTimestamp>("feedTimestamp"),
      Field<&R::price>("price"),
      Field<&R::isSelected>("isSelected"),
  });
}

// The return's count is the stock's own, which the parser takes from beside the returns.
constexpr auto RecordFields(Tag<QVCorePoolSelectReturn>) {
  using R = QVCorePoolSelectReturn;
  // Only consecutiveCount is ByHand; the four other rows read from each return as usual.
  return std::to_array<FieldRow<R>>({
      Field<&R::buyTime>("buyTime"),
      Field<&R::sellTime>("sellTime"),
      Field<&R::consecutiveCount>("consecutiveCount").ByHand(),
      Field<&R::returns>("returns"),
      Field<&R::winBenchmark>("winBenchmark"),
  });
}

// The code and message lie beside "data", the select return in the first of its list: the parser reads them.
constexpr auto RecordFields(Tag<QVCorePoolStockDetailInfo>) {
  using R = QVCorePoolStockDetailInfo;
  // Fifteen rows, of which the last three are ByHand; the twelve before them are plain.
  return std::to_array<FieldRow<R>>({
      Field<&R::buyTime>("buyTime"),
      Field<&R::buyPrice>("buyPrice"),
      Field<&R::returns>("returns"),
      Field<&R::selectType>("selectType"),
      Field<&R::selectTypeLabel>("selectTypeLabel"),
      Field<&R::consecutiveCount>("consecutiveCount"),
      Field<&R::selectCount>("selectCount"),
      Field<&R::totalCount>("totalCount"),
      Field<&R::review>("review"),
      Field<&R::reviewUpdateTime>("reviewUpdateTime"),
      Field<&R::financialReportTime>("financialReportTime"),
      Field<&R::selectRecords>("selectRecords"),
      Field<&R::selectReturn>("selectReturn").ByHand(),
      Field<&R::code>("code").ByHand(),
      Field<&R::message>("message").ByHand(),
  });
}

// Written out instead of RequestAndDataFields so that success, between request and data, can be
// marked ByHand.
constexpr auto RecordFields(Tag<QVCorePoolStockDetailResponse>) {
  using R = QVCorePoolStockDetailResponse;
  return std::to_array<FieldRow<R>>({
      Field<&R::request>("request"),
      Field<&R::success>("success").ByHand(),
      Field<&R::data>("data"),
  });
}

// Two plain rows, review and reviewUpdateTime.
constexpr auto RecordFields(Tag<QVCorePoolReviewInfo>) {
  using R = QVCorePoolReviewInfo;
  return std::to_array<FieldRow<R>>({Field<&R::review>("review"), Field<&R::reviewUpdateTime>("reviewUpdateTime")});
}

constexpr auto RecordFields(Tag<QVCorePoolReviewResponse>) { return RequestAndDataFields<QVCorePoolReviewResponse>(); }

// selectedType reads through kCorePoolSelectedTypes, whose one entry pairs "sell" with 1, so any
// other text is not in that table.
constexpr auto RecordFields(Tag<QVCorePoolStockChangeItem>) {
  using R = QVCorePoolStockChangeItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::name>("name"),
      Field<&R::lastPx>("lastPx"),
      Field<&R::selectedType>("selectedType").Read(CodeOfText<kCorePoolSelectedTypes>{}),
      Field<&R::time>("time"),
      Field<&R::reportDate>("reportDate"),
  });
}

constexpr auto RecordFields(Tag<QVCorePoolStockChangeHistoryInfo>) {
  using R = QVCorePoolStockChangeHistoryInfo;
  return std::to_array<FieldRow<R>>({Field<&R::total>("total"), Field<&R::list>("list")});
}

constexpr auto RecordFields(Tag<QVCorePoolStockChangeHistoryResponse>) {
  return RequestAndDataFields<QVCorePoolStockChangeHistoryResponse>();
}

// Missing prices of the band read as 0, not NaN.
constexpr auto RecordFields(Tag<QVCorePoolValuationPoint>) {
  using R = QVCorePoolValuationPoint;
  // day stays plain; each of the four prices takes Default<0>.
  return std::to_array<FieldRow<R>>({
      Field<&R::day>("day"),
      Field<&R::price>("price").Read(Default<0>{}),
      Field<&R::pePrice25>("pePrice25").Read(Default<0>{}),
      Field<&R::pePrice50>("pePrice50").Read(Default<0>{}),
      Field<&R::pePrice75>("pePrice75").Read(Default<0>{}),
  });
}

constexpr auto RecordFields(Tag<QVCorePoolEstimationChannelInfo>) {
  using R = QVCorePoolEstimationChannelInfo;
  // priceMin and priceMax take the same Default<0> as the band's points, pePrice does not, and
  // period goes through ReadKnownPeriod.
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::period>("period").Read(&ReadKnownPeriod),
      Field<&R::isEmpty>("isEmpty"),
      Field<&R::priceMin>("priceMin").Read(Default<0>{}),
      Field<&R::priceMax>("priceMax").Read(Default<0>{}),
      Field<&R::pePrice>("pePrice"),
  });
}

constexpr auto RecordFields(Tag<QVCorePoolEstimationChannelResponse>) {
  return RequestAndDataFields<QVCorePoolEstimationChannelResponse>();
}

// The request types with their records.
inline constexpr RequestRecords kCorePoolRequestRecords[] = {
    RecordsOf<QVDataComRequest, QVCorePoolTopResponse>(kCorePoolTop),
    RecordsOf<QVCorePoolIncomeStatRequest, QVCorePoolIncomeStatResponse>(kCorePoolIncomeStat),
    RecordsOf<QVCorePoolStockAllRequest, QVCorePoolStockAllResponse>(kCorePoolStockAll),
    RecordsOf<QVCorePoolStockListRequest, QVCorePoolStockListResponse>(kCorePoolStockList),
    RecordsOf<QVCorePoolStockDetailRequest, QVCorePoolStockDetailResponse>(kCorePoolStockDetail),
    RecordsOf<QVCorePoolReviewRequest, QVCorePoolReviewResponse>(kCorePoolReview),
    RecordsOf<QVCorePoolStockChangeHistoryRequest, QVCorePoolStockChangeHistoryResponse>(kCorePoolStockChangeHistory),
    RecordsOf<QVCorePoolEstimationChannelRequest, QVCorePoolEstimationChannelResponse>(kCorePoolEstimationChannel),
};

}  // namespace zel
