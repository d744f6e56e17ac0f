// The limit-up watch board: the trading days with data (50050), the monitor list with its pool counts (50051), the
// main plates (50052), the ranked list (50053), the board statistics (50054), the statistics list of one board
// level (50055) and the comparison with the previous day (50056), all by GET from the module "limitwatch".
// Handlers run on the host's dispatching thread, parsers on the thread that delivers the completion; the manager
// holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_data_com_records.h"
#include "datacom/include/qv_limit_watch_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVLimitWatchMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnCalendarRequest(QvRequest* source);
  void OnMonitorRequest(QvRequest* source);
  void OnMainPlateRequest(QvRequest* source);
  void OnRankRequest(QvRequest* source);
  void OnStatGroupRequest(QvRequest* source);
  void OnStatListRequest(QvRequest* source);
  void OnCompareRequest(QvRequest* source);

  // Parsers keep nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParseCalendar(std::shared_ptr<QVDataComRequest>& request, QVLimitBoardCalendarResponse& response,
                            const Json::Value& root);
  static void ParseMonitor(std::shared_ptr<QVLimitBoardMonitorRequest>& request, QVLimitBoardMonitorResponse& response,
                           const Json::Value& root);
  static void ParseMainPlate(std::shared_ptr<QVLimitWatchTradeDayRequest>& request,
                             QVLimitBoardMainPlateResponse& response, const Json::Value& root);
  static void ParseRank(std::shared_ptr<QVLimitBoardRankRequest>& request, QVLimitBoardRankResponse& response,
                        const Json::Value& root);
  static void ParseStatGroup(std::shared_ptr<QVLimitWatchTradeDayRequest>& request,
                             QVLimitBoardStatGroupResponse& response, const Json::Value& root);
  static void ParseStatList(std::shared_ptr<QVLimitBoardStatListRequest>& request,
                            QVLimitBoardStatListResponse& response, const Json::Value& root);
  static void ParseCompare(std::shared_ptr<QVLimitWatchTradeDayRequest>& request, QVLimitBoardCompareResponse& response,
                           const Json::Value& root);
  // A board member of the statistics groups: an object with "stockNum" and "upPromotion"; anything else leaves
  // `entry` as it is.
  static void ParseBoardStat(const Json::Value& board, QVLimitBoardStatEntry& entry);
};

}  // namespace zel
