// The constituents of an exchange-traded fund: the stocks it holds with their weight, price, change and the
// holdings' report date (50058), by GET from the module "etfmembers". The handler runs on the host's dispatching
// thread, the parser on the thread that delivers the completion; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_etf_members_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVEtfMembersMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnEtfMemberListRequest(QvRequest* source);

  static void ParseEtfMemberList(std::shared_ptr<QVEtfMembersEtfMemberListRequest>& request,
                                 QVEtfMembersEtfMemberListResponse& response, const Json::Value& root);
};

}  // namespace zel
