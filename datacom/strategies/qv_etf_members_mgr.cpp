/*
 * Serves the ETF member-list request. Init registers one handler, which builds the query from the
 * asked stock and sends it to etfmembers/etfMemberList. ParseEtfMemberList later reads the answer,
 * whose payload is an array, into items and takes the report date from the first item.
 */
#include "datacom/strategies/qv_etf_members_mgr.h"

#include <optional>
#include <string>

#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/request_values.h"
#include "datacom/strategies/qv_etf_members_fields.h"
#include "host/datamgr/qv_base_data_convert.h"

namespace zel {

namespace {

const RegisterManager<QVEtfMembersMgr> kRegistration(ManagerSlot::kEtfMembers);

// The request is echoed and the list created only for an object root, whatever its "data".
constexpr AnswerForm kMemberListForm{
    .payload = PayloadType::kArray, .info = InfoCreation::kWhenRootIsObject, .echoRequest = false};

}  // namespace

void QVEtfMembersMgr::Init() {
  static constexpr HandlerEntry<QVEtfMembersMgr> kHandlers[] = {
      {kEtfMembersEtfMemberList, &QVEtfMembersMgr::OnEtfMemberListRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVEtfMembersMgr::OnEtfMemberListRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseEtfMemberList, {"etfmembers", "etfMemberList"},
                       [](QVEtfMembersEtfMemberListRequest& asked) -> std::optional<QueryParams> {
                         std::string code = StockCodeText(asked.stock);
                         // A stock whose code text is empty yields no parameters at all, rather
                         // than a query with an empty symbol.
                         if (code.empty()) return std::nullopt;
                         // The market is converted for the HTTP side from the local market and the
                         // code. A compliance of 0 is left out of the query; any other value is
                         // sent.
                         return QueryParams{
                             {"market", QVBaseDataConvert::LocalToHttpMarket(asked.stock.market, code)},
                             {"symbol", code},
                             {"compliance", asked.compliance != 0 ? std::optional(asked.compliance) : std::nullopt},
                         };
                       });
}

void QVEtfMembersMgr::ParseEtfMemberList(std::shared_ptr<QVEtfMembersEtfMemberListRequest>& request,
                                         QVEtfMembersEtfMemberListResponse& response, const Json::Value& root) {
  // The request is attached here by hand, and only for an object root, because kMemberListForm has
  // echoRequest turned off.
  if (root.isObject()) response.request = request;
  ParseAnswer(request, response, root, kMemberListForm,
              [](const Json::Value& payload, QVEtfMembersEtfMemberListInfo& info) {
                // The array's elements fill items by position, in answer order.
                FillRecordsByPosition(payload, info.items);
                // An empty list leaves reportDate at its default. Otherwise the first item's date
                // stands for the whole list.
                if (!info.items.empty()) info.reportDate = info.items.front().reportDate;
              });
}

}  // namespace zel
