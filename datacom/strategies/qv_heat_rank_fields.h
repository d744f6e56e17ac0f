// The field tables of the heat-rank records: how the parser reads them from the answer, and how they print and
// fill by name. Constants; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

#include "datacom/include/qv_heat_rank_records.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/record_fields.h"
#include "datacom/kit/request_records.h"

namespace zel {

constexpr auto RecordFields(Tag<QVHeatRankHotDetailRequest>) {
  using R = QVHeatRankHotDetailRequest;
  return std::to_array<FieldRow<R>>({Field<&R::stock>("stock")});
}

constexpr auto RecordFields(Tag<QVHeatRankHotDetailInfo>) {
  using R = QVHeatRankHotDetailInfo;
  return std::to_array<FieldRow<R>>({Field<&R::rank>("rank").Read(Default<std::numeric_limits<int32_t>::min()>{})});
}

constexpr auto RecordFields(Tag<QVHeatRankHotDetailResponse>) { return DataFields<QVHeatRankHotDetailResponse>(); }

inline constexpr RequestRecords kHeatRankRequestRecords[] = {
    RecordsOf<QVHeatRankHotDetailRequest, QVHeatRankHotDetailResponse>(kHeatRankHotDetail),
};

}  // namespace zel
