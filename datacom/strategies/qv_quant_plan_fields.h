// The field tables of the quant strategy product records: how the parsers read them from the local list file and
// the answers, and how they print and fill by name; and the records of each request type. Constants; any thread.
#pragma once

#include <algorithm>
#include <array>
#include <cwchar>
#include <iterator>
#include <string>
#include <utility>

#include "datacom/include/qv_quant_plan_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/named_query_records.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

namespace quant_plan_fields {

// The local file's "type", stored as it is.
inline void ReadLocalType(const Json::Value& object, const FieldRow<QVQuantPlanBrief>& row, QVQuantPlanBrief& product) {
  // The row's member name, "type" through From, is the key read; the unsigned value is cast to
  // int32_t, so with C++20's modular conversion 4294967295 becomes -1, while anything up to
  // 2147483647 is kept as it is.
  product.strategyType = static_cast<int32_t>(ReadUInt(object, row.member));
}

// A wide text in a fixed buffer, cut to the characters that fit before its terminator.
struct FixedText {
  // Pointer is a member pointer to a fixed wide-character array, and the record type is taken from
  // it, so one FixedText{} serves every such buffer, as chainCode, chainName and reason of a
  // holding show.
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    auto& buffer = record.*Pointer;
    std::wstring text = ReadWString(object, row.member);
    // One slot is kept for the terminator: with a buffer of 8 slots, a text of 10 characters
    // copies 7 and puts the terminator at index 7, while an empty text puts it at index 0.
    size_t length = std::min(text.size(), std::size(buffer) - 1);
    // wmemcpy copies no terminator, so the next line must follow it; the slots after the
    // terminator keep whatever they held.
    std::wmemcpy(buffer, text.data(), length);
    buffer[length] = L'\0';
  }
};

// Pairs of "key" and "value"; a later pair of the same key wins. Elements are read untested.
inline void ReadCustom(const Json::Value& object, const FieldRow<QVQuantPlanBrief>& row, QVQuantPlanBrief& product) {
  // A missing or non-array member leaves custom as it was, with any pairs it already held.
  const Json::Value& pairs = Member(object, row.member);
  if (!pairs.isArray()) return;
  for (Json::ArrayIndex i = 0; i < pairs.size(); ++i) {
    // The value is read before the key; operator[] inserts the key or overwrites it, so with two
    // pairs of key "a" the second value stays.
    std::wstring value = ReadWString(pairs[i], "value");
    product.custom[ReadWString(pairs[i], "key")] = std::move(value);
  }
}

// Whether an array of numbers holds `code`; elements that are no numbers count as 0.
inline bool ArrayHolds(const Json::Value& array, uint32_t code) {
  // Missing, null, object and text members all answer false.
  if (!array.isArray()) return false;
  for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
    // Code 0 would therefore match any element that is not a number; the callers ask only for 1
    // and 2.
    if (BareUInt(array[i]) == code) return true;
  }
  return false;
}

// "chose" counts when it is a number other than 0 (NaN too); missing or null does not.
inline void ReadChose(const Json::Value& object, const FieldRow<QVQuantPlanDisplayField>& row,
                      QVQuantPlanDisplayField& field) {
  // The default of 0.0 makes a missing member false; because NaN compares unequal to 0.0, NaN
  // gives true.
  double chose = ReadDouble(object, row.member, 0.0);
  field.chose = chose != 0.0;
}

}  // namespace quant_plan_fields

// Each RecordFields overload, found through Tag, lists a record's rows: the member, the name it
// prints and fills under, an optional From key read from the JSON instead, and a reader. ByHand
// rows are left for the parsers to set after ReadFields. Here heldOnly decides whether
// ParseLocalList keeps unheld products.
constexpr auto RecordFields(Tag<QVQuantPlanRequest>) {
  using R = QVQuantPlanRequest;
  return std::to_array<FieldRow<R>>({Field<&R::heldOnly>("heldOnly")});
}

constexpr auto RecordFields(Tag<QVQuantPlanRequestDetail>) {
  using R = QVQuantPlanRequestDetail;
  // ParseLocalDetail compares power with each local element's "power" text and takes the first
  // match.
  return std::to_array<FieldRow<R>>({Field<&R::power>("power")});
}

// Read as a product of the local list file; the server's products are read by hand.
constexpr auto RecordFields(Tag<QVQuantPlanBrief>) {
  using R = QVQuantPlanBrief;
  using namespace quant_plan_fields;
  // strategyType is read from "type" through ReadLocalType. fromServer is set only by
  // ParseStrategyList, and hasPower and expiry only by ParseLocalItem after ReadFields. The curve,
  // grade and reportCount rows are set only for server products by ParseStrategyList, so a local
  // product keeps their defaults.
  return std::to_array<FieldRow<R>>({
      Field<&R::fromServer>("fromServer").ByHand(),
      Field<&R::strategyType>("strategyType").From("type").Read(&ReadLocalType),
      Field<&R::title>("title"),
      Field<&R::desc>("desc"),
      Field<&R::notice>("notice"),
      Field<&R::zjph>("zjph").Read(UIntNotZero{}),
      Field<&R::jzqx>("jzqx").Read(UIntNotZero{}),
      Field<&R::returnCurve1>("returnCurve1").ByHand(),
      Field<&R::returnCurve2>("returnCurve2").ByHand(),
      Field<&R::historyGrade1>("historyGrade1").ByHand(),
      Field<&R::reportName>("reportName").From("reportname"),
      Field<&R::reportUrl>("reportUrl").From("reporturl"),
      Field<&R::spareText>("spareText").ByHand(),
      Field<&R::power>("power"),
      Field<&R::expiry>("expiry").ByHand(),
      Field<&R::hasPower>("hasPower").ByHand(),
      Field<&R::reportCount>("reportCount").ByHand(),
      Field<&R::custom>("custom").Read(&ReadCustom),
  });
}

// items is filled by ParseLocalList and ParseStrategyList, never by ReadFields.
constexpr auto RecordFields(Tag<QVQuantPlanList>) {
  using R = QVQuantPlanList;
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand()});
}

// Built from DataFields, not from RequestAndDataFields as the view responses are;
// ParseStrategyList never stores the request.
constexpr auto RecordFields(Tag<QVQuantPlanRequestResponse>) { return DataFields<QVQuantPlanRequestResponse>(); }

// strategyType picks the stock or ETF interface in ViewCall, and courseId is sent as "course_id".
constexpr auto RecordFields(Tag<QVQuantPlanHomeRequest>) {
  using R = QVQuantPlanHomeRequest;
  return std::to_array<FieldRow<R>>({Field<&R::strategyType>("strategyType"), Field<&R::courseId>("courseId")});
}

// Shared by holdings, ranks and trades; pageNo, pageSize and stock reach the server only for
// trades, since holdings and ranks send CourseParams alone.
constexpr auto RecordFields(Tag<QVFolioCommonRequest>) {
  using R = QVFolioCommonRequest;
  return std::to_array<FieldRow<R>>({
      Field<&R::pageNo>("pageNo"),
      Field<&R::pageSize>("pageSize"),
      Field<&R::strategyType>("strategyType"),
      Field<&R::courseId>("courseId"),
      Field<&R::stock>("stock"),
  });
}

// Both courseId and timePeriod are sent, as "course_id" and "timePeriod".
constexpr auto RecordFields(Tag<QVQuantPlanLineRequest>) {
  using R = QVQuantPlanLineRequest;
  return std::to_array<FieldRow<R>>({
      Field<&R::strategyType>("strategyType"),
      Field<&R::courseId>("courseId"),
      Field<&R::timePeriod>("timePeriod"),
  });
}

// The answer spells these two keys with underscores: "report_type" and "report_url".
constexpr auto RecordFields(Tag<QVQuantPlanReportItem>) {
  using R = QVQuantPlanReportItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::reportType>("reportType").From("report_type"),
      Field<&R::title>("title"),
      Field<&R::description>("description"),
      Field<&R::reportUrl>("reportUrl").From("report_url"),
  });
}

// chose goes through ReadChose, so any number but 0 marks the field as chosen.
constexpr auto RecordFields(Tag<QVQuantPlanDisplayField>) {
  using R = QVQuantPlanDisplayField;
  return std::to_array<FieldRow<R>>({
      Field<&R::code>("code"),
      Field<&R::name>("name"),
      Field<&R::instructions>("instructions"),
      Field<&R::chose>("chose").Read(&quant_plan_fields::ReadChose),
      Field<&R::value>("value"),
      Field<&R::color>("color"),
      Field<&R::unit>("unit"),
  });
}

// ParseStrategyHome fills returnCurve1, returnCurve2 and historyGrade1 from arrays, appends
// displayFields and strategyReport element by element, and parses strategyTags from a text.
constexpr auto RecordFields(Tag<QVQuantPlanHomeInfo>) {
  using R = QVQuantPlanHomeInfo;
  return std::to_array<FieldRow<R>>({
      Field<&R::strategyCode>("strategyCode"),
      Field<&R::courseName>("courseName"),
      Field<&R::disclaimer>("disclaimer"),
      // Signed, unlike the other times of the views.
      Field<&R::startTime>("startTime"),
      Field<&R::returnCurve1>("returnCurve1").ByHand(),
      Field<&R::returnCurve2>("returnCurve2").ByHand(),
      Field<&R::historyGrade1>("historyGrade1").ByHand(),
      Field<&R::spareFlag1>("spareFlag1").ByHand(),
      Field<&R::spareFlag2>("spareFlag2").ByHand(),
      Field<&R::maxHolds>("maxHolds"),
      Field<&R::strategyTags>("strategyTags").ByHand(),
      Field<&R::strategyReport>("strategyReport").ByHand(),
      Field<&R::displayFields>("displayFields").ByHand(),
  });
}

constexpr auto RecordFields(Tag<QVQuantPlanHomeResponse>) { return RequestAndDataFields<QVQuantPlanHomeResponse>(); }

// The stock is read by hand: its symbol may arrive enciphered.
constexpr auto RecordFields(Tag<QVFolioHoldItem>) {
  using R = QVFolioHoldItem;
  // chainCode and chainName come from capitalised keys into fixed buffers through FixedText;
  // ParseStrategyHold sets stock before ReadFields and writes the other-chain text into an empty
  // chainName after it.
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").ByHand(),
      Field<&R::weightFloat>("weightFloat"),
      Field<&R::longPriceNew>("longPriceNew").Read(Default<0>{}),
      Field<&R::chainCode>("chainCode").From("ChainCode").Read(quant_plan_fields::FixedText{}),
      Field<&R::chainName>("chainName").From("ChainName").Read(quant_plan_fields::FixedText{}),
      Field<&R::reason>("reason").Read(quant_plan_fields::FixedText{}),
      Field<&R::returns>("returns").Read(Default<0>{}),
      Field<&R::inTime>("inTime").Read(UnsignedMilliseconds{}),
      Field<&R::spareInt1>("spareInt1").ByHand(),
      Field<&R::spareInt2>("spareInt2").ByHand(),
  });
}

constexpr auto RecordFields(Tag<QVFolioHoldList>) {
  using R = QVFolioHoldList;
  // count is set by FillCounted from the number of items once the fill ends.
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand(), Field<&R::count>("count").ByHand()});
}

constexpr auto RecordFields(Tag<QVFolioHoldResponse>) { return RequestAndDataFields<QVFolioHoldResponse>(); }

constexpr auto RecordFields(Tag<QVFolioRankItem>) {
  using R = QVFolioRankItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").ByHand(),
      Field<&R::inTime>("inTime").Read(UnsignedMilliseconds{}),
      Field<&R::outTime>("outTime").Read(UnsignedMilliseconds{}),
      Field<&R::returns>("returns"),
  });
}

constexpr auto RecordFields(Tag<QVFolioRankList>) {
  using R = QVFolioRankList;
  // As for holdings, count follows the items through FillCounted.
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand(), Field<&R::count>("count").ByHand()});
}

constexpr auto RecordFields(Tag<QVFolioRankResponse>) { return RequestAndDataFields<QVFolioRankResponse>(); }

// The price and the position rule are read by hand: both depend on the kind of trade.
constexpr auto RecordFields(Tag<QVFolioTradeItem>) {
  using R = QVFolioTradeItem;
  // index is a 1-based count over all groups, so the third trade overall gets 3 even when it opens
  // the second group. price is taken from "selPrice" or "buyPrice" only after ReadFields has set
  // isSell, so the order of those steps matters.
  return std::to_array<FieldRow<R>>({
      Field<&R::index>("index").ByHand(),
      Field<&R::stock>("stock").ByHand(),
      Field<&R::tradeTime>("tradeTime").Read(UnsignedMilliseconds{}),
      Field<&R::isSell>("isSell").From("tradeType").Read(Equals<2>{}),
      Field<&R::status>("status"),
      Field<&R::price>("price").ByHand(),
      Field<&R::beforeWeight>("beforeWeight").Read(Default<0>{}),
      Field<&R::targetWeight>("targetWeight").Read(Default<0>{}),
      Field<&R::returns>("returns"),
  });
}

constexpr auto RecordFields(Tag<QVFolioTradeList>) {
  using R = QVFolioTradeList;
  // count and items are moved in by ParseStrategyTrade only after every group has been read.
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand(), Field<&R::count>("count").ByHand()});
}

constexpr auto RecordFields(Tag<QVFolioTradeResponse>) { return RequestAndDataFields<QVFolioTradeResponse>(); }

constexpr auto RecordFields(Tag<QVQuantPlanLinePoint>) {
  using R = QVQuantPlanLinePoint;
  // tradingDay goes through UnsignedMilliseconds like the other times of the views; ReadLineSeries
  // fills a point either from an array element or from each member of an object.
  return std::to_array<FieldRow<R>>({
      Field<&R::tradingDay>("tradingDay").Read(UnsignedMilliseconds{}),
      Field<&R::cumulativeReturn>("cumulativeReturn"),
  });
}

constexpr auto RecordFields(Tag<QVQuantPlanLineReturns>) {
  using R = QVQuantPlanLineReturns;
  return std::to_array<FieldRow<R>>({Field<&R::points>("points").ByHand()});
}

constexpr auto RecordFields(Tag<QVQuantPlanLineMaxDrawDownRepair>) {
  using R = QVQuantPlanLineMaxDrawDownRepair;
  // ParseStrategyLine reads this record only when "maxDrawDownRepair" is an object.
  return std::to_array<FieldRow<R>>({
      Field<&R::repairDays>("repairDays").Read(Default<-1>{}),
      Field<&R::startAt>("startAt").Read(UnsignedMilliseconds{}),
      Field<&R::endAt>("endAt").Read(UnsignedMilliseconds{}),
      Field<&R::drawDownAt>("drawDownAt").Read(UnsignedMilliseconds{}),
      // Its default is the answer's "drawDownRepairStatus".
      Field<&R::repairStatus>("repairStatus").ByHand(),
  });
}

// The series and the repair record are read by hand; the integers keep their own defaults when missing.
constexpr auto RecordFields(Tag<QVQuantPlanLineInfo>) {
  using R = QVQuantPlanLineInfo;
  // ParseStrategyLine runs ReadFields after the four series and before the repair record, so
  // drawDownRepairStatus is already read when it becomes the default of repairStatus.
  return std::to_array<FieldRow<R>>({
      Field<&R::benchmarkDayReturns>("benchmarkDayReturns").ByHand(),
      Field<&R::totalReturns>("totalReturns").ByHand(),
      Field<&R::historyDrawDowns>("historyDrawDowns").ByHand(),
      Field<&R::totalNetValues>("totalNetValues").ByHand(),
      Field<&R::maxDrawDownRepairDays>("maxDrawDownRepairDays").Read(Default<-1>{}),
      Field<&R::maxDrawDownRepairStartAt>("maxDrawDownRepairStartAt").Read(UnsignedMilliseconds{}),
      Field<&R::maxDrawDownRepairEndAt>("maxDrawDownRepairEndAt").Read(UnsignedMilliseconds{}),
      Field<&R::drawDownRepairStatus>("drawDownRepairStatus"),
      Field<&R::maxDrawDown>("maxDrawDown"),
      Field<&R::maxDrawDownStartAt>("maxDrawDownStartAt").Read(UnsignedMilliseconds{}),
      Field<&R::maxDrawDownEndAt>("maxDrawDownEndAt").Read(UnsignedMilliseconds{}),
      Field<&R::maxDrawDownRepair>("maxDrawDownRepair").ByHand(),
  });
}

constexpr auto RecordFields(Tag<QVQuantPlanLineInfoResponse>) {
  return RequestAndDataFields<QVQuantPlanLineInfoResponse>();
}

// The request types with their records.
inline constexpr RequestRecords kQuantPlanRequestRecords[] = {
    RecordsOf<QVDataComRequest, QVQuantPlanRequestResponse>(kQuantPlanStrategyList),
    RecordsOf<QVQuantPlanHomeRequest, QVQuantPlanHomeResponse>(kQuantPlanStrategyHome),
    RecordsOf<QVFolioCommonRequest, QVFolioHoldResponse>(kQuantPlanStrategyHold),
    RecordsOf<QVFolioCommonRequest, QVFolioRankResponse>(kQuantPlanStrategyRank),
    RecordsOf<QVFolioCommonRequest, QVFolioTradeResponse>(kQuantPlanStrategyTrade),
    RecordsOf<QVQuantPlanLineRequest, QVQuantPlanLineInfoResponse>(kQuantPlanStrategyLine),
};

// The named queries with their records.
inline constexpr NamedQueryRecords kQuantPlanNamedQueries[] = {
    QueryRecordsOf<QVQuantPlanRequest, QVQuantPlanList>(kQuantPlanListQuery),
    QueryRecordsOf<QVQuantPlanRequestDetail, QVQuantPlanBrief>(kQuantPlanDetailQuery),
};

}  // namespace zel
