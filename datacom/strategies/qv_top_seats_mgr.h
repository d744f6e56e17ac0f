// The top-seats list: the stocks of a trading day with their buy and sell figures and seat labels (50046), the
// latest trade date with a list (50047), the seats that bought and sold one listed stock (50048) and the active
// stocks (50049), all by GET from the module "topseats". Handlers run on the host's dispatching thread, parsers on
// the thread that delivers the completion; the manager holds no state.
#pragma once

#include <json/json.h>

#include <memory>

#include "datacom/include/qv_top_seats_records.h"
#include "datacom/plugin/qv_business_object.h"
#include "host/datamgr/qv_request.h"

namespace zel {

class QVTopSeatsMgr : public QVBusinessObject {
 public:
  void Init() override;
  void UnInit() override {}

  void OnDailyListRequest(QvRequest* source);
  void OnLatestTradeDateRequest(QvRequest* source);
  void OnDetailRequest(QvRequest* source);
  void OnActiveStockListRequest(QvRequest* source);

  // Parsers keep nothing of the manager, so a completion that arrives after the manager is gone is still sound.
  static void ParseDailyList(std::shared_ptr<QVTopSeatsGetDailyListRequest>& request,
                             QVTopSeatsGetDailyListResponse& response, const Json::Value& root);
  static void ParseLatestTradeDate(std::shared_ptr<QVTopSeatsGetLatestTradeDateRequest>& request,
                                   QVTopSeatsGetLatestTradeDateResponse& response, const Json::Value& root);
  // Buyers by buyAmount and sellers by sellAmount, largest first; seats without an amount (NaN) after all others;
  // equal amounts keep the answer's order.
  static void ParseDetail(std::shared_ptr<QVTopSeatsGetDetailRequest>& request, QVTopSeatsGetDetailResponse& response,
                          const Json::Value& root);
  static void ParseActiveStockList(std::shared_ptr<QVTopSeatsGetActiveStockListRequest>& request,
                                   QVTopSeatsGetActiveStockListResponse& response, const Json::Value& root);
};

}  // namespace zel
