// The club membership: the user's level with its card and rights ("powerme", 50041), the unread message count
// asked with the user's token ("unreadCount", 50042) and whether anything is unread ("redDot", 50043), all by POST
// to the module "clubvip". Handlers run on the host's dispatching thread, parsers on the thread that delivers the
// completion; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_club_vip_records.h"
#include "datacom/include/qv_data_com_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVClubVipMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnPowerMeRequest(QvRequest* source);
  void OnUnreadCountRequest(QvRequest* source);
  void OnRedDotRequest(QvRequest* source);

  // Parsers keep nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParsePowerMe(std::shared_ptr<QVDataComRequest>& request, QVClubVipPowerMeResponse& response,
                           const Json::Value& root);
  static void ParseUnreadCount(std::shared_ptr<QVClubVipUnreadCountRequest>& request,
                               QVClubVipUnreadCountResponse& response, const Json::Value& root);
  static void ParseRedDot(std::shared_ptr<QVClubVipRedDotRequest>& request, QVClubVipRedDotResponse& response,
                          const Json::Value& root);
};

}  // namespace zel
