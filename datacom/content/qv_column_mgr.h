// The column area: the live bar (50030, GET ("column", "columnInfo")) and the column menu (50039, POST
// ("column", "columndyna")), whose raw answer the host keeps as "ColumnDyna.data" once it was read whole; the named
// query "QVColumnDynaRequest" answers that kept menu without asking the server. Handlers run on the host's
// dispatching thread, parsers on the thread that delivers the completion, the named query on the asking thread;
// the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_column_records.h"
#include "datacom/include/qv_data_com_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVColumnMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnColumnInfoRequest(QvRequest* source);
  void OnColumnDynaRequest(QvRequest* source);

  // The named query: the kept menu, whole or not at all.
  static bool OnColumnDynaQuery(const QVColumnDynaRequest& request, QVColumnDynaResponse& response);

  // Parsers keep nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParseColumnInfo(std::shared_ptr<QVDataComRequest>& request, RspLiveStreamBarData& response,
                              const Json::Value& root);
  static void ParseColumnDyna(std::shared_ptr<QVDataComRequest>& request, QVColumnDynaResponse& response,
                              const Json::Value& root);
};

}  // namespace zel
