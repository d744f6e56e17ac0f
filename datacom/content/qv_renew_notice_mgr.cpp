#include "datacom/content/qv_renew_notice_mgr.h"

#include "datacom/content/qv_renew_notice_fields.h"
#include "datacom/content/renew_reminder.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_reading.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/user_rights.h"

namespace zel {

namespace {

const RegisterManager<QVRenewNoticeMgr> kRegistration(ManagerSlot::kRenewNotice);

// The course numbers as the server knows them (left out when there are none) and the renewal flag.
Json::Value RenewQueryBody(const QVRenewNoticeRenewQueryRequest& asked) {
  Json::Value body(Json::objectValue);
  if (!asked.courseNos.empty()) {
    Json::Value& courses = body["courseNos"] = Json::Value(Json::arrayValue);
    for (const std::string& course : asked.courseNos) courses.append(datacom::ConvertUserGroupID(course));
  }
  body["renewFlag"] = asked.renewFlag;
  return body;
}

}  // namespace

void QVRenewNoticeMgr::Init() {
  static constexpr HandlerEntry<QVRenewNoticeMgr> kHandlers[] = {
      {kRenewNoticeRenewQuery, &QVRenewNoticeMgr::OnRenewQueryRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVRenewNoticeMgr::OnRenewQueryRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseRenewQuery,
                       {.module = "renewnotice", .name = "renewQuery", .method = SendMethod::kPost, .needsUser = true},
                       [](QVRenewNoticeRenewQueryRequest& asked,
                          RequestSetup<QVRenewNoticeRenewQueryRequest, QVRenewNoticeRenewQueryResponse>& setup) {
                         setup.SetBody(RenewQueryBody(asked));
                         setup.SetFirstOption(3);
                       });
}

void QVRenewNoticeMgr::ParseRenewQuery(std::shared_ptr<QVRenewNoticeRenewQueryRequest>& request,
                                       QVRenewNoticeRenewQueryResponse& response, const Json::Value& root) {
  if (!root.isObject()) return;
  response.request = request;
  response.data = std::make_shared<QVRenewNoticeRenewQueryInfo>();
  const Json::Value& data = Member(root, "data");
  if (data.isObject()) DecideReminder(data, *request, *response.data);
}

}  // namespace zel
