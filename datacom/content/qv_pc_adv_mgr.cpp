#include "datacom/content/qv_pc_adv_mgr.h"

#include <cstdint>
#include <mutex>
#include <string_view>
#include <utility>

#include "datacom/content/qv_pc_adv_fields.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_budget.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/answer_reading.h"
#include "datacom/kit/answer_text.h"
#include "datacom/kit/data_com_notify.h"
#include "datacom/kit/data_com_senders.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/sync_query.h"
#include "datacom/plugin/qv_business_manager.h"

namespace zel {

namespace {

const RegisterManager<QVPcAdvMgr> kRegistration(ManagerSlot::kPcAdv);

constexpr InterfaceCall kDisplayCall{"pcadv", "getDisplay"};

// What the synchronous request's completion found. The completion owns it with the query, so that a host that
// completes the request late, even after the query has returned, writes into something that still exists.
struct DisplayOutcome {
  std::mutex mutex;
  QVPcAdvDisplayInfo info;
  bool answered = false;
};

// The whole body is parsed within its budget; only an object root with a "resObject" object answers. An answer
// refused for its size, or one that memory cannot hold, answers nothing, and the host hears why.
void ReadDisplayAnswer(const ParamReqInfo& request, const char* body, uint32_t length, DisplayOutcome& outcome) {
  if (!body || length == 0) return;
  QVPcAdvDisplayInfo info;
  try {
    AnswerBudget budget(length);
    Json::Value root;
    std::string not_json;
    if (!ParseAnswerText(std::string_view(body, length), root, &not_json)) {
      ReportFailedAnswer(request, not_json);
      return;
    }
    if (!root.isObject()) return;
    const Json::Value& display = Member(root, "resObject");
    if (!display.isObject()) return;
    ReadFields(display, info);
  } catch (const AnswerRefused& refused) {
    ReportFailedAnswer(request, refused.what());
    return;
  } catch (const ParseOutOfMemory& failed) {
    ReportFailedAnswer(request, failed.what());
    return;
  }
  std::lock_guard lock(outcome.mutex);
  outcome.info = std::move(info);
  outcome.answered = true;
}

}  // namespace

void QVPcAdvMgr::Init() {
  static constexpr HandlerEntry<QVPcAdvMgr> kHandlers[] = {{kPcAdvDisplay, &QVPcAdvMgr::OnDisplayRequest}};
  RegisterHandlers(this, kHandlers);
  RegisterSyncQuery(kPcAdvDisplayQuery,
                    SyncQueryHandler<QVPcAdvDisplayRequest, QVPcAdvDisplayResponse>(&OnDisplayQuery));
}

void QVPcAdvMgr::OnDisplayRequest(QvRequest* source) { SendInterfaceRequest(source, &ParseDisplay, kDisplayCall); }

bool QVPcAdvMgr::OnDisplayQuery(const QVPcAdvDisplayRequest&, QVPcAdvDisplayResponse& response) {
  auto outcome = std::make_shared<DisplayOutcome>();
  auto request = std::make_shared<ParamReqInfo>();
  request->url = QVBusinessManager::GetInstance().GetUrl(kDisplayCall.module, kDisplayCall.name);
  request->callback = [outcome](std::shared_ptr<ReqInfo> self, const char* body, uint32_t length) {
    if (self) ReadDisplayAnswer(static_cast<const ParamReqInfo&>(*self), body, length, *outcome);
  };
  CreateGetInterfaceSync(std::move(request));
  std::lock_guard lock(outcome->mutex);
  if (!outcome->answered) return false;
  response.data = std::make_shared<QVPcAdvDisplayInfo>(outcome->info);
  return true;
}

void QVPcAdvMgr::ParseDisplay(std::shared_ptr<QVPcAdvDisplayRequest>& request, QVPcAdvDisplayResponse& response,
                              const Json::Value& root) {
  // Any object root delivers an info, with its defaults when "resObject" is missing or no object.
  constexpr AnswerForm kDisplayForm{.envelope = Envelope::kResObject, .info = InfoCreation::kWhenRootIsObject};
  ParseAnswer(request, response, root, kDisplayForm);
}

}  // namespace zel
