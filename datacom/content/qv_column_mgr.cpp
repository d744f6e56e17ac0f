#include "datacom/content/qv_column_mgr.h"

#include <optional>
#include <string>
#include <utility>

#include "datacom/content/column_menu.h"
#include "datacom/content/qv_column_fields.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_budget.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/answer_reading.h"
#include "datacom/kit/answer_text.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/sync_query.h"
#include "host/datamgr/c_data_com_fun.h"
#include "host/datamgr/qv_base_data.h"

namespace zel {

namespace {

const RegisterManager<QVColumnMgr> kRegistration(ManagerSlot::kColumn);

constexpr char kModule[] = "column";
constexpr wchar_t kMenuCacheKey[] = L"ColumnDyna.data";

// The menu of an answer's root: the nodes of its "resObject" when the root is an object.
void ReadMenuAnswer(const Json::Value& root, QVColumnDynaResponse& response) {
  if (root.isObject()) ReadMenuNodes(Member(root, "resObject"), response.items);
}

// A menu replaces the kept one: an object root whose "resObject" holds nodes. A server's failure ("code" and
// "message" alone), null or an empty list is no menu. Only the menu is kept, so that an answer padded with what no
// node holds makes no later query read it again.
std::optional<std::string> KeptMenu(const Json::Value& root) {
  if (!root.isObject()) return std::nullopt;
  const Json::Value& nodes = Member(root, "resObject");
  if (!nodes.isArray() || nodes.empty()) return std::nullopt;
  return MenuText(root);
}

}  // namespace

void QVColumnMgr::Init() {
  RegisterSyncQuery(kColumnDynaQuery, SyncQueryHandler<QVColumnDynaRequest, QVColumnDynaResponse>(&OnColumnDynaQuery));
  static constexpr HandlerEntry<QVColumnMgr> kHandlers[] = {
      {kColumnColumnInfo, &QVColumnMgr::OnColumnInfoRequest},
      {kColumnColumnDyna, &QVColumnMgr::OnColumnDynaRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVColumnMgr::OnColumnInfoRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseColumnInfo, {kModule, "columnInfo"});
}

void QVColumnMgr::OnColumnDynaRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseColumnDyna, {.module = kModule, .name = "columndyna", .method = SendMethod::kPost},
                       [](QVDataComRequest&, RequestSetup<QVDataComRequest, QVColumnDynaResponse>& setup) {
                         setup.Add({{"version", QVBaseData::GetVersion()}});
                         // Only a menu read whole replaces the one kept before.
                         setup.SetCache(CacheMode::CacheInternal, kMenuCacheKey, CacheWhen::kReadWhole, &KeptMenu);
                       });
}

bool QVColumnMgr::OnColumnDynaQuery(const QVColumnDynaRequest&, QVColumnDynaResponse& response) {
  std::string kept;
  CDataComFun::GetInternalData(kMenuCacheKey, kept);
  // Kept by an earlier version or another client, the entry may hold more than the menu: it is read as an answer.
  AnswerBudget budget(kept.size());
  Json::Value root;
  if (!ParseAnswerText(kept, root) || !root.isObject()) return false;
  // Read aside, so that a menu that cannot be read leaves the answer empty rather than partial.
  QVColumnDynaResponse menu;
  ReadMenuAnswer(root, menu);
  response = std::move(menu);
  return true;
}

void QVColumnMgr::ParseColumnInfo(std::shared_ptr<QVDataComRequest>&, RspLiveStreamBarData& response,
                                  const Json::Value& root) {
  const Json::Value* entries = Payload(root, Envelope::kResObject);
  // Elements are read untested: one that is neither an object nor null ends the parse there.
  if (entries) {
    AppendRecords(*entries, response.items, ElementRule::kEveryElement);
  }
}

void QVColumnMgr::ParseColumnDyna(std::shared_ptr<QVDataComRequest>&, QVColumnDynaResponse& response,
                                  const Json::Value& root) {
  ReadMenuAnswer(root, response);
}

}  // namespace zel
