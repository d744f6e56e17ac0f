/*
 * Serves the heat-rank detail request. Init registers one handler, which sends the stock's market
 * name and code text to heatrank/hotDetail. ParseHotDetail then reads the answer into the response
 * with the kDataOfObjectRoot form.
 */
#include "datacom/strategies/qv_heat_rank_mgr.h"

#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/request_values.h"
#include "datacom/strategies/qv_heat_rank_fields.h"

namespace zel {

namespace {

const RegisterManager<QVHeatRankMgr> kRegistration(ManagerSlot::kHeatRank);

}  // namespace

void QVHeatRankMgr::Init() {
  static constexpr HandlerEntry<QVHeatRankMgr> kHandlers[] = {
      {kHeatRankHotDetail, &QVHeatRankMgr::OnHotDetailRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVHeatRankMgr::OnHotDetailRequest(QvRequest* source) {
  // The builder returns parameters unconditionally, with no check of the stock such as the ETF
  // list makes.
  SendInterfaceRequest(source, &ParseHotDetail, {"heatrank", "hotDetail"}, [](QVHeatRankHotDetailRequest& asked) {
    return QueryParams{{"market", MarketName(asked.stock.market)}, {"symbol", StockCodeText(asked.stock)}};
  });
}

void QVHeatRankMgr::ParseHotDetail(std::shared_ptr<QVHeatRankHotDetailRequest>& request,
                                   QVHeatRankHotDetailResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataOfObjectRoot);
}

}  // namespace zel
