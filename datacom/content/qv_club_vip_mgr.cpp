#include "datacom/content/qv_club_vip_mgr.h"

#include <string>

#include "datacom/core/answer_reading.h"
#include "datacom/core/interface_request.h"
#include "datacom/core/register_manager.h"
#include "host/datamgr/qv_base_data.h"
#include "host/datamgr/qv_json_parse_utils.h"

namespace zel {

namespace {

const RegisterManager<QVClubVipMgr> kRegistration(ManagerSlot::kClubVip);

constexpr char kModule[] = "clubvip";

// What the second option word tells the data manager for each interface.
constexpr int32_t kPowerMeOption = 2;
constexpr int32_t kUnreadCountOption = 0;
constexpr int32_t kRedDotOption = 3;

// A level without "my_level_id".
constexpr int32_t kDefaultLevel = 1;

constexpr MemberField<QVClubVipRightItem> kRightFields[] = {
    {"name", &QVClubVipRightItem::name},
    {"icon", &QVClubVipRightItem::icon},
};

// The card of `level`: the first element of "cards" whose "level_id" is it.
void ReadLevelCard(const Json::Value& cards, QVClubVipPowerMeInfo& info) {
  if (!cards.isArray()) return;
  for (const Json::Value& card : cards) {
    if (ReadInt(card, "level_id") != info.myLevelId) continue;
    info.title = ReadWString(card, "title");
    info.desc = ReadWString(card, "desc");
    const Json::Value& link = Member(card, "data");
    if (link.isObject()) info.url = ReadWString(link, "url");
    return;
  }
}

}  // namespace

void QVClubVipMgr::Init() {
  static constexpr HandlerEntry<QVClubVipMgr> kHandlers[] = {
      {50041, &QVClubVipMgr::OnPowerMeRequest},
      {50042, &QVClubVipMgr::OnUnreadCountRequest},
      {50043, &QVClubVipMgr::OnRedDotRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVClubVipMgr::OnPowerMeRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParsePowerMe, {kModule, "powerme", SendMethod::kPost},
                       [](QVDataComRequest&, ParamReqInfo& request) { request.secondOption = kPowerMeOption; });
}

void QVClubVipMgr::OnUnreadCountRequest(QvRequest* source) {
  SendInterfaceRequest(
      source, &ParseUnreadCount, {kModule, "unreadCount", SendMethod::kPost},
      [](QVClubVipUnreadCountRequest& asked, ParamReqInfo& request) {
        request.secondOption = kUnreadCountOption;
        AddParams(request, {
                               {"ukey", QVBaseData::GetUserToken()},
                               {"source", asked.sourceFlag == 0 ? std::optional<std::string>("1") : std::nullopt},
                           });
      });
}

void QVClubVipMgr::OnRedDotRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseRedDot, {kModule, "redDot", SendMethod::kPost},
                       [](QVClubVipRedDotRequest&, ParamReqInfo& request) { request.secondOption = kRedDotOption; });
}

void QVClubVipMgr::ParsePowerMe(std::shared_ptr<QVDataComRequest>&, QVClubVipPowerMeResponse& response,
                                const Json::Value& root) {
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload || !payload->isObject()) return;
  // Stored only once the whole answer is read.
  auto info = std::make_shared<QVClubVipPowerMeInfo>();
  info->myLevelId = ReadInt(*payload, "my_level_id", kDefaultLevel);
  ReadLevelCard(Member(*payload, "cards"), *info);
  const Json::Value& rights = Member(*payload, "rights");
  if (rights.isArray() && !rights.empty()) {
    // The level is the server's and indexes its list: a negative one spoils the whole answer, one past the end
    // holds no rights.
    if (info->myLevelId < 0) return;
    auto level = static_cast<Json::ArrayIndex>(info->myLevelId);
    if (level < rights.size()) {
      AppendItems(
          rights[level], info->rights,
          [](const Json::Value& element, QVClubVipRightItem& item) {
            ReadFields(element, item, kRightFields);
            item.status = ReadInt(element, "status") != 0;
          },
          ElementRule::kEveryElement);
    }
  }
  response.data = info;
}

void QVClubVipMgr::ParseUnreadCount(std::shared_ptr<QVClubVipUnreadCountRequest>& request,
                                    QVClubVipUnreadCountResponse& response, const Json::Value& root) {
  response.request = request;
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload || payload->isNull()) return;
  auto info = std::make_shared<QVClubVipUnreadCountInfo>();
  response.data = info;
  // The count may come as the value of "data" itself.
  info->unreadCount =
      payload->isObject() ? ReadInt(*payload, "unreadCount") : QVJsonParseUtils::ParseIntData(*payload, 0);
}

void QVClubVipMgr::ParseRedDot(std::shared_ptr<QVClubVipRedDotRequest>& request, QVClubVipRedDotResponse& response,
                               const Json::Value& root) {
  response.request = request;
  response.redDot = false;
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload || !payload->isObject()) return;
  response.redDot = ReadInt(*payload, "totalUnreadCount") != 0;
}

}  // namespace zel
