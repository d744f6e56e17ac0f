// The records of the stock-notes history (request type 50029): the host's parameter block, whose layout the host
// shares, and the response that reaches its window. Plain values; one thread at a time.
#pragma once

#include <memory>
#include <vector>

#include "datacom/include/qv_stock_key.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

// 50029: the times of the signed-in user's notes on one stock.
struct QVSelfNoteHisRequest {
  QVStockKey stock;
};

struct QVSelfNoteHisInfo {
  // In answer order.
  std::vector<QVTimeTD> times;
};

struct QVSelfNoteHisResponse {
  std::shared_ptr<QVSelfNoteHisRequest> request;
  std::shared_ptr<QVSelfNoteHisInfo> data;
};

}  // namespace zel
