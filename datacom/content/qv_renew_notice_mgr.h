// The subscription renewal notices (50057): asks ("renewnotice", "renewQuery") by POST with a JSON body about the
// signed-in user's courses, and turns the answer into at most one reminder, handed out once a day per offer group
// unless the right has already ended. Handlers run on the host's dispatching thread, the parser on the thread that
// delivers the completion; the manager holds no state (the day of the last reminder is the host's user config).
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_renew_notice_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVRenewNoticeMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnRenewQueryRequest(QvRequest* source);

  // Parsers keep nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParseRenewQuery(std::shared_ptr<QVRenewNoticeRenewQueryRequest>& request,
                              QVRenewNoticeRenewQueryResponse& response, const Json::Value& root);
};

}  // namespace zel
