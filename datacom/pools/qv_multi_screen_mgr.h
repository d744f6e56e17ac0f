// The multi-signal screener: its filter options (50015, GET) and a screening query with the matching stocks
// (50016, POST whose groups and plate-heat range travel as JSON texts in ordinary parameters), both from the
// module "multiscreen". Handlers run on the host's dispatching thread, parsers on the thread that delivers the
// completion; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_multi_screen_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVMultiScreenMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnFilterOptionsRequest(QvRequest* source);
  void OnStockPoolRequest(QvRequest* source);

  // Parsers keep nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParseFilterOptions(std::shared_ptr<QVMultiScreenFilterOptionsRequest>& request,
                                 QVMultiScreenFilterOptionsResponse& response, const Json::Value& root);
  static void ParseStockPool(std::shared_ptr<QVMultiScreenStockPoolRequest>& request,
                             QVMultiScreenStockPoolResponse& response, const Json::Value& root);
};

}  // namespace zel
