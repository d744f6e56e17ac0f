// The client advert display: whether the client shows its advert and where the advert page is, from "getDisplay"
// of the module "pcadv", asked as request type 50059 or as the named query "QVPcAdvDisplayRequest", which sends a
// synchronous GET and answers before it returns. The handler runs on the host's dispatching thread, the parser
// on the thread that delivers the completion, the named query on the asking thread; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_pc_adv_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVPcAdvMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnDisplayRequest(QvRequest* source);
  // True when the server's answer held a "resObject" object, whose display info then stands in `response`.
  static bool OnDisplayQuery(const QVPcAdvDisplayRequest& request, QVPcAdvDisplayResponse& response);

  // Keeps nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParseDisplay(std::shared_ptr<QVPcAdvDisplayRequest>& request, QVPcAdvDisplayResponse& response,
                           const Json::Value& root);
};

}  // namespace zel
