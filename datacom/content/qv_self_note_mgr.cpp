#include "datacom/content/qv_self_note_mgr.h"

#include <string>

#include "datacom/content/qv_self_note_fields.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/request_values.h"
#include "host/datamgr/qv_base_data.h"

namespace zel {

namespace {

const RegisterManager<QVSelfNoteMgr> kRegistration(ManagerSlot::kSelfNote);

// The information centre takes this request with the data manager's first option word 6.
constexpr int32_t kInfoCenterOption = 6;

// Every root that is an object gets an Info record, with times only from a "Data" array.
constexpr AnswerForm kTimesUnderData{
    .envelope = Envelope::kDataUpper, .payload = PayloadType::kArray, .info = InfoCreation::kWhenRootIsObject};

// "Exch", "Inst", "ProjectID" and "Uid" in the compact form of jsoncpp's FastWriter, line feed included, as the
// information centre receives it; the writer escapes whatever the texts hold.
std::string HisBody(const QVSelfNoteHisRequest& asked) {
  Json::Value body(Json::objectValue);
  body["Uid"] = QVBaseData::GetUserID();
  body["ProjectID"] = QVBaseData::GetSysProductID();
  body["Exch"] = MarketName(asked.stock.market);
  body["Inst"] = StockCodeText(asked.stock);
  return Json::FastWriter().write(body);
}

}  // namespace

void QVSelfNoteMgr::Init() {
  static constexpr HandlerEntry<QVSelfNoteMgr> kHandlers[] = {{kSelfNoteHis, &QVSelfNoteMgr::OnHisRequest}};
  RegisterHandlers(this, kHandlers);
}

void QVSelfNoteMgr::OnHisRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseHis, {"selfnote", "his", SendMethod::kPostInfoCenter},
                       [](QVSelfNoteHisRequest& asked, auto& setup) {
                         setup.SetFirstOption(kInfoCenterOption);
                         setup.request().body = HisBody(asked);
                       });
}

void QVSelfNoteMgr::ParseHis(std::shared_ptr<QVSelfNoteHisRequest>& request, QVSelfNoteHisResponse& response,
                             const Json::Value& root) {
  ParseAnswer(request, response, root, kTimesUnderData, [](const Json::Value& payload, QVSelfNoteHisInfo& info) {
    // Whole seconds, unlike the feature servers' milliseconds; an element that is no number is second 0.
    FillByPosition(
        payload, info.times, [](const Json::Value& element, QVTimeTD& time) { time = BareSecondsTime(element); },
        ElementRule::kEveryElement);
  });
}

}  // namespace zel
