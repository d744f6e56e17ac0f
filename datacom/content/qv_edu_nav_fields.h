// The field tables of the education navigation records: how the parser reads them from the answer, and how they
// print by name. Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_data_com_records.h"
#include "datacom/include/qv_edu_nav_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_reading.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

constexpr auto RecordFields(Tag<QVEDUNavigationLink>) {
  using R = QVEDUNavigationLink;
  return std::to_array<FieldRow<R>>({Field<&R::code>("code"), Field<&R::name>("name"), Field<&R::url>("url")});
}

constexpr auto RecordFields(Tag<QVEDUNavigationGroup>) {
  using R = QVEDUNavigationGroup;
  return std::to_array<FieldRow<R>>({
      Field<&R::code>("code"),
      Field<&R::groupName>("groupName"),
      Field<&R::groupLists>("groupLists").Read(AppendEveryElement{}),
  });
}

// "code" is a number at the root and a text inside groups and links.
constexpr auto RecordFields(Tag<QVEDUNavigationListResponse>) {
  using R = QVEDUNavigationListResponse;
  return std::to_array<FieldRow<R>>({
      Field<&R::code>("code"),
      Field<&R::message>("message"),
      Field<&R::groups>("groups").From("data").Read(AppendEveryElement{}),
  });
}

inline constexpr RequestRecords kEduNavRequestRecords[] = {
    RecordsOf<QVDataComRequest, QVEDUNavigationListResponse>(kEduNavNavList),
};

}  // namespace zel
