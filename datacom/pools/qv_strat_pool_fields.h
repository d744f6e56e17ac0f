// The field tables of the strategy-pool records: how the parsers read them from the answers, and how they print
// and fill by name; and the records of each request type. Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_request_types.h"
#include "datacom/include/qv_strat_pool_records.h"
#include "datacom/kit/answer_budget.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

// A list sized to the member's size (0 when it is missing), each element read by index without a type test: a
// member that is an object, or an element that is neither an object nor null, ends the parse.
struct EveryIndex {
  // Item is the element type of the member's container, so each element is read through that
  // element type's own table.
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    using Item = typename FieldTypeOf<Pointer>::value_type;
    const Json::Value& list = Member(object, row.member);
    auto& items = record.*Pointer;
    // The count is charged to the answer budget before assign allocates anything.
    ChargeRecords<Item>(list.size());
    // assign replaces any earlier contents with list.size() default items. Each item is then
    // filled in place; a list of three elements gives three items read from indexes 0 to 2.
    items.assign(list.size(), Item());
    // A missing member has size 0, so the loop does not run and the container ends up empty.
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) ReadFields(list[i], items[i]);
  }
};

constexpr auto RecordFields(Tag<QVStratPoolPoolQueryRequest>) {
  using R = QVStratPoolPoolQueryRequest;
  // A pool is asked for by its course_id only.
  return std::to_array<FieldRow<R>>({Field<&R::course_id>("course_id")});
}

constexpr auto RecordFields(Tag<QVStratPoolPoolListRequest>) {
  using R = QVStratPoolPoolListRequest;
  // tradingDay is sent as milliseconds, which OnPoolListRequest converts, and sortField is sent as
  // a field name.
  return std::to_array<FieldRow<R>>({
      Field<&R::sortField>("sortField"),
      Field<&R::sortType>("sortType"),
      Field<&R::pageNo>("pageNo"),
      Field<&R::pageSize>("pageSize"),
      Field<&R::onlyOptional>("onlyOptional"),
      Field<&R::strategyCode>("strategyCode"),
      Field<&R::tradingDay>("tradingDay"),
  });
}

constexpr auto RecordFields(Tag<QVStratPoolColor>) {
  using R = QVStratPoolColor;
  // ReadColors fills colours from texts with ColorOfText, which sets blue, green and red only.
  // reserved keeps its default.
  return std::to_array<FieldRow<R>>({
      Field<&R::blue>("blue"),
      Field<&R::green>("green"),
      Field<&R::red>("red"),
      Field<&R::reserved>("reserved"),
  });
}

constexpr auto RecordFields(Tag<QVStratPoolOperateType>) {
  using R = QVStratPoolOperateType;
  return std::to_array<FieldRow<R>>({Field<&R::id>("id"), Field<&R::name>("name")});
}

constexpr auto RecordFields(Tag<QVStratPoolListType>) {
  using R = QVStratPoolListType;
  // Only num_type and color_type carry readers of their own here; the other eight rows use the
  // default reader.
  return std::to_array<FieldRow<R>>({
      Field<&R::id>("id"),
      Field<&R::name>("name"),
      Field<&R::num_type>("num_type").Read(Default<5>{}),
      Field<&R::radix>("radix"),
      Field<&R::unit>("unit"),
      Field<&R::color_type>("color_type").Read(Default<1>{}),
      Field<&R::sort>("sort"),
      Field<&R::desc>("desc"),
      Field<&R::order>("order"),
      Field<&R::checked>("checked"),
  });
}

constexpr auto RecordFields(Tag<QVStratPoolSignalType>) {
  using R = QVStratPoolSignalType;
  // Both nested lists go through EveryIndex. A member that is an object, rather than an array or
  // missing, ends the whole parse, and each element is read through its own type's table.
  return std::to_array<FieldRow<R>>({
      Field<&R::id>("id"),
      Field<&R::name>("name"),
      Field<&R::order>("order"),
      Field<&R::code>("code"),
      Field<&R::checked>("checked"),
      Field<&R::operate_types>("operate_types").Read(EveryIndex{}),
      Field<&R::list_types>("list_types").Read(EveryIndex{}),
  });
}

// The category's fields come from the object "category" and the signal types only from an array: the parser
// reads them after the others.
constexpr auto RecordFields(Tag<QVStratPoolPoolQueryInfo>) {
  using R = QVStratPoolPoolQueryInfo;
  // The last four rows are ByHand. ParsePoolQuery reads them after ReadFields: the first three
  // from "category" and signal_types by position.
  return std::to_array<FieldRow<R>>({
      Field<&R::cover_img>("cover_img"),
      Field<&R::course_id>("course_id"),
      Field<&R::course_name>("course_name"),
      Field<&R::pool_name>("pool_name"),
      Field<&R::pool_desc>("pool_desc"),
      Field<&R::pool_icon>("pool_icon"),
      Field<&R::index_id>("index_id"),
      Field<&R::index_name>("index_name"),
      Field<&R::index_url>("index_url"),
      Field<&R::disclaimer>("disclaimer"),
      Field<&R::status>("status"),
      Field<&R::create_dt>("create_dt"),
      Field<&R::update_dt>("update_dt"),
      Field<&R::create_us>("create_us"),
      Field<&R::update_us>("update_us"),
      Field<&R::strategy_code>("strategy_code"),
      Field<&R::categoryId>("categoryId").ByHand(),
      Field<&R::categoryName>("categoryName").ByHand(),
      Field<&R::colors>("colors").ByHand(),
      Field<&R::signal_types>("signal_types").ByHand(),
  });
}

// The table covers the data only, and ParsePoolQuery does not attach the request.
constexpr auto RecordFields(Tag<QVStratPoolPoolQueryResponse>) { return DataFields<QVStratPoolPoolQueryResponse>(); }

constexpr auto RecordFields(Tag<QVStratPoolTradeDay>) {
  using R = QVStratPoolTradeDay;
  // One day of the pool's time list: a feed timestamp and whether the day has a pool.
  return std::to_array<FieldRow<R>>({Field<&R::feedTimeStamp>("feedTimeStamp"), Field<&R::isPool>("isPool")});
}

constexpr auto RecordFields(Tag<QVStratPoolStock>) {
  using R = QVStratPoolStock;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::highPct>("highPct"),
      Field<&R::highPx>("highPx"),
      Field<&R::lastPx>("lastPx"),
      Field<&R::periodPct>("periodPct"),
      Field<&R::pxChangeRate>("pxChangeRate"),
      Field<&R::selectedPrice>("selectedPrice"),
      Field<&R::statusIsOne>("statusIsOne").From("status").Read(Equals<1>{}),
      Field<&R::triggerTime>("triggerTime"),
  });
}

constexpr auto RecordFields(Tag<QVStratPoolPoolList>) {
  using R = QVStratPoolPoolList;
  // ParsePoolList replaces timeList after ReadFields whenever the answer holds a non-empty array
  // for it.
  return std::to_array<FieldRow<R>>({
      Field<&R::timeList>("timeList"),
      Field<&R::list>("list"),
      Field<&R::count>("count"),
      Field<&R::tradingDay>("tradingDay"),
  });
}

constexpr auto RecordFields(Tag<QVStratPoolPoolListResponse>) {
  // This table covers both the request and the data.
  return RequestAndDataFields<QVStratPoolPoolListResponse>();
}

// The request types with their records.
inline constexpr RequestRecords kStratPoolRequestRecords[] = {
    RecordsOf<QVStratPoolPoolQueryRequest, QVStratPoolPoolQueryResponse>(kStratPoolPoolQuery),
    RecordsOf<QVStratPoolPoolListRequest, QVStratPoolPoolListResponse>(kStratPoolPoolList),
};

}  // namespace zel
