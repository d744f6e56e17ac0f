// A stock's heat rank: its place in the server's popularity ranking (50014), by GET from the module "heatrank".
// The handler runs on the host's dispatching thread, the parser on the thread that delivers the completion; the
// manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_heat_rank_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVHeatRankMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnHotDetailRequest(QvRequest* source);

  static void ParseHotDetail(std::shared_ptr<QVHeatRankHotDetailRequest>& request,
                             QVHeatRankHotDetailResponse& response, const Json::Value& root);
};

}  // namespace zel
