/*
 * Sends the renewal query as a POST with first option 3 and a JSON body built by hand from the
 * asked course numbers and renewal flag. The parser keeps the asked request in the response and
 * leaves the reminder to DecideReminder, which reads the answer's "data" object together with that
 * request.
 */
#include "datacom/content/qv_renew_notice_mgr.h"

#include <cstddef>
#include <string>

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

// The course numbers as the server knows them (left out when there are none) and the renewal flag: compact JSON but
// for the ", " that the server's form puts between course numbers.
std::string RenewQueryBody(const QVRenewNoticeRenewQueryRequest& asked) {
  std::string body = "{";
  // With no course numbers the key is left out, and the body is only {"renewFlag":true} or
  // {"renewFlag":false}.
  if (!asked.courseNos.empty()) {
    body += "\"courseNos\":[";
    for (size_t i = 0; i < asked.courseNos.size(); ++i) {
      if (i > 0) body += ", ";
      // Each converted number is written as its own JSON value, so texts come out quoted and
      // escaped; two numbers give [a, b].
      body += JsonBodyText(Json::Value(datacom::ConvertUserGroupID(asked.courseNos[i])));
    }
    // The trailing comma is sound because "renewFlag" always follows.
    body += "],";
  }
  body += asked.renewFlag ? "\"renewFlag\":true}" : "\"renewFlag\":false}";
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
                         setup.SetBodyText(RenewQueryBody(asked));
                         setup.SetFirstOption(3);
                       });
}

void QVRenewNoticeMgr::ParseRenewQuery(std::shared_ptr<QVRenewNoticeRenewQueryRequest>& request,
                                       QVRenewNoticeRenewQueryResponse& response, const Json::Value& root) {
  if (!root.isObject()) return;
  response.request = request;
  // Every object root gets an info record; when "data" is missing or no object, that record keeps
  // its defaults.
  response.data = std::make_shared<QVRenewNoticeRenewQueryInfo>();
  const Json::Value& data = Member(root, "data");
  if (data.isObject()) DecideReminder(data, *request, *response.data);
}

}  // namespace zel
