// The field tables of the earnings-scan records: how the parsers read them from the answers, and how they print
// and fill by name; and the records of each request type. Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_earn_scan_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

// No rows, so the top request has nothing to print or fill by name.
constexpr auto RecordFields(Tag<QVEarnScanTopRequest>) { return std::array<FieldRow<QVEarnScanTopRequest>, 0>{}; }

constexpr auto RecordFields(Tag<QVEarnScanIndexRequest>) {
  using R = QVEarnScanIndexRequest;
  // Each Field binds one member to the name it is printed and filled under.
  return std::to_array<FieldRow<R>>({Field<&R::timePeriod>("timePeriod")});
}

constexpr auto RecordFields(Tag<QVEarnScanCluePoolRequest>) {
  using R = QVEarnScanCluePoolRequest;
  // pageNo and pageSize go as asked: unlike the stock-pool request, OnCluePoolRequest leaves a
  // zero pageNo unchanged.
  return std::to_array<FieldRow<R>>({Field<&R::pageNo>("pageNo"), Field<&R::pageSize>("pageSize")});
}

constexpr auto RecordFields(Tag<QVEarnScanStockDetailRequest>) {
  using R = QVEarnScanStockDetailRequest;
  // The stock is the only request field; the query also carries a fixed "change" value that has no
  // row here.
  return std::to_array<FieldRow<R>>({Field<&R::stock>("stock")});
}

constexpr auto RecordFields(Tag<QVEarnScanStockPoolRequest>) {
  using R = QVEarnScanStockPoolRequest;
  return std::to_array<FieldRow<R>>({
      Field<&R::poolType>("poolType"),
      Field<&R::sortField>("sortField"),
      Field<&R::sortType>("sortType"),
      Field<&R::isUser>("isUser"),
      Field<&R::pageNo>("pageNo"),
      Field<&R::pageSize>("pageSize"),
  });
}

constexpr auto RecordFields(Tag<QVEarnScanTopItem>) {
  using R = QVEarnScanTopItem;
  // From("symbol") makes the stock read from the answer's "symbol" key while the row keeps the
  // name "stock"; the clue and pool items do the same.
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::tradDay>("tradDay"),
      Field<&R::maxRate>("maxRate"),
      Field<&R::number>("number"),
      Field<&R::cuesTitle>("cuesTitle"),
  });
}

constexpr auto RecordFields(Tag<QVEarnScanTopInfo>) {
  using R = QVEarnScanTopInfo;
  // ByHand rows are left to the parser's own code: ParseTop fills items by position from the array
  // payload.
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand()});
}

// Built with DataFields, unlike every other response here, which uses RequestAndDataFields.
constexpr auto RecordFields(Tag<QVEarnScanTopResponse>) { return DataFields<QVEarnScanTopResponse>(); }

constexpr auto RecordFields(Tag<QVEarnScanCurvePoint>) {
  using R = QVEarnScanCurvePoint;
  return std::to_array<FieldRow<R>>({
      Field<&R::tradingDay>("tradingDay"),
      Field<&R::cumulativeReturns>("cumulativeReturns"),
  });
}

constexpr auto RecordFields(Tag<QVEarnScanIndexInfo>) {
  using R = QVEarnScanIndexInfo;
  return std::to_array<FieldRow<R>>({
      Field<&R::currentEarnings>("currentEarnings"),
      Field<&R::annualizedReturn>("annualizedReturn"),
      Field<&R::maxUp>("maxUp"),
      Field<&R::updateTime>("updateTime"),
      Field<&R::treasure>("treasure"),
      Field<&R::sh300>("sh300"),
  });
}

constexpr auto RecordFields(Tag<QVEarnScanIndexResponse>) { return RequestAndDataFields<QVEarnScanIndexResponse>(); }

constexpr auto RecordFields(Tag<QVEarnScanExcessDetail>) {
  using R = QVEarnScanExcessDetail;
  return std::to_array<FieldRow<R>>({Field<&R::name>("name"), Field<&R::value>("value")});
}

constexpr auto RecordFields(Tag<QVEarnScanClueItem>) {
  using R = QVEarnScanClueItem;
  // type is read twice from the same key: once as is, and once through Equals<1> into typeIsOne,
  // so type 1 gives true and type 2 gives false.
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::feedTime>("feedTime"),
      Field<&R::maxRate>("maxRate"),
      Field<&R::tipsNumber>("tipsNumber"),
      Field<&R::cuesTitle>("cuesTitle"),
      Field<&R::clueType>("clueType"),
      Field<&R::type>("type"),
      Field<&R::typeIsOne>("typeIsOne").From("type").Read(Equals<1>{}),
      Field<&R::excessDetail>("excessDetail"),
  });
}

constexpr auto RecordFields(Tag<QVEarnScanCluePoolInfo>) {
  using R = QVEarnScanCluePoolInfo;
  // total comes from ReadFields on the payload, and ParseCluePool appends cards from each "List"
  // entry's "cardList".
  return std::to_array<FieldRow<R>>({Field<&R::total>("total"), Field<&R::cards>("cards").ByHand()});
}

constexpr auto RecordFields(Tag<QVEarnScanCluePoolResponse>) {
  return RequestAndDataFields<QVEarnScanCluePoolResponse>();
}

constexpr auto RecordFields(Tag<QVEarnScanRecordPoint>) {
  using R = QVEarnScanRecordPoint;
  return std::to_array<FieldRow<R>>({
      Field<&R::tradDay>("tradDay"),
      Field<&R::price>("price"),
      Field<&R::isSelect>("isSelect"),
  });
}

constexpr auto RecordFields(Tag<QVEarnScanStockDetailInfo>) {
  using R = QVEarnScanStockDetailInfo;
  // ParseStockDetail runs these rows on the "card" object, then reads record again from the
  // payload beside it; pool is appended by hand from the payload's "pool".
  return std::to_array<FieldRow<R>>({
      Field<&R::maxRate>("maxRate"),
      Field<&R::buildUpRate>("buildUpRate"),
      Field<&R::tipsNumber>("tipsNumber"),
      Field<&R::record>("record"),
      Field<&R::pool>("pool").ByHand(),
  });
}

constexpr auto RecordFields(Tag<QVEarnScanStockDetailResponse>) {
  return RequestAndDataFields<QVEarnScanStockDetailResponse>();
}

constexpr auto RecordFields(Tag<QVEarnScanCalendarEntry>) {
  using R = QVEarnScanCalendarEntry;
  // index is not read from the answer: ParseStockPool sets it to the position FillByPosition
  // passes, after reading poolName.
  return std::to_array<FieldRow<R>>({Field<&R::index>("index").ByHand(), Field<&R::poolName>("poolName")});
}

constexpr auto RecordFields(Tag<QVEarnScanPoolItem>) {
  using R = QVEarnScanPoolItem;
  // All plain rows, so FillRecordsByPosition in ParseStockPool reads each pool element whole
  // through this table.
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::tipsTime>("tipsTime"),
      Field<&R::maxRate>("maxRate"),
      Field<&R::buildUpRate>("buildUpRate"),
      Field<&R::selectedDay>("selectedDay"),
      Field<&R::selectedPrice>("selectedPrice"),
      Field<&R::tipsNumber>("tipsNumber"),
  });
}

constexpr auto RecordFields(Tag<QVEarnScanStockPoolInfo>) {
  using R = QVEarnScanStockPoolInfo;
  // Only total goes through ReadFields; ParseStockPool fills calendar and pool by position
  // afterwards.
  return std::to_array<FieldRow<R>>({
      Field<&R::calendar>("calendar").ByHand(),
      Field<&R::total>("total"),
      Field<&R::pool>("pool").ByHand(),
  });
}

constexpr auto RecordFields(Tag<QVEarnScanStockPoolResponse>) {
  return RequestAndDataFields<QVEarnScanStockPoolResponse>();
}

// The request types with their records.
inline constexpr RequestRecords kEarnScanRequestRecords[] = {
    RecordsOf<QVEarnScanTopRequest, QVEarnScanTopResponse>(kEarnScanTop),
    RecordsOf<QVEarnScanIndexRequest, QVEarnScanIndexResponse>(kEarnScanIndex),
    RecordsOf<QVEarnScanCluePoolRequest, QVEarnScanCluePoolResponse>(kEarnScanCluePool),
    RecordsOf<QVEarnScanStockDetailRequest, QVEarnScanStockDetailResponse>(kEarnScanStockDetail),
    RecordsOf<QVEarnScanStockPoolRequest, QVEarnScanStockPoolResponse>(kEarnScanStockPool),
};

}  // namespace zel
