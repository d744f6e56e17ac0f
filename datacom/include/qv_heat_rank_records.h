// The records of a stock's heat rank (request type 50014): the host's parameter block, whose layout the host
// shares, and the response that reaches its windows. Plain values; one thread at a time.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>

#include "datacom/include/qv_stock_key.h"

namespace zel {

struct QVHeatRankHotDetailRequest {
  QVStockKey stock;
};

struct QVHeatRankHotDetailInfo {
  // The smallest integer, not 0, when the server names no rank: 0 could be read as a place.
  int32_t rank = std::numeric_limits<int32_t>::min();
};

struct QVHeatRankHotDetailResponse {
  std::shared_ptr<QVHeatRankHotDetailInfo> data;
};

}  // namespace zel
