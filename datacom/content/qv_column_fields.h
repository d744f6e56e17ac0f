// The field tables of the column area's records: how the parsers read the live bar and the menu nodes, and how
// they print and fill by name; and the records of each request type and of the named query. Constants; any
// thread.
#pragma once

#include <array>

#include "datacom/include/qv_column_records.h"
#include "datacom/include/qv_data_com_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/named_query_records.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"
#include "datacom/kit/shared_text.h"

namespace zel {

namespace column_fields {

// The login flag (1 when the answer gives none) as "needlogin=%d;".
struct LoginFlagText {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    record.*Pointer = StringFormat(L"needlogin=%d;", ReadInt(object, row.member, 1));
  }
};

}  // namespace column_fields

constexpr auto RecordFields(Tag<LiveStreamBarItem>) {
  using R = LiveStreamBarItem;
  return std::to_array<FieldRow<R>>({
      Field<&R::relName>("relName"),
      Field<&R::teacherIpColumnPageJumpUrl>("teacherIpColumnPageJumpUrl"),
      Field<&R::needLoginText>("needLoginText").From("needlogin").Read(column_fields::LoginFlagText{}),
      Field<&R::extraText>("extraText").ByHand(),
  });
}

constexpr auto RecordFields(Tag<RspLiveStreamBarData>) {
  using R = RspLiveStreamBarData;
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand()});
}

constexpr auto RecordFields(Tag<QVColumnDyna>) {
  using R = QVColumnDyna;
  return std::to_array<FieldRow<R>>({
      Field<&R::menuCode>("menuCode"),
      Field<&R::menuName>("menuName"),
      Field<&R::pageUrl>("pageUrl"),
      Field<&R::iconUrl>("iconUrl"),
      Field<&R::needLoginText>("needLoginText").From("needLogin").Read(column_fields::LoginFlagText{}),
      Field<&R::showName>("showName"),
      Field<&R::sort>("sort"),
      Field<&R::level>("level"),
      Field<&R::showChild>("showChild"),
      Field<&R::primaryColor>("primaryColor"),
      Field<&R::secondaryColor>("secondaryColor"),
      Field<&R::children>("children").ByHand(),
  });
}

constexpr auto RecordFields(Tag<QVColumnDynaResponse>) {
  using R = QVColumnDynaResponse;
  return std::to_array<FieldRow<R>>({Field<&R::items>("items").ByHand()});
}

constexpr auto RecordFields(Tag<QVColumnDynaRequest>) { return std::array<FieldRow<QVColumnDynaRequest>, 0>{}; }

// The request types with their records.
inline constexpr RequestRecords kColumnRequestRecords[] = {
    RecordsOf<QVDataComRequest, RspLiveStreamBarData>(kColumnColumnInfo),
    RecordsOf<QVDataComRequest, QVColumnDynaResponse>(kColumnColumnDyna),
};

// The named query with its records.
inline constexpr NamedQueryRecords kColumnNamedQueries[] = {
    QueryRecordsOf<QVColumnDynaRequest, QVColumnDynaResponse>(kColumnDynaQuery),
};

}  // namespace zel
