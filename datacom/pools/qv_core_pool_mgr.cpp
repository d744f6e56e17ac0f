/*
 * Serves the core-pool request types by sending each one to the module "corepool" under its own
 * path and parsing the JSON answer back into the matching response record. Init maps every request
 * type to an On...Request handler. Each handler passes SendInterfaceRequest a static parser, the
 * module and path, and, where the request has fields, a lambda that turns the asked record into
 * query parameters. Most parsers hand the whole answer to ParseAnswer, while the stock-all and
 * stock-detail parsers open it themselves to build a map or to judge the answer code.
 */
#include "datacom/pools/qv_core_pool_mgr.h"

#include <array>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_budget.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/request_values.h"
#include "datacom/pools/core_pool_watch_list.h"
#include "datacom/pools/qv_core_pool_fields.h"

namespace zel {

namespace {

// Constructed at namespace scope with the kCorePool slot, so this happens during static
// initialization of this translation unit rather than from Init.
const RegisterManager<QVCorePoolMgr> kRegistration(ManagerSlot::kCorePool);

constexpr char kModule[] = "corepool";

// The only answer code that refuses a stock's detail.
constexpr int32_t kStockDetailRefused = 400001;

// The texts of the table's codes whose entries are set, joined with ",".
template <size_t Size>
std::string JoinSetCodes(const std::array<bool, Size>& entries, std::span<const CodeText> table) {
  // Output follows table order, not flag order: with entries[2] and entries[5] set and a table
  // {1,"a"},{2,"b"},{5,"c"}, the result is "b,c", and with no flag set it is the empty string.
  // Every table code indexes entries directly, so each must be below Size.
  std::string joined;
  for (const CodeText& entry : table) {
    if (!entries[static_cast<size_t>(entry.code)]) continue;
    if (!joined.empty()) joined += ',';
    joined += entry.text;
  }
  return joined;
}

QueryParams StockParams(const QVStockKey& stock) {
  return QueryParams{{"market", MarketName(stock.market)}, {"symbol", StockCodeText(stock)}};
}

}  // namespace

void QVCorePoolMgr::Init() {
  static constexpr HandlerEntry<QVCorePoolMgr> kHandlers[] = {
      {kCorePoolTop, &QVCorePoolMgr::OnTopRequest},
      {kCorePoolIncomeStat, &QVCorePoolMgr::OnIncomeStatRequest},
      {kCorePoolStockAll, &QVCorePoolMgr::OnStockAllRequest},
      {kCorePoolStockList, &QVCorePoolMgr::OnStockListRequest},
      {kCorePoolStockDetail, &QVCorePoolMgr::OnStockDetailRequest},
      {kCorePoolReview, &QVCorePoolMgr::OnReviewRequest},
      {kCorePoolStockChangeHistory, &QVCorePoolMgr::OnStockChangeHistoryRequest},
      {kCorePoolEstimationChannel, &QVCorePoolMgr::OnEstimationChannelRequest},
  };
  RegisterHandlers(this, kHandlers);
}

// No parameter lambda is passed, so only the module and the path "top" reach SendInterfaceRequest.
void QVCorePoolMgr::OnTopRequest(QvRequest* source) { SendInterfaceRequest(source, &ParseTop, {kModule, "top"}); }

void QVCorePoolMgr::OnIncomeStatRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseIncomeStat, {kModule, "incomeStat"}, [](QVCorePoolIncomeStatRequest& asked) {
    // A zero period returns an empty list, so no timePeriod key is built at all; a period of 3
    // gives the single pair timePeriod=3.
    if (asked.timePeriod == 0) return QueryParams{};
    return QueryParams{{"timePeriod", asked.timePeriod}};
  });
}

void QVCorePoolMgr::OnStockAllRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseStockAll, {kModule, "stockAll"});
}

void QVCorePoolMgr::OnStockListRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseStockList, {kModule, "stockList"}, [](QVCorePoolStockListRequest& asked) {
    // Joined first so its emptiness can decide below whether selectTypes is sent: no flag set
    // gives std::nullopt for that key, unlike filterTags, which is passed even as an empty string.
    std::string select_types = JoinSetCodes(asked.selectTypes, kCorePoolSelectTypes);
    // filterLogic 0 is sent as "and", and any other value, such as 1 or 2, as "or".
    return QueryParams{
        {"sortField", TextOfCode(asked.sortField, kCorePoolStockListSortFields)},
        {"sortType", SortOrderText(asked.sortType, SortOrderScheme::kDescAsc)},
        {"pageNo", asked.pageNo},
        {"pageSize", asked.pageSize},
        {"onlyOptional", asked.onlyOptional},
        {"selectTypes", select_types.empty() ? std::nullopt : std::optional(select_types)},
        {"disableReview", asked.disableReview},
        {"filterLogic", asked.filterLogic != 0 ? "or" : "and"},
        {"filterTags", JoinSetCodes(asked.filterTags, kCorePoolQuantTags)},
    };
  });
}

void QVCorePoolMgr::OnStockDetailRequest(QvRequest* source) {
  // Only this builder returns std::optional, so a stock with an empty code yields no parameter
  // list instead of one with an empty symbol.
  SendInterfaceRequest(source, &ParseStockDetail, {kModule, "stockDetail"},
                       [](QVCorePoolStockDetailRequest& asked) -> std::optional<QueryParams> {
                         // A stock without a code has no detail to ask for.
                         if (asked.stock.code[0] == '\0') return std::nullopt;
                         QueryParams params = StockParams(asked.stock);
                         params.emplace_back("change", "0");
                         return params;
                       });
}

void QVCorePoolMgr::OnReviewRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseReview, {kModule, "review"},
                       [](QVCorePoolReviewRequest& asked) { return StockParams(asked.stock); });
}

void QVCorePoolMgr::OnStockChangeHistoryRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseStockChangeHistory, {kModule, "stockChangeHistory"},
                       [](QVCorePoolStockChangeHistoryRequest& asked) {
                         // The sort code goes through the change-history table rather than the
                         // stock-list one, and no select types or filter tags are sent.
                         return QueryParams{
                             {"sortField", TextOfCode(asked.sortField, kCorePoolChangeHistorySortFields)},
                             {"sortType", SortOrderText(asked.sortType, SortOrderScheme::kDescAsc)},
                             {"pageNo", asked.pageNo},
                             {"pageSize", asked.pageSize},
                             {"onlyOptional", asked.onlyOptional},
                         };
                       });
}

void QVCorePoolMgr::OnEstimationChannelRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseEstimationChannel, {kModule, "estimationChannel"},
                       [](QVCorePoolEstimationChannelRequest& asked) {
                         QueryParams params = StockParams(asked.stock);
                         params.emplace_back("period", asked.period);
                         return params;
                       });
}

void QVCorePoolMgr::ParseTop(std::shared_ptr<QVDataComRequest>& request, QVCorePoolTopResponse& response,
                             const Json::Value& root) {
  // ParseAnswer does all the reading here, from the response's field table with the data-object
  // form; the other one-line parsers below work the same way.
  ParseAnswer(request, response, root, kDataOfObjectRoot);
}

void QVCorePoolMgr::ParseIncomeStat(std::shared_ptr<QVCorePoolIncomeStatRequest>& request,
                                    QVCorePoolIncomeStatResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataOfObjectRoot);
}

void QVCorePoolMgr::ParseStockAll(std::shared_ptr<QVCorePoolStockAllRequest>& request,
                                  QVCorePoolStockAllResponse& response, const Json::Value& root) {
  constexpr AnswerForm kStockAllForm{.payload = PayloadType::kArray, .info = InfoCreation::kWhenRootIsObject};
  const Json::Value* stocks = OpenAnswer(request, response, root, kStockAllForm);
  // Without an info record the watch-list step is skipped too, while a missing payload with a
  // record present still reaches it with an empty map.
  if (!response.data) return;
  if (stocks) {
    for (const Json::Value& element : *stocks) {
      if (!element.isObject()) continue;
      // Charged once per object element before the insertion, even when that stock is already in
      // the map.
      ChargeRecords<std::pair<const QVStockKey, QVTimeTD>>(1);
      // A stock listed twice keeps the later time.
      ReadMillisecondsTime(element, "buyTime", (*response.data)[ReadStockKey(element)]);
    }
  }
  if (!request || !request->onlyOptional) return;
  // The map is replaced only when KeepWatchListStocks yields a value; otherwise the unfiltered map
  // stays.
  if (auto kept = KeepWatchListStocks(*response.data)) response.data = kept;
}

void QVCorePoolMgr::ParseStockList(std::shared_ptr<QVCorePoolStockListRequest>& request,
                                   QVCorePoolStockListResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataOfObjectRoot);
}

void QVCorePoolMgr::ParseStockDetail(std::shared_ptr<QVCorePoolStockDetailRequest>& request,
                                     QVCorePoolStockDetailResponse& response, const Json::Value& root) {
  const Json::Value* payload = OpenAnswer(request, response, root, kDataOfObjectRoot);
  if (!response.data) return;
  QVCorePoolStockDetailInfo& info = *response.data;
  // The code is read from the root, not from the payload: 400001 marks the answer refused, while
  // any other code, 0 included, counts as success.
  info.code = ReadInt(root, "code");
  response.success = info.code != kStockDetailRefused;
  if (!response.success) {
    // A refusal says why, and nothing under "data" counts.
    info.message = ReadWString(root, "message");
    return;
  }
  if (!payload) return;
  ReadFields(*payload, info);
  const Json::Value& returns = Member(*payload, "selectReturns");
  // Only the first entry of selectReturns is read; further entries are ignored, and a non-object
  // first entry skips the block.
  if (returns.isArray() && !returns.empty() && returns[0].isObject()) {
    ReadFields(returns[0], info.selectReturn);
    // Must come after the ReadFields above, so the payload's top-level count replaces whatever
    // that read left here.
    info.selectReturn.consecutiveCount = info.consecutiveCount;
  }
}

void QVCorePoolMgr::ParseReview(std::shared_ptr<QVCorePoolReviewRequest>& request, QVCorePoolReviewResponse& response,
                                const Json::Value& root) {
  ParseAnswer(request, response, root, kDataOfObjectRoot);
}

void QVCorePoolMgr::ParseStockChangeHistory(std::shared_ptr<QVCorePoolStockChangeHistoryRequest>& request,
                                            QVCorePoolStockChangeHistoryResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataOfObjectRoot);
}

void QVCorePoolMgr::ParseEstimationChannel(std::shared_ptr<QVCorePoolEstimationChannelRequest>& request,
                                           QVCorePoolEstimationChannelResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataOfObjectRoot);
}

}  // namespace zel
