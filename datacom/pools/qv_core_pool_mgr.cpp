#include "datacom/pools/qv_core_pool_mgr.h"

#include <cstring>
#include <string>

#include "datacom/core/answer_reading.h"
#include "datacom/core/interface_request.h"
#include "datacom/core/register_manager.h"
#include "datacom/core/request_values.h"
#include "datacom/pools/core_pool_watch_list.h"
#include "datacom/pools/earn_scan_curve.h"

namespace zel {

namespace {

const RegisterManager<QVCorePoolMgr> kRegistration(ManagerSlot::kCorePool);

constexpr char kModule[] = "corepool";

constexpr CodeText kStockListSortFields[] = {
    {1, "pxChangeRate"}, {2, "buyPrice"},         {3, "returns"},     {4, "buyTime"},
    {5, "selectType"},   {6, "consecutiveCount"}, {7, "selectCount"},
};

constexpr CodeText kChangeHistorySortFields[] = {
    {8, "selectedType"},
    {9, "lastPx"},
    {10, "time"},
    {11, "reportDate"},
};

constexpr CodeText kQuantTags[] = {
    {1, "quant_vigor"},      {2, "quant_skyrise"},  {3, "quant_inroad"},   {4, "quant_topup"},
    {5, "quant_reportscan"}, {6, "quant_goldseed"}, {7, "quant_floordig"},
};

constexpr MemberField<QVCorePoolTopItem> kTopItemFields[] = {
    {"symbol", &QVCorePoolTopItem::stock},
    {"buyPrice", &QVCorePoolTopItem::buyPrice},
    {"buyTime", &QVCorePoolTopItem::buyTime},
    {"selectType", &QVCorePoolTopItem::selectType},
    {"selectTypeLabel", &QVCorePoolTopItem::selectTypeLabel},
    {"maxPrice", &QVCorePoolTopItem::maxPrice},
    {"maxPct", &QVCorePoolTopItem::maxPct},
    {"consecutiveCount", &QVCorePoolTopItem::consecutiveCount},
    {"selectCount", &QVCorePoolTopItem::selectCount},
    {"totalCount", &QVCorePoolTopItem::totalCount},
};

constexpr MemberField<QVCorePoolIncomeStatInfo> kIncomeStatFields[] = {
    {"updateTime", &QVCorePoolIncomeStatInfo::updateTime},
    {"currentEarnings", &QVCorePoolIncomeStatInfo::currentEarnings},
    {"annualizedReturn", &QVCorePoolIncomeStatInfo::annualizedReturn},
    {"maxUp", &QVCorePoolIncomeStatInfo::maxUp},
    {"overCumulativeReturns", &QVCorePoolIncomeStatInfo::overCumulativeReturns},
};

constexpr MemberField<QVCorePoolStockListItem> kStockListItemFields[] = {
    {"symbol", &QVCorePoolStockListItem::stock},
    {"name", &QVCorePoolStockListItem::name},
    {"lastPx", &QVCorePoolStockListItem::lastPx},
    {"pxChangeRate", &QVCorePoolStockListItem::pxChangeRate},
    {"buyTime", &QVCorePoolStockListItem::buyTime},
    {"buyPrice", &QVCorePoolStockListItem::buyPrice},
    {"returns", &QVCorePoolStockListItem::returns},
    {"maxPrice", &QVCorePoolStockListItem::maxPrice},
    {"maxPct", &QVCorePoolStockListItem::maxPct},
    {"selectType", &QVCorePoolStockListItem::selectType},
    {"selectTypeLabel", &QVCorePoolStockListItem::selectTypeLabel},
    {"selectCount", &QVCorePoolStockListItem::selectCount},
    {"consecutiveCount", &QVCorePoolStockListItem::consecutiveCount},
    {"totalCount", &QVCorePoolStockListItem::totalCount},
    {"review", &QVCorePoolStockListItem::review},
    {"reviewUpdateTime", &QVCorePoolStockListItem::reviewUpdateTime},
};

constexpr MemberField<QVCorePoolStockDetailInfo> kStockDetailFields[] = {
    {"buyTime", &QVCorePoolStockDetailInfo::buyTime},
    {"buyPrice", &QVCorePoolStockDetailInfo::buyPrice},
    {"returns", &QVCorePoolStockDetailInfo::returns},
    {"selectType", &QVCorePoolStockDetailInfo::selectType},
    {"selectTypeLabel", &QVCorePoolStockDetailInfo::selectTypeLabel},
    {"consecutiveCount", &QVCorePoolStockDetailInfo::consecutiveCount},
    {"selectCount", &QVCorePoolStockDetailInfo::selectCount},
    {"totalCount", &QVCorePoolStockDetailInfo::totalCount},
    {"reviewUpdateTime", &QVCorePoolStockDetailInfo::reviewUpdateTime},
    {"review", &QVCorePoolStockDetailInfo::review},
    {"financialReportTime", &QVCorePoolStockDetailInfo::financialReportTime},
};

constexpr MemberField<QVCorePoolSelectRecord> kSelectRecordFields[] = {
    {"feedTimestamp", &QVCorePoolSelectRecord::feedTimestamp},
    {"price", &QVCorePoolSelectRecord::price},
    {"isSelected", &QVCorePoolSelectRecord::isSelected},
};

constexpr MemberField<QVCorePoolSelectReturn> kSelectReturnFields[] = {
    {"buyTime", &QVCorePoolSelectReturn::buyTime},
    {"sellTime", &QVCorePoolSelectReturn::sellTime},
    {"returns", &QVCorePoolSelectReturn::returns},
    {"winBenchmark", &QVCorePoolSelectReturn::winBenchmark},
};

constexpr MemberField<QVCorePoolReviewInfo> kReviewFields[] = {
    {"reviewUpdateTime", &QVCorePoolReviewInfo::reviewUpdateTime},
    {"review", &QVCorePoolReviewInfo::review},
};

constexpr MemberField<QVCorePoolStockChangeItem> kChangeItemFields[] = {
    {"symbol", &QVCorePoolStockChangeItem::stock},          {"name", &QVCorePoolStockChangeItem::name},
    {"lastPx", &QVCorePoolStockChangeItem::lastPx},         {"time", &QVCorePoolStockChangeItem::time},
    {"reportDate", &QVCorePoolStockChangeItem::reportDate},
};

// The only answer code that refuses a stock's detail.
constexpr int32_t kStockDetailRefused = 400001;

// The code of a host's key, which need not end in a NUL within its field.
std::string StockCodeText(const QVStockKey& stock) {
  return std::string(stock.code, strnlen(stock.code, kStockCodeSize));
}

// The codes whose entries are set, as their texts joined with ",".
template <size_t Size>
std::string JoinSetCodes(const std::array<bool, Size>& entries, std::span<const CodeText> table) {
  std::string joined;
  for (const CodeText& entry : table) {
    if (!entries[static_cast<size_t>(entry.code)]) continue;
    if (!joined.empty()) joined += ',';
    joined += entry.text;
  }
  return joined;
}

constexpr CodeText kSelectTypes[] = {{1, "1"}, {2, "2"}, {3, "3"}};

// A quant tag's code of its text; 0 for a text outside the table.
int32_t QuantTagCode(const std::string& text) {
  for (const CodeText& entry : kQuantTags) {
    if (text == entry.text) return entry.code;
  }
  return 0;
}

// Only the periods the pool knows pass.
int32_t KnownPeriod(uint64_t period) {
  auto low = static_cast<uint32_t>(period);
  return low == 1 || low == 3 || low == 5 ? static_cast<int32_t>(low) : 0;
}

QueryParams StockParams(const QVStockKey& stock) {
  return QueryParams{{"market", MarketName(stock.market)}, {"symbol", StockCodeText(stock)}};
}

const Json::Value* DataObject(const Json::Value& root) {
  const Json::Value* payload = Payload(root, Envelope::kData);
  return payload && payload->isObject() ? payload : nullptr;
}

}  // namespace

void QVCorePoolMgr::Init() {
  static constexpr HandlerEntry<QVCorePoolMgr> kHandlers[] = {
      {50006, &QVCorePoolMgr::OnTopRequest},
      {50007, &QVCorePoolMgr::OnIncomeStatRequest},
      {50008, &QVCorePoolMgr::OnStockAllRequest},
      {50009, &QVCorePoolMgr::OnStockListRequest},
      {50010, &QVCorePoolMgr::OnStockDetailRequest},
      {50011, &QVCorePoolMgr::OnReviewRequest},
      {50012, &QVCorePoolMgr::OnStockChangeHistoryRequest},
      {50013, &QVCorePoolMgr::OnEstimationChannelRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVCorePoolMgr::OnTopRequest(QvRequest* source) { SendInterfaceRequest(source, &ParseTop, {kModule, "top"}); }

void QVCorePoolMgr::OnIncomeStatRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseIncomeStat, {kModule, "incomeStat"}, [](QVCorePoolIncomeStatRequest& asked) {
    if (asked.timePeriod == 0) return QueryParams{};
    return QueryParams{{"timePeriod", asked.timePeriod}};
  });
}

void QVCorePoolMgr::OnStockAllRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseStockAll, {kModule, "stockAll"});
}

void QVCorePoolMgr::OnStockListRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseStockList, {kModule, "stockList"}, [](QVCorePoolStockListRequest& asked) {
    std::string select_types = JoinSetCodes(asked.selectTypes, kSelectTypes);
    return QueryParams{
        {"sortField", TextOfCode(asked.sortField, kStockListSortFields)},
        {"sortType", SortOrderText(asked.sortType, SortOrderScheme::kDescAsc)},
        {"pageNo", asked.pageNo},
        {"pageSize", asked.pageSize},
        {"onlyOptional", asked.onlyOptional},
        {"selectTypes", select_types.empty() ? std::nullopt : std::optional(select_types)},
        {"disableReview", asked.disableReview},
        {"filterLogic", asked.filterLogic != 0 ? "or" : "and"},
        {"filterTags", JoinSetCodes(asked.filterTags, kQuantTags)},
    };
  });
}

void QVCorePoolMgr::OnStockDetailRequest(QvRequest* source) {
  // A stock without a code has no detail to ask for.
  const auto* asked = source ? static_cast<const QVCorePoolStockDetailRequest*>(source->parameters) : nullptr;
  if (!asked || asked->stock.code[0] == '\0') return;
  SendInterfaceRequest(source, &ParseStockDetail, {kModule, "stockDetail"}, [](QVCorePoolStockDetailRequest& asked) {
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
                         return QueryParams{
                             {"sortField", TextOfCode(asked.sortField, kChangeHistorySortFields)},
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

void QVCorePoolMgr::ParseTop(std::shared_ptr<QVDataComRequest>&, QVCorePoolTopResponse& response,
                             const Json::Value& root) {
  if (!root.isObject()) return;
  response.data = std::make_shared<QVCorePoolTopInfo>();
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  FillByPosition(
      Member(*payload, "list"), response.data->list,
      [](const Json::Value& element, QVCorePoolTopItem& item) { ReadFields(element, item, kTopItemFields); });
}

void QVCorePoolMgr::ParseIncomeStat(std::shared_ptr<QVCorePoolIncomeStatRequest>& request,
                                    QVCorePoolIncomeStatResponse& response, const Json::Value& root) {
  response.request = request;
  if (!root.isObject()) return;
  auto info = std::make_shared<QVCorePoolIncomeStatInfo>();
  response.data = info;
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  ReadFields(*payload, *info, kIncomeStatFields);
  ReadEarnScanCurve(Member(*payload, "corecompany"), info->corecompany);
  ReadEarnScanCurve(Member(*payload, "sh300"), info->sh300);
}

void QVCorePoolMgr::ParseStockAll(std::shared_ptr<QVCorePoolStockAllRequest>& request,
                                  QVCorePoolStockAllResponse& response, const Json::Value& root) {
  response.request = request;
  if (!root.isObject()) return;
  auto pool = std::make_shared<QVCorePoolStockAllInfo>();
  response.data = pool;
  const Json::Value& stocks = Member(root, "data");
  if (stocks.isArray()) {
    for (const Json::Value& element : stocks) {
      if (!element.isObject()) continue;
      // A stock listed twice keeps the later time.
      ReadMillisecondsTime(element, "buyTime", (*pool)[ReadStockKey(element)]);
    }
  }
  if (!request || !request->onlyOptional) return;
  if (auto kept = KeepWatchListStocks(*pool)) response.data = kept;
}

void QVCorePoolMgr::ParseStockList(std::shared_ptr<QVCorePoolStockListRequest>& request,
                                   QVCorePoolStockListResponse& response, const Json::Value& root) {
  response.request = request;
  if (!root.isObject()) return;
  auto info = std::make_shared<QVCorePoolStockListInfo>();
  response.data = info;
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  info->total = ReadInt(*payload, "total");
  FillByPosition(Member(*payload, "list"), info->list, [](const Json::Value& element, QVCorePoolStockListItem& item) {
    ReadFields(element, item, kStockListItemFields);
    FillByPosition(Member(element, "tags"), item.tags, [](const Json::Value& tag, QVCorePoolStockTag& read) {
      read.name = ReadWString(tag, "name");
      read.code = QuantTagCode(ReadString(tag, "code"));
    });
  });
}

void QVCorePoolMgr::ParseStockDetail(std::shared_ptr<QVCorePoolStockDetailRequest>& request,
                                     QVCorePoolStockDetailResponse& response, const Json::Value& root) {
  response.request = request;
  if (!root.isObject()) return;
  auto info = std::make_shared<QVCorePoolStockDetailInfo>();
  response.data = info;
  info->code = ReadInt(root, "code");
  response.success = info->code != kStockDetailRefused;
  if (!response.success) {
    info->message = ReadWString(root, "message");
    return;
  }
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  ReadFields(*payload, *info, kStockDetailFields);
  FillByPosition(Member(*payload, "selectRecords"), info->selectRecords,
                 [](const Json::Value& element, QVCorePoolSelectRecord& record) {
                   ReadFields(element, record, kSelectRecordFields);
                 });
  const Json::Value& returns = Member(*payload, "selectReturns");
  if (returns.isArray() && !returns.empty() && returns[0].isObject()) {
    ReadFields(returns[0], info->selectReturn, kSelectReturnFields);
    info->selectReturn.consecutiveCount = ReadInt(*payload, "consecutiveCount");
  }
}

void QVCorePoolMgr::ParseReview(std::shared_ptr<QVCorePoolReviewRequest>& request, QVCorePoolReviewResponse& response,
                                const Json::Value& root) {
  response.request = request;
  if (!root.isObject()) return;
  response.data = std::make_shared<QVCorePoolReviewInfo>();
  if (const Json::Value* payload = DataObject(root)) ReadFields(*payload, *response.data, kReviewFields);
}

void QVCorePoolMgr::ParseStockChangeHistory(std::shared_ptr<QVCorePoolStockChangeHistoryRequest>& request,
                                            QVCorePoolStockChangeHistoryResponse& response, const Json::Value& root) {
  response.request = request;
  if (!root.isObject()) return;
  auto info = std::make_shared<QVCorePoolStockChangeHistoryInfo>();
  response.data = info;
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  info->total = ReadInt(*payload, "total");
  FillByPosition(Member(*payload, "list"), info->list, [](const Json::Value& element, QVCorePoolStockChangeItem& item) {
    ReadFields(element, item, kChangeItemFields);
    item.selectedType = ReadString(element, "selectedType") == "sell" ? 1 : 0;
  });
}

void QVCorePoolMgr::ParseEstimationChannel(std::shared_ptr<QVCorePoolEstimationChannelRequest>& request,
                                           QVCorePoolEstimationChannelResponse& response, const Json::Value& root) {
  response.request = request;
  if (!root.isObject()) return;
  auto info = std::make_shared<QVCorePoolEstimationChannelInfo>();
  response.data = info;
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  info->stock = ReadStockKey(*payload);
  info->period = KnownPeriod(ReadUInt64(*payload, "period"));
  info->isEmpty = ReadBool(*payload, "isEmpty");
  info->priceMin = ReadDouble(*payload, "priceMin", 0.0);
  info->priceMax = ReadDouble(*payload, "priceMax", 0.0);
  FillByPosition(Member(*payload, "pePrice"), info->pePrice,
                 [](const Json::Value& element, QVCorePoolValuationPoint& point) {
                   ReadMillisecondsTime(element, "day", point.day);
                   point.price = ReadDouble(element, "price", 0.0);
                   point.pePrice25 = ReadDouble(element, "pePrice25", 0.0);
                   point.pePrice50 = ReadDouble(element, "pePrice50", 0.0);
                   point.pePrice75 = ReadDouble(element, "pePrice75", 0.0);
                 });
}

}  // namespace zel
