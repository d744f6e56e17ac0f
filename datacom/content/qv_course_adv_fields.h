// The field tables of the course advert records: how the parsers read them from the answers, and how they print
// and fill by name. Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_course_adv_records.h"
#include "datacom/include/qv_data_com_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_reading.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

// A bool that is true when the member, read as a signed 32-bit integer (default 0), is not 0.
struct NonZero {
  template <auto Pointer>
  static void Read(const Json::Value& object, const FieldRow<RecordOf<Pointer>>& row, RecordOf<Pointer>& record) {
    record.*Pointer = ReadInt(object, row.member) != 0;
  }
};

constexpr auto RecordFields(Tag<QVCourseAdvCloseRequest>) {
  using R = QVCourseAdvCloseRequest;
  return std::to_array<FieldRow<R>>({Field<&R::courseNo>("courseNo")});
}

constexpr auto RecordFields(Tag<QVCourseAdvHome>) {
  using R = QVCourseAdvHome;
  return std::to_array<FieldRow<R>>({
      Field<&R::courseNo>("courseNo"),
      Field<&R::introductionImage>("introductionImage"),
      Field<&R::refId>("refId"),
      Field<&R::typeFlag>("typeFlag").From("type").Read(NonZero{}),
  });
}

constexpr auto RecordFields(Tag<YQVCourseAdvResponse>) {
  using R = YQVCourseAdvResponse;
  return std::to_array<FieldRow<R>>({Field<&R::data>("data")});
}

// The close reaches the window as its code alone, never in a package.
inline constexpr RequestRecords kCourseAdvRequestRecords[] = {
    RecordsOf<QVDataComRequest, YQVCourseAdvResponse>(kCourseAdvHome),
    RecordsOf<QVCourseAdvCloseRequest, QVDataComResponse>(kCourseAdvClose),
};

}  // namespace zel
