// The field tables of the records that interfaces without typed ones share: the empty request and the plain
// response with its result code. Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_data_com_records.h"
#include "datacom/kit/record_fields.h"

namespace zel {

constexpr auto RecordFields(Tag<QVDataComRequest>) { return std::array<FieldRow<QVDataComRequest>, 0>{}; }

constexpr auto RecordFields(Tag<QVDataComResponse>) {
  using R = QVDataComResponse;
  return std::to_array<FieldRow<R>>({Field<&R::code>("code")});
}

}  // namespace zel
