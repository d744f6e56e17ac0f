/*
 * Serves the tiered strategy product. Four views come from the "tierplan" module's "home" call,
 * one day's movement history from its "inout" call, and a product list is answered from a local
 * JSON file. The four views send the same call with "course_id" taken from the group, and each
 * parser keeps one part of the answer under "data". The history also needs the day in
 * milliseconds. The list query checks each file entry against LookUpProductRight and fills the
 * caller's list directly.
 */
#include "datacom/strategies/qv_tier_plan_mgr.h"

#include <optional>
#include <string>
#include <utility>

#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/answer_reading.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/local_json_file.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/request_values.h"
#include "datacom/kit/strategy_list.h"
#include "datacom/kit/sync_query.h"
#include "datacom/kit/user_rights.h"
#include "datacom/strategies/qv_tier_plan_fields.h"

namespace zel {

namespace {

const RegisterManager<QVTierPlanMgr> kRegistration(ManagerSlot::kTierPlan);

constexpr char kModule[] = "tierplan";
// Used by all four views: each receives the whole home answer, and its parser keeps one part of
// it.
constexpr InterfaceCall kHome{kModule, "home"};

// The one parameter of a view; none for an empty group, which sends nothing.
template <class Req>
std::optional<QueryParams> CourseOfGroup(Req& asked) {
  // Returning nullopt sends no request.
  if (asked.groupId.empty()) return std::nullopt;
  return QueryParams{{"course_id", ConvertUserGroupID(asked.groupId)}};
}

// The member `name` of `object` when it is an object; nullptr otherwise.
const Json::Value* ObjectMember(const Json::Value& object, const char* name) {
  const Json::Value& member = Member(object, name);
  return member.isObject() ? &member : nullptr;
}

// The answer's "data" when the root is an object and "data" one too.
const Json::Value* DataObject(const Json::Value& root) {
  const Json::Value* payload = Payload(root, Envelope::kData);
  return payload && payload->isObject() ? payload : nullptr;
}

// Movements by position, elements untested, each with its time from `time_member`.
void ReadMovements(const Json::Value& array, std::vector<QVTierPlanInoutItem>& items, const char* time_member) {
  // The elements are filled by position without being tested first, the same rule ParseHolder and
  // ParseRank use.
  FillByPosition(
      array, items,
      [time_member](const Json::Value& element, QVTierPlanInoutItem& item) {
        // ReadFields runs first and the time second. time is ByHand, so the table leaves it for
        // this line.
        ReadFields(element, item);
        ReadMillisecondsTime(element, time_member, item.time);
      },
      ElementRule::kEveryElement);
}

}  // namespace

void QVTierPlanMgr::Init() {
  static constexpr HandlerEntry<QVTierPlanMgr> kHandlers[] = {
      {kTierPlanHome, &QVTierPlanMgr::OnHomeRequest},         {kTierPlanHolder, &QVTierPlanMgr::OnHolderRequest},
      {kTierPlanRank, &QVTierPlanMgr::OnRankRequest},         {kTierPlanInout, &QVTierPlanMgr::OnInoutRequest},
      {kTierPlanHisInout, &QVTierPlanMgr::OnHisInoutRequest},
  };
  RegisterHandlers(this, kHandlers);
  // The list is a sync query. OnListQuery fills the list and returns false only when the file has
  // no strategy entries.
  RegisterSyncQuery(kTierPlanListQuery, SyncQueryHandler<QVTierPlanRequest, QVTierPlanList>(&OnListQuery));
}

void QVTierPlanMgr::OnHomeRequest(QvRequest* source) {
  // Same call and parameters as holder, rank and inout; only the parser differs.
  SendInterfaceRequest(source, &ParseHome, kHome, &CourseOfGroup<QVTierPlanHomeRequest>);
}

void QVTierPlanMgr::OnHolderRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseHolder, kHome, &CourseOfGroup<QVTierPlanHolderRequest>);
}

void QVTierPlanMgr::OnRankRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseRank, kHome, &CourseOfGroup<QVTierPlanRankRequest>);
}

void QVTierPlanMgr::OnInoutRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseInout, kHome, &CourseOfGroup<QVTierPlanInoutRequest>);
}

void QVTierPlanMgr::OnHisInoutRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseHisInout, {kModule, "inout"},
                       [](QVTierPlanHisInoutRequest& asked) -> std::optional<QueryParams> {
                         std::optional<int64_t> day = TradingDayMilliseconds(asked.tradingDay);
                         std::optional<QueryParams> params = CourseOfGroup(asked);
                         // An empty group or a day with no milliseconds value sends nothing.
                         if (!params || !day) return std::nullopt;
                         // tradingDay goes after course_id, as a number of milliseconds.
                         params->emplace_back("tradingDay", *day);
                         return params;
                       });
}

bool QVTierPlanMgr::OnListQuery(const QVTierPlanRequest& request, QVTierPlanList& list) {
  // Read anew for every question: the installation may replace the file at any time.
  return ParseLocalList(request, list, ReadLocalJsonFile(kModule, "list"));
}

bool QVTierPlanMgr::ParseLocalList(const QVTierPlanRequest& request, QVTierPlanList& list, const Json::Value& root) {
  const Json::Value* entries = LocalStrategyEntries(root);
  // With no entries the query fails, and list is left as it was.
  if (!entries) return false;
  // Entries are appended in file order, so anything already in list stays ahead of them.
  for (Json::ArrayIndex i = 0; i < entries->size(); ++i) {
    QVTierPlanListItem item;
    ReadFields((*entries)[i], item);
    ProductRight right = LookUpProductRight(item.power);
    // Unlike the quant products, a right held without a known end does not count as held here.
    if (right.held && right.expiry) {
      item.expiry = *right.expiry;
      item.hasPower = true;
    } else if (request.heldOnly) {
      continue;
    } else {
      // hasPower can be true here with no end. expiry, which is ByHand, keeps its default.
      item.hasPower = right.held;
    }
    list.items.push_back(std::move(item));
  }
  return true;
}

void QVTierPlanMgr::ParseHome(std::shared_ptr<QVTierPlanHomeRequest>& request, QVTierPlanHomeResponse& response,
                              const Json::Value& root) {
  // The home info is the whole "data" object, read by its table.
  ParseAnswer(request, response, root, kDataObject);
}

void QVTierPlanMgr::ParseHolder(std::shared_ptr<QVTierPlanHolderRequest>& request, QVTierPlanHolderResponse& response,
                                const Json::Value& root) {
  // request is set first, so an answer with nothing usable still names its request. data stays
  // unset unless a non-empty list is found.
  response.request = request;
  const Json::Value* data = DataObject(root);
  const Json::Value* hold = data ? ObjectMember(*data, "holdInfo") : nullptr;
  if (!hold) return;
  const Json::Value& list = Member(*hold, "list");
  // An empty list gives no Info record, the same result as a missing list.
  if (!list.isArray() || list.empty()) return;
  response.data = std::make_shared<QVTierPlanHolderInfo>();
  FillRecordsByPosition(list, response.data->items, ElementRule::kEveryElement);
}

void QVTierPlanMgr::ParseRank(std::shared_ptr<QVTierPlanRankRequest>& request, QVTierPlanRankResponse& response,
                              const Json::Value& root) {
  response.request = request;
  const Json::Value* data = DataObject(root);
  if (!data) return;
  const Json::Value& ranks = Member(*data, "historyRank");
  // As for the holder: no "historyRank", or an empty one, leaves data unset.
  if (!ranks.isArray() || ranks.empty()) return;
  response.data = std::make_shared<QVTierPlanRankInfo>();
  FillRecordsByPosition(ranks, response.data->items, ElementRule::kEveryElement);
}

void QVTierPlanMgr::ParseInout(std::shared_ptr<QVTierPlanInoutRequest>& request, QVTierPlanInoutResponse& response,
                               const Json::Value& root) {
  response.request = request;
  const Json::Value* data = DataObject(root);
  // Both "data" and "data.inOutInfo" must be objects.
  const Json::Value* movements = data ? ObjectMember(*data, "inOutInfo") : nullptr;
  if (!movements) return;
  auto info = std::make_shared<QVTierPlanInoutInfo>();
  // Unlike holder and rank, the Info record is created as soon as inOutInfo is an object, even
  // with no latest stock and no days.
  response.data = info;
  if (const Json::Value* latest = ObjectMember(*movements, "latestStock")) {
    info->latestStock.resize(1);
    ReadFields(*latest, info->latestStock.front());
    // The latest stock's time is read from "inTime", in milliseconds.
    ReadMillisecondsTime(*latest, "inTime", info->latestStock.front().time);
  }
  // Fills tabTradingDays. latestStock is ByHand, so this does not overwrite what was read above.
  ReadFields(*movements, *info);
}

void QVTierPlanMgr::ParseHisInout(std::shared_ptr<QVTierPlanHisInoutRequest>& request,
                                  QVTierPlanHisInoutResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataObject, [](const Json::Value& payload, QVTierPlanHisInoutInfo& info) {
    // History movements carry their time under "time" instead of "inTime".
    ReadMovements(Member(payload, "stocks"), info.items, "time");
  });
}

}  // namespace zel
