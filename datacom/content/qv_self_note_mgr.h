// The stock-notes history: the times of the signed-in user's notes on one stock (50029), by the information
// centre's POST to the module "selfnote". The handler runs on the host's dispatching thread, the parser on the
// thread that delivers the completion; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_self_note_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVSelfNoteMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnHisRequest(QvRequest* source);

  // Parsers keep nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParseHis(std::shared_ptr<QVSelfNoteHisRequest>& request, QVSelfNoteHisResponse& response,
                       const Json::Value& root);
};

}  // namespace zel
