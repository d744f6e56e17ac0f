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
      Field<&R::typeFlag>("typeFlag").From("type").Read(IntNotZero{}),
  });
}

constexpr auto RecordFields(Tag<YQVCourseAdvResponse>) { return DataFields<YQVCourseAdvResponse>(); }

// The close reaches the window as its code alone, never in a package.
inline constexpr RequestRecords kCourseAdvRequestRecords[] = {
    RecordsOf<QVDataComRequest, YQVCourseAdvResponse>(kCourseAdvHome),
    RecordsOf<QVCourseAdvCloseRequest, QVDataComResponse>(kCourseAdvClose),
};

}  // namespace zel
