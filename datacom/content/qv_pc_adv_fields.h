// The field tables of the client advert records: how the parsers read them from the answer's "resObject", and how
// they print and fill by name; and the records of the request type. Constants; any thread.
#pragma once

#include <array>

#include "datacom/include/qv_pc_adv_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/named_query_records.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

constexpr auto RecordFields(Tag<QVPcAdvDisplayRequest>) { return std::array<FieldRow<QVPcAdvDisplayRequest>, 0>{}; }

constexpr auto RecordFields(Tag<QVPcAdvDisplayInfo>) {
  using R = QVPcAdvDisplayInfo;
  return std::to_array<FieldRow<R>>({Field<&R::displayFlag>("displayFlag"), Field<&R::displayUrl>("displayUrl")});
}

constexpr auto RecordFields(Tag<QVPcAdvDisplayResponse>) { return DataFields<QVPcAdvDisplayResponse>(); }

// The request types with their records.
inline constexpr RequestRecords kPcAdvRequestRecords[] = {
    RecordsOf<QVPcAdvDisplayRequest, QVPcAdvDisplayResponse>(kPcAdvDisplay),
};

// The named query with its records.
inline constexpr NamedQueryRecords kPcAdvNamedQueries[] = {
    QueryRecordsOf<QVPcAdvDisplayRequest, QVPcAdvDisplayResponse>(kPcAdvDisplayQuery),
};

}  // namespace zel
