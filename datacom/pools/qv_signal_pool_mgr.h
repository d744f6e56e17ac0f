// The signal pools: one page of a signal pool with its sorting, date and search filters (50044) and the day of a
// pool's latest update (50045), both by POST from the module "signalpool". Handlers run on the host's dispatching
// thread, parsers on the thread that delivers the completion; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_signal_pool_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVSignalPoolMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnGetStockPoolRequest(QvRequest* source);
  void OnGetLatestStockPoolTimeRequest(QvRequest* source);

  // Parsers keep nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParseGetStockPool(std::shared_ptr<QVSignalPoolGetStockPoolRequest>& request,
                                QVSignalPoolGetStockPoolResponse& response, const Json::Value& root);
  static void ParseGetLatestStockPoolTime(std::shared_ptr<QVSignalPoolGetLatestStockPoolTimeRequest>& request,
                                          QVSignalPoolGetLatestStockPoolTimeResponse& response,
                                          const Json::Value& root);
};

}  // namespace zel
