// The quant strategy products: the strategy list (50033), the held products of the local list file followed by
// the server's; the named queries "QVQuantPlanRequest" and "QVQuantPlanRequestDetail", answered from the local
// list file alone; and the five views of one strategy (50034 to 50038), each from its stock or ETF interface of
// the module "quantplan". Handlers run on the host's dispatching thread, parsers on the thread that delivers the
// completion, named queries on the asking thread; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_data_com_records.h"
#include "datacom/include/qv_quant_plan_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVQuantPlanMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnStrategyListRequest(QvRequest* source);
  void OnStrategyHomeRequest(QvRequest* source);
  void OnStrategyHoldRequest(QvRequest* source);
  void OnStrategyRankRequest(QvRequest* source);
  void OnStrategyTradeRequest(QvRequest* source);
  void OnStrategyLineRequest(QvRequest* source);

  // Named queries: each reads the local list file anew.
  static bool OnListQuery(const QVQuantPlanRequest& request, QVQuantPlanList& list);
  static bool OnDetailQuery(const QVQuantPlanRequestDetail& request, QVQuantPlanBrief& product);

  // The local list file's root: false when it lists no product. A product whose element is neither an object nor
  // null throws, after the products before it.
  static bool ParseLocalList(const QVQuantPlanRequest& request, QVQuantPlanList& list, const Json::Value& root);
  static bool ParseLocalDetail(const QVQuantPlanRequestDetail& request, QVQuantPlanBrief& product,
                               const Json::Value& root);
  // One element of the local list, with the user's right to it.
  static void ParseLocalItem(const Json::Value& element, QVQuantPlanBrief& product);

  // Parsers keep nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParseStrategyList(std::shared_ptr<QVDataComRequest>& request, QVQuantPlanRequestResponse& response,
                                const Json::Value& root);
  // The parsers of the five views live in qv_quant_plan_views.cpp, the others beside the handlers.
  static void ParseStrategyHome(std::shared_ptr<QVQuantPlanHomeRequest>& request, QVQuantPlanHomeResponse& response,
                                const Json::Value& root);
  static void ParseStrategyHold(std::shared_ptr<QVFolioCommonRequest>& request, QVFolioHoldResponse& response,
                                const Json::Value& root);
  static void ParseStrategyRank(std::shared_ptr<QVFolioCommonRequest>& request, QVFolioRankResponse& response,
                                const Json::Value& root);
  static void ParseStrategyTrade(std::shared_ptr<QVFolioCommonRequest>& request, QVFolioTradeResponse& response,
                                 const Json::Value& root);
  static void ParseStrategyLine(std::shared_ptr<QVQuantPlanLineRequest>& request, QVQuantPlanLineInfoResponse& response,
                                const Json::Value& root);
};

}  // namespace zel
