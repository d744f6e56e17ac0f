// The field tables of the screener's records: how the parsers read them from the answers, and how they print and
// fill by name; and the records of each request type. Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_multi_screen_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"
#include "datacom/kit/shared_text.h"

namespace zel {

// A text read as UTF-8 and widened by the component's own decoder, as the screener's texts are.
struct DecodedText {
  // A read hook that works for any record: Pointer names the member, and RecordOf<Pointer> is the
  // record type it belongs to. Any table can therefore attach DecodedText{} to a text row,
  // whatever the record.
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    // The text is looked up by the row's member name and passed through DecodeUtf8 before it is
    // stored, so the record holds the widened text and not the raw UTF-8 bytes.
    record.*Pointer = DecodeUtf8(ReadString(object, row.member));
  }
};

// The filter-options request sends no parameters, so its table is empty. A zero-length array still
// gives the generic walkers a table to go through.
constexpr auto RecordFields(Tag<QVMultiScreenFilterOptionsRequest>) {
  return std::array<FieldRow<QVMultiScreenFilterOptionsRequest>, 0>{};
}

constexpr auto RecordFields(Tag<QVMultiScreenStockPoolRequest>) {
  using R = QVMultiScreenStockPoolRequest;
  // OnStockPoolRequest builds its own parameter values from these members rather than reading this
  // table. For example, plateHotMin and plateHotMax leave together as the single parameter
  // "plateHot", and each group leaves as an array text.
  return std::to_array<FieldRow<R>>({
      Field<&R::sortField>("sortField"),
      Field<&R::sortType>("sortType"),
      Field<&R::pageNo>("pageNo"),
      Field<&R::pageSize>("pageSize"),
      Field<&R::onlyOptional>("onlyOptional"),
      Field<&R::hongSignal>("hongSignal"),
      Field<&R::plateHotMin>("plateHotMin"),
      Field<&R::plateHotMax>("plateHotMax"),
      Field<&R::signalSet>("signalSet"),
      Field<&R::zhuLiDongXiang>("zhuLiDongXiang"),
      Field<&R::duoKongShort>("duoKongShort"),
      Field<&R::duoKongMiddle>("duoKongMiddle"),
  });
}

constexpr auto RecordFields(Tag<QVMultiScreenOption>) {
  using R = QVMultiScreenOption;
  // Only code and name are decoded as text; choose goes through the default reader.
  return std::to_array<FieldRow<R>>({
      Field<&R::code>("code").Read(DecodedText{}),
      Field<&R::name>("name").Read(DecodedText{}),
      Field<&R::choose>("choose"),
  });
}

// The plate-heat bounds lie in the object "plateHot": the parser reads them before the groups.
constexpr auto RecordFields(Tag<QVMultiScreenFilterOptionsInfo>) {
  using R = QVMultiScreenFilterOptionsInfo;
  return std::to_array<FieldRow<R>>({
      Field<&R::hongSignal>("hongSignal"),
      Field<&R::plateHotMin>("plateHotMin").ByHand(),
      Field<&R::plateHotMax>("plateHotMax").ByHand(),
      Field<&R::signalSet>("signalSet"),
      Field<&R::zhuLiDongXiang>("zhuLiDongXiang"),
      Field<&R::duoKongShort>("duoKongShort"),
      Field<&R::duoKongMiddle>("duoKongMiddle"),
  });
}

constexpr auto RecordFields(Tag<QVMultiScreenFilterOptionsResponse>) {
  // The payload under this response is read through the QVMultiScreenFilterOptionsInfo table
  // above, which ParseFilterOptions hands to ReadFields.
  return DataFields<QVMultiScreenFilterOptionsResponse>();
}

constexpr auto RecordFields(Tag<QVMultiScreenStock>) {
  using R = QVMultiScreenStock;
  return std::to_array<FieldRow<R>>({
      Field<&R::stock>("stock").From("symbol"),
      Field<&R::name>("name").Read(DecodedText{}),
      Field<&R::lastPx>("lastPx"),
      Field<&R::pxChangeRate>("pxChangeRate"),
      Field<&R::hongSignalCount>("hongSignalCount"),
      Field<&R::lightOne>("lightOne"),
      Field<&R::lightOneColor>("lightOneColor"),
      Field<&R::lightTwo>("lightTwo"),
      Field<&R::lightTwoColor>("lightTwoColor"),
      Field<&R::lightThree>("lightThree"),
      Field<&R::lightThreeColor>("lightThreeColor"),
      Field<&R::lightFour>("lightFour"),
      Field<&R::lightFourColor>("lightFourColor"),
      Field<&R::lightFive>("lightFive"),
      Field<&R::lightFiveColor>("lightFiveColor"),
      Field<&R::plateHot>("plateHot"),
      Field<&R::signalSet>("signalSet").Read(DecodedText{}),
      Field<&R::zhuLiDongXiang>("zhuLiDongXiang").Read(DecodedText{}),
      Field<&R::duoKongShort>("duoKongShort").Read(DecodedText{}),
      Field<&R::duoKongMiddle>("duoKongMiddle").Read(DecodedText{}),
      Field<&R::gnPlateCode>("gnPlateCode").Read(DecodedText{}),
      Field<&R::gnPlateName>("gnPlateName").Read(DecodedText{}),
  });
}

constexpr auto RecordFields(Tag<QVMultiScreenStockPoolInfo>) {
  using R = QVMultiScreenStockPoolInfo;
  // A page of the screen: the total count and the stocks, each read through the QVMultiScreenStock
  // table.
  return std::to_array<FieldRow<R>>({Field<&R::total>("total"), Field<&R::stockList>("stockList")});
}

constexpr auto RecordFields(Tag<QVMultiScreenStockPoolResponse>) {
  // Unlike the filter-options response, this table also covers the request. ParseStockPool
  // attaches that request only when the root is an object.
  return RequestAndDataFields<QVMultiScreenStockPoolResponse>();
}

// The request types with their records.
inline constexpr RequestRecords kMultiScreenRequestRecords[] = {
    RecordsOf<QVMultiScreenFilterOptionsRequest, QVMultiScreenFilterOptionsResponse>(kMultiScreenFilterOptions),
    RecordsOf<QVMultiScreenStockPoolRequest, QVMultiScreenStockPoolResponse>(kMultiScreenStockPool),
};

}  // namespace zel
