// The field tables of the stock-notes history records: how they print and fill by name (the parser reads the
// times by hand). Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_request_types.h"
#include "datacom/include/qv_self_note_records.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

constexpr auto RecordFields(Tag<QVSelfNoteHisRequest>) {
  using R = QVSelfNoteHisRequest;
  return std::to_array<FieldRow<R>>({Field<&R::stock>("stock")});
}

constexpr auto RecordFields(Tag<QVSelfNoteHisInfo>) {
  using R = QVSelfNoteHisInfo;
  return std::to_array<FieldRow<R>>({Field<&R::times>("times").ByHand()});
}

constexpr auto RecordFields(Tag<QVSelfNoteHisResponse>) { return RequestAndDataFields<QVSelfNoteHisResponse>(); }

// The request type with its records.
inline constexpr RequestRecords kSelfNoteRequestRecords[] = {
    RecordsOf<QVSelfNoteHisRequest, QVSelfNoteHisResponse>(kSelfNoteHis),
};

}  // namespace zel
