/*
 * Routes the two course advert request types to handlers that send interface calls to the module
 * "courseadv" and pass each answer to a static parser. The home call is sent for the signed-in
 * user and read by the shared answer parser. The close call carries the asked course number as its
 * one query parameter and notifies directly, and its parser fills the response from the root's
 * fields.
 */
#include "datacom/content/qv_course_adv_mgr.h"

#include "datacom/content/qv_course_adv_fields.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"

namespace zel {

namespace {

const RegisterManager<QVCourseAdvMgr> kRegistration(ManagerSlot::kCourseAdv);

constexpr char kModule[] = "courseadv";

}  // namespace

void QVCourseAdvMgr::Init() {
  static constexpr HandlerEntry<QVCourseAdvMgr> kHandlers[] = {
      {kCourseAdvHome, &QVCourseAdvMgr::OnHomeRequest},
      {kCourseAdvClose, &QVCourseAdvMgr::OnCloseRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVCourseAdvMgr::OnHomeRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseHome, {.module = kModule, .name = "home", .needsUser = true});
}

void QVCourseAdvMgr::OnCloseRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseClose, {.module = kModule, .name = "close", .notify = NotifyMode::NotifyDirect},
                       [](QVCourseAdvCloseRequest& asked) {
                         return QueryParams{{"courseNo", asked.courseNo}};
                       });
}

void QVCourseAdvMgr::ParseHome(std::shared_ptr<QVDataComRequest>& request, YQVCourseAdvResponse& response,
                               const Json::Value& root) {
  ParseAnswer(request, response, root, kDataOfObjectRoot);
}

void QVCourseAdvMgr::ParseClose(std::shared_ptr<QVCourseAdvCloseRequest>&, QVDataComResponse& response,
                                const Json::Value& root) {
  // A root that is no object leaves the response as it was constructed.
  if (root.isObject()) ReadFields(root, response);
}

}  // namespace zel
