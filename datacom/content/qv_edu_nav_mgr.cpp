/*
 * Registers the one navigation request type, whose handler sends the "education" "navlist" call
 * for the signed-in user and whose static parser reads the root's code, message and groups, each
 * with its links, through the field tables.
 */
#include "datacom/content/qv_edu_nav_mgr.h"

#include "datacom/content/qv_edu_nav_fields.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"

namespace zel {

namespace {

const RegisterManager<QVEDUNavMgr> kRegistration(ManagerSlot::kEduNav);

}  // namespace

void QVEDUNavMgr::Init() {
  static constexpr HandlerEntry<QVEDUNavMgr> kHandlers[] = {
      {kEduNavNavList, &QVEDUNavMgr::OnNavListRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVEDUNavMgr::OnNavListRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseNavList, {.module = "education", .name = "navlist", .needsUser = true});
}

// A root that is no object leaves code, message and groups as constructed.
void QVEDUNavMgr::ParseNavList(std::shared_ptr<QVDataComRequest>&, QVEDUNavigationListResponse& response,
                               const Json::Value& root) {
  // The groups appended before an element that ends the parse still reach the window.
  if (root.isObject()) ReadFields(root, response);
}

}  // namespace zel
