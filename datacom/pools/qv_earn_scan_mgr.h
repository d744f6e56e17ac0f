// The earnings-scan picks: the latest picks (50001), the performance summary with its return curves (50002), the
// paged clue cards (50003), one stock's card, prices and clues (50004) and the paged stock pool with its calendar
// (50005), all by GET from the module "earnscan". Handlers run on the host's dispatching thread, parsers on the
// thread that delivers the completion; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_earn_scan_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVEarnScanMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnTopRequest(QvRequest* source);
  void OnIndexRequest(QvRequest* source);
  void OnCluePoolRequest(QvRequest* source);
  void OnStockDetailRequest(QvRequest* source);
  void OnStockPoolRequest(QvRequest* source);

  // Parsers keep nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParseTop(std::shared_ptr<QVEarnScanTopRequest>& request, QVEarnScanTopResponse& response,
                       const Json::Value& root);
  static void ParseIndex(std::shared_ptr<QVEarnScanIndexRequest>& request, QVEarnScanIndexResponse& response,
                         const Json::Value& root);
  static void ParseCluePool(std::shared_ptr<QVEarnScanCluePoolRequest>& request, QVEarnScanCluePoolResponse& response,
                            const Json::Value& root);
  static void ParseStockDetail(std::shared_ptr<QVEarnScanStockDetailRequest>& request,
                               QVEarnScanStockDetailResponse& response, const Json::Value& root);
  static void ParseStockPool(std::shared_ptr<QVEarnScanStockPoolRequest>& request,
                             QVEarnScanStockPoolResponse& response, const Json::Value& root);
};

}  // namespace zel
