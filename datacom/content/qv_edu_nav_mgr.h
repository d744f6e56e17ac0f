// The education navigation: the server's groups of education links (50031), by GET from the module "education",
// only for a signed-in user. The handler runs on the host's dispatching thread, the parser on the thread that
// delivers the completion; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_data_com_records.h"
#include "datacom/include/qv_edu_nav_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVEDUNavMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnNavListRequest(QvRequest* source);

  static void ParseNavList(std::shared_ptr<QVDataComRequest>& request, QVEDUNavigationListResponse& response,
                           const Json::Value& root);
};

}  // namespace zel
