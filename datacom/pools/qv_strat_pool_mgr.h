// The strategy stock pools: one pool's definition with its category colours and column types (50017) and a page of
// a strategy's pool for a trading day (50018), both by GET from the module "stratpool". Handlers run on the host's
// dispatching thread, parsers on the thread that delivers the completion; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_strat_pool_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVStratPoolMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnPoolQueryRequest(QvRequest* source);
  void OnPoolListRequest(QvRequest* source);

  // Parsers keep nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParsePoolQuery(std::shared_ptr<QVStratPoolPoolQueryRequest>& request,
                             QVStratPoolPoolQueryResponse& response, const Json::Value& root);
  static void ParsePoolList(std::shared_ptr<QVStratPoolPoolListRequest>& request, QVStratPoolPoolListResponse& response,
                            const Json::Value& root);
};

}  // namespace zel
