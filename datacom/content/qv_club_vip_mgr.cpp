#include "datacom/content/qv_club_vip_mgr.h"

#include <optional>
#include <string>

#include "datacom/content/qv_club_vip_fields.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "host/datamgr/qv_base_data.h"

namespace zel {

namespace {

const RegisterManager<QVClubVipMgr> kRegistration(ManagerSlot::kClubVip);

constexpr char kModule[] = "clubvip";

// What the second option word tells the data manager for each interface.
constexpr int32_t kPowerMeOption = 2;
constexpr int32_t kUnreadCountOption = 0;
constexpr int32_t kRedDotOption = 3;

// The card of the user's level: the first element of "cards" whose "level_id" is that level. An element that is
// neither an object nor null ends the parse.
void ReadLevelCard(const Json::Value& cards, QVClubVipPowerMeInfo& info) {
  if (!cards.isArray()) return;
  for (Json::ArrayIndex i = 0; i < cards.size(); ++i) {
    const Json::Value& card = cards[i];
    if (ReadInt(card, "level_id") != info.myLevelId) continue;
    info.title = ReadWString(card, "title");
    info.desc = ReadWString(card, "desc");
    const Json::Value& link = Member(card, "data");
    if (link.isObject()) info.url = ReadWString(link, "url");
    return;
  }
}

// The rights of the user's level: the level indexes the server's list. False for a negative level, which spoils
// the whole answer; a level at or past the list's end holds no rights.
bool ReadLevelRights(const Json::Value& rights, QVClubVipPowerMeInfo& info) {
  if (!rights.isArray() || rights.empty()) return true;
  if (info.myLevelId < 0) return false;
  auto level = static_cast<Json::ArrayIndex>(info.myLevelId);
  if (level >= rights.size()) return true;
  AppendRecords(rights[level], info.rights, ElementRule::kEveryElement);
  return true;
}

}  // namespace

void QVClubVipMgr::Init() {
  static constexpr HandlerEntry<QVClubVipMgr> kHandlers[] = {
      {kClubVipPowerMe, &QVClubVipMgr::OnPowerMeRequest},
      {kClubVipUnreadCount, &QVClubVipMgr::OnUnreadCountRequest},
      {kClubVipRedDot, &QVClubVipMgr::OnRedDotRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVClubVipMgr::OnPowerMeRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParsePowerMe, {kModule, "powerme", SendMethod::kPost},
                       [](QVDataComRequest&, auto& setup) { setup.SetSecondOption(kPowerMeOption); });
}

void QVClubVipMgr::OnUnreadCountRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseUnreadCount, {kModule, "unreadCount", SendMethod::kPost},
                       [](QVClubVipUnreadCountRequest& asked, auto& setup) {
                         setup.SetSecondOption(kUnreadCountOption);
                         // The token goes out as it is, also when nobody is signed in.
                         setup.Add({
                             {"ukey", QVBaseData::GetUserToken()},
                             {"source", asked.sourceFlag == 0 ? std::optional<std::string>("1") : std::nullopt},
                         });
                       });
}

void QVClubVipMgr::OnRedDotRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseRedDot, {kModule, "redDot", SendMethod::kPost},
                       [](QVClubVipRedDotRequest&, auto& setup) { setup.SetSecondOption(kRedDotOption); });
}

void QVClubVipMgr::ParsePowerMe(std::shared_ptr<QVDataComRequest>&, QVClubVipPowerMeResponse& response,
                                const Json::Value& root) {
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload || !payload->isObject()) return;
  // Stored only once the whole answer is read: an answer that ends the parse leaves no data.
  auto info = std::make_shared<QVClubVipPowerMeInfo>();
  ReadFields(*payload, *info);
  ReadLevelCard(Member(*payload, "cards"), *info);
  if (!ReadLevelRights(Member(*payload, "rights"), *info)) return;
  response.data = std::move(info);
}

void QVClubVipMgr::ParseUnreadCount(std::shared_ptr<QVClubVipUnreadCountRequest>& request,
                                    QVClubVipUnreadCountResponse& response, const Json::Value& root) {
  response.request = request;
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload || payload->isNull()) return;
  response.data = std::make_shared<QVClubVipUnreadCountInfo>();
  // The count comes in an object or as the value of "data" itself.
  if (payload->isObject()) {
    ReadFields(*payload, *response.data);
  } else {
    response.data->unreadCount = BareInt(*payload);
  }
}

void QVClubVipMgr::ParseRedDot(std::shared_ptr<QVClubVipRedDotRequest>& request, QVClubVipRedDotResponse& response,
                               const Json::Value& root) {
  response.request = request;
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (payload && payload->isObject()) response.redDot = ReadInt(*payload, "totalUnreadCount") != 0;
}

}  // namespace zel
