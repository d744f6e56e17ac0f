/*
 * Serves the earnings-scan request types by sending each one to the module "earnscan" under its
 * own path and parsing the JSON answer into the matching response. Init maps the five request
 * types to their handlers. Each handler gives SendInterfaceRequest a static parser, the path and,
 * except for top, a lambda that builds the query from the asked record. Parsers go through
 * ParseAnswer, and all but ParseIndex add a lambda that fills the ByHand rows declared in
 * qv_earn_scan_fields.h.
 */
#include "datacom/pools/qv_earn_scan_mgr.h"

#include <string>

#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/request_values.h"
#include "datacom/pools/qv_earn_scan_fields.h"

namespace zel {

namespace {

const RegisterManager<QVEarnScanMgr> kRegistration(ManagerSlot::kEarnScan);

constexpr char kModule[] = "earnscan";

// sortField 3 is sent as "buildUpRate" and 6 as "lastPx"; the codes in this table run from 1 to 8.
constexpr CodeText kStockPoolSortFields[] = {
    {1, "tipsTime"},      {2, "maxRate"}, {3, "buildUpRate"}, {4, "selectedDay"},
    {5, "selectedPrice"}, {6, "lastPx"},  {7, "tipsNumber"},  {8, "pxChangeRate"},
};

}  // namespace

void QVEarnScanMgr::Init() {
  static constexpr HandlerEntry<QVEarnScanMgr> kHandlers[] = {
      {kEarnScanTop, &QVEarnScanMgr::OnTopRequest},
      {kEarnScanIndex, &QVEarnScanMgr::OnIndexRequest},
      {kEarnScanCluePool, &QVEarnScanMgr::OnCluePoolRequest},
      {kEarnScanStockDetail, &QVEarnScanMgr::OnStockDetailRequest},
      {kEarnScanStockPool, &QVEarnScanMgr::OnStockPoolRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVEarnScanMgr::OnTopRequest(QvRequest* source) { SendInterfaceRequest(source, &ParseTop, {kModule, "top"}); }

void QVEarnScanMgr::OnIndexRequest(QvRequest* source) {
  // timePeriod is sent even when it is zero, unlike the core pool's income-stat request, which
  // drops it.
  SendInterfaceRequest(source, &ParseIndex, {kModule, "index"}, [](QVEarnScanIndexRequest& asked) {
    return QueryParams{{"timePeriod", asked.timePeriod}};
  });
}

void QVEarnScanMgr::OnCluePoolRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseCluePool, {kModule, "cluePool"}, [](QVEarnScanCluePoolRequest& asked) {
    return QueryParams{{"pageNo", asked.pageNo}, {"pageSize", asked.pageSize}};
  });
}

void QVEarnScanMgr::OnStockDetailRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseStockDetail, {kModule, "stockDetail"}, [](QVEarnScanStockDetailRequest& asked) {
    // Same three keys as the core pool's detail query, but a stock with an empty code is still
    // sent.
    return QueryParams{
        {"market", MarketName(asked.stock.market)}, {"symbol", StockCodeText(asked.stock)}, {"change", "0"}};
  });
}

void QVEarnScanMgr::OnStockPoolRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseStockPool, {kModule, "stockPool"}, [](QVEarnScanStockPoolRequest& asked) {
    // The parser sees the corrected page.
    if (asked.pageNo == 0) asked.pageNo = 1;
    // With the correction above, pageNo 0 goes out as 1, while pageNo 3 goes unchanged.
    return QueryParams{
        {"poolType", asked.poolType},
        {"pageSize", asked.pageSize},
        {"pageNo", asked.pageNo},
        {"isUser", asked.isUser},
        {"sortField", TextOfCode(asked.sortField, kStockPoolSortFields)},
        {"sortType", SortOrderText(asked.sortType, SortOrderScheme::kDescAsc)},
    };
  });
}

void QVEarnScanMgr::ParseTop(std::shared_ptr<QVEarnScanTopRequest>& request, QVEarnScanTopResponse& response,
                             const Json::Value& root) {
  // Array payload; the lambda fills items in array order.
  constexpr AnswerForm kTopForm{.payload = PayloadType::kArray, .info = InfoCreation::kWhenRootIsObject};
  ParseAnswer(request, response, root, kTopForm,
              [](const Json::Value& payload, QVEarnScanTopInfo& info) { FillRecordsByPosition(payload, info.items); });
}

void QVEarnScanMgr::ParseIndex(std::shared_ptr<QVEarnScanIndexRequest>& request, QVEarnScanIndexResponse& response,
                               const Json::Value& root) {
  ParseAnswer(request, response, root, kDataObject);
}

void QVEarnScanMgr::ParseCluePool(std::shared_ptr<QVEarnScanCluePoolRequest>& request,
                                  QVEarnScanCluePoolResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataObject, [](const Json::Value& payload, QVEarnScanCluePoolInfo& info) {
    const Json::Value& list = Member(payload, "List");
    // A missing, non-array or empty "List" returns before ReadFields, so even total stays unread.
    if (!list.isArray() || list.empty()) return;
    ReadFields(payload, info);
    // An entry that is neither an object nor null ends the parse there.
    for (const Json::Value& entry : list) AppendRecords(Member(entry, "cardList"), info.cards);
  });
}

void QVEarnScanMgr::ParseStockDetail(std::shared_ptr<QVEarnScanStockDetailRequest>& request,
                                     QVEarnScanStockDetailResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataObject, [](const Json::Value& payload, QVEarnScanStockDetailInfo& info) {
    const Json::Value& card = Member(payload, "card");
    // A missing or non-object card leaves the card fields as they were, while record and pool are
    // still read.
    if (card.isObject()) ReadFields(card, info);
    // The record and the pool lie beside the card, not in it.
    ReadMember(payload, "record", info.record);
    AppendRecords(Member(payload, "pool"), info.pool);
  });
}

void QVEarnScanMgr::ParseStockPool(std::shared_ptr<QVEarnScanStockPoolRequest>& request,
                                   QVEarnScanStockPoolResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataObject, [](const Json::Value& payload, QVEarnScanStockPoolInfo& info) {
    ReadFields(payload, info);
    // Calendar and pool elements are read untested: one that is neither an object nor null ends the parse there.
    FillByPosition(
        Member(payload, "calendar"), info.calendar,
        [](const Json::Value& element, QVEarnScanCalendarEntry& entry, size_t index) {
          ReadFields(element, entry);
          // index gets its value only from the position FillByPosition passes, since its row is
          // ByHand and ReadFields leaves it alone.
          entry.index = static_cast<int32_t>(index);
        },
        ElementRule::kEveryElement);
    FillRecordsByPosition(Member(payload, "pool"), info.pool, ElementRule::kEveryElement);
  });
}

}  // namespace zel
