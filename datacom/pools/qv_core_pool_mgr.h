// The core-company pool: the latest picks (50006), the pool's performance with its return curves (50007), the buy
// times of all pool stocks, optionally only those on the user's watch lists (50008), the sorted and filtered stock
// list (50009), one stock's pick record (50010) and review (50011), the history of the pool's changes (50012) and a
// stock's valuation band (50013), all by GET from the module "corepool". Handlers run on the host's dispatching
// thread, parsers on the thread that delivers the completion; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_core_pool_records.h"
#include "datacom/include/qv_data_com_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVCorePoolMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnTopRequest(QvRequest* source);
  void OnIncomeStatRequest(QvRequest* source);
  void OnStockAllRequest(QvRequest* source);
  void OnStockListRequest(QvRequest* source);
  void OnStockDetailRequest(QvRequest* source);
  void OnReviewRequest(QvRequest* source);
  void OnStockChangeHistoryRequest(QvRequest* source);
  void OnEstimationChannelRequest(QvRequest* source);

  // Parsers keep nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParseTop(std::shared_ptr<QVDataComRequest>& request, QVCorePoolTopResponse& response,
                       const Json::Value& root);
  static void ParseIncomeStat(std::shared_ptr<QVCorePoolIncomeStatRequest>& request,
                              QVCorePoolIncomeStatResponse& response, const Json::Value& root);
  // Asks the host's data manager for the user's watch lists when the request wants only those stocks.
  static void ParseStockAll(std::shared_ptr<QVCorePoolStockAllRequest>& request, QVCorePoolStockAllResponse& response,
                            const Json::Value& root);
  static void ParseStockList(std::shared_ptr<QVCorePoolStockListRequest>& request,
                             QVCorePoolStockListResponse& response, const Json::Value& root);
  static void ParseStockDetail(std::shared_ptr<QVCorePoolStockDetailRequest>& request,
                               QVCorePoolStockDetailResponse& response, const Json::Value& root);
  static void ParseReview(std::shared_ptr<QVCorePoolReviewRequest>& request, QVCorePoolReviewResponse& response,
                          const Json::Value& root);
  static void ParseStockChangeHistory(std::shared_ptr<QVCorePoolStockChangeHistoryRequest>& request,
                                      QVCorePoolStockChangeHistoryResponse& response, const Json::Value& root);
  static void ParseEstimationChannel(std::shared_ptr<QVCorePoolEstimationChannelRequest>& request,
                                     QVCorePoolEstimationChannelResponse& response, const Json::Value& root);
};

}  // namespace zel
