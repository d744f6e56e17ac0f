// The core-company pool narrowed to the stocks of the user's watch-list groups, as the host's data manager keeps
// them. Any thread; the stock-all parser calls it on the thread that delivers the completion.
#pragma once

#include <memory>

#include "datacom/include/qv_core_pool_records.h"

namespace zel {

// The pool stocks that are in at least one of the user's watch-list groups, each with its pool buy time; null
// when the host offers no data manager to ask, so that the caller keeps the whole pool.
std::shared_ptr<QVCorePoolStockAllInfo> KeepWatchListStocks(const QVCorePoolStockAllInfo& pool);

}  // namespace zel
