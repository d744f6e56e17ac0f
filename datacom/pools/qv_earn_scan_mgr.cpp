#include "datacom/pools/qv_earn_scan_mgr.h"

#include <cstring>
#include <string>

#include "datacom/kit/answer_reading.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/request_values.h"
#include "datacom/pools/earn_scan_curve.h"

namespace zel {

namespace {

const RegisterManager<QVEarnScanMgr> kRegistration(ManagerSlot::kEarnScan);

constexpr char kModule[] = "earnscan";

constexpr CodeText kStockPoolSortFields[] = {
    {1, "tipsTime"},      {2, "maxRate"}, {3, "buildUpRate"}, {4, "selectedDay"},
    {5, "selectedPrice"}, {6, "lastPx"},  {7, "tipsNumber"},  {8, "pxChangeRate"},
};

constexpr MemberField<QVEarnScanTopItem> kTopItemFields[] = {
    {"symbol", &QVEarnScanTopItem::stock},        {"tradDay", &QVEarnScanTopItem::tradDay},
    {"maxRate", &QVEarnScanTopItem::maxRate},     {"number", &QVEarnScanTopItem::number},
    {"cuesTitle", &QVEarnScanTopItem::cuesTitle},
};

constexpr MemberField<QVEarnScanIndexInfo> kIndexFields[] = {
    {"currentEarnings", &QVEarnScanIndexInfo::currentEarnings},
    {"annualizedReturn", &QVEarnScanIndexInfo::annualizedReturn},
    {"maxUp", &QVEarnScanIndexInfo::maxUp},
    {"updateTime", &QVEarnScanIndexInfo::updateTime},
};

constexpr MemberField<QVEarnScanClueItem> kClueFields[] = {
    {"symbol", &QVEarnScanClueItem::stock},        {"feedTime", &QVEarnScanClueItem::feedTime},
    {"maxRate", &QVEarnScanClueItem::maxRate},     {"tipsNumber", &QVEarnScanClueItem::tipsNumber},
    {"cuesTitle", &QVEarnScanClueItem::cuesTitle}, {"clueType", &QVEarnScanClueItem::clueType},
    {"type", &QVEarnScanClueItem::type},
};

constexpr MemberField<QVEarnScanExcessDetail> kExcessFields[] = {
    {"name", &QVEarnScanExcessDetail::name},
    {"value", &QVEarnScanExcessDetail::value},
};

constexpr MemberField<QVEarnScanStockDetailInfo> kCardFields[] = {
    {"buildUpRate", &QVEarnScanStockDetailInfo::buildUpRate},
    {"maxRate", &QVEarnScanStockDetailInfo::maxRate},
    {"tipsNumber", &QVEarnScanStockDetailInfo::tipsNumber},
};

constexpr MemberField<QVEarnScanRecordPoint> kRecordFields[] = {
    {"tradDay", &QVEarnScanRecordPoint::tradDay},
    {"price", &QVEarnScanRecordPoint::price},
    {"isSelect", &QVEarnScanRecordPoint::isSelect},
};

constexpr MemberField<QVEarnScanPoolItem> kPoolItemFields[] = {
    {"symbol", &QVEarnScanPoolItem::stock},
    {"tipsTime", &QVEarnScanPoolItem::tipsTime},
    {"maxRate", &QVEarnScanPoolItem::maxRate},
    {"buildUpRate", &QVEarnScanPoolItem::buildUpRate},
    {"selectedDay", &QVEarnScanPoolItem::selectedDay},
    {"selectedPrice", &QVEarnScanPoolItem::selectedPrice},
    {"tipsNumber", &QVEarnScanPoolItem::tipsNumber},
};

// The "data" of an object root when it is an object itself.
const Json::Value* DataObject(const Json::Value& root) {
  const Json::Value* payload = Payload(root, Envelope::kData);
  return payload && payload->isObject() ? payload : nullptr;
}

// The clue cards of `array`, one per object element.
void AppendClueCards(const Json::Value& array, std::vector<QVEarnScanClueItem>& cards) {
  AppendItems(array, cards, [](const Json::Value& element, QVEarnScanClueItem& card) {
    ReadFields(element, card, kClueFields);
    card.typeIsOne = ReadInt(element, "type") == 1;
    FillByPosition(
        Member(element, "excessDetail"), card.excessDetail,
        [](const Json::Value& pair, QVEarnScanExcessDetail& detail) { ReadFields(pair, detail, kExcessFields); });
  });
}

// The code of a host's key, which need not end in a NUL within its field.
std::string StockCodeText(const QVStockKey& stock) {
  return std::string(stock.code, strnlen(stock.code, kStockCodeSize));
}

}  // namespace

void QVEarnScanMgr::Init() {
  static constexpr HandlerEntry<QVEarnScanMgr> kHandlers[] = {
      {50001, &QVEarnScanMgr::OnTopRequest},       {50002, &QVEarnScanMgr::OnIndexRequest},
      {50003, &QVEarnScanMgr::OnCluePoolRequest},  {50004, &QVEarnScanMgr::OnStockDetailRequest},
      {50005, &QVEarnScanMgr::OnStockPoolRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVEarnScanMgr::OnTopRequest(QvRequest* source) { SendInterfaceRequest(source, &ParseTop, {kModule, "top"}); }

void QVEarnScanMgr::OnIndexRequest(QvRequest* source) {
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
    return QueryParams{
        {"market", MarketName(asked.stock.market)}, {"symbol", StockCodeText(asked.stock)}, {"change", "0"}};
  });
}

void QVEarnScanMgr::OnStockPoolRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseStockPool, {kModule, "stockPool"}, [](QVEarnScanStockPoolRequest& asked) {
    // The parser sees the corrected page.
    if (asked.pageNo == 0) asked.pageNo = 1;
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

void QVEarnScanMgr::ParseTop(std::shared_ptr<QVEarnScanTopRequest>&, QVEarnScanTopResponse& response,
                             const Json::Value& root) {
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload) return;
  response.data = std::make_shared<QVEarnScanTopInfo>();
  FillByPosition(*payload, response.data->items, [](const Json::Value& element, QVEarnScanTopItem& item) {
    ReadFields(element, item, kTopItemFields);
  });
}

void QVEarnScanMgr::ParseIndex(std::shared_ptr<QVEarnScanIndexRequest>& request, QVEarnScanIndexResponse& response,
                               const Json::Value& root) {
  response.request = request;
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  auto info = std::make_shared<QVEarnScanIndexInfo>();
  response.data = info;
  ReadFields(*payload, *info, kIndexFields);
  ReadEarnScanCurve(Member(*payload, "treasure"), info->treasure);
  ReadEarnScanCurve(Member(*payload, "sh300"), info->sh300);
}

void QVEarnScanMgr::ParseCluePool(std::shared_ptr<QVEarnScanCluePoolRequest>& request,
                                  QVEarnScanCluePoolResponse& response, const Json::Value& root) {
  response.request = request;
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  auto info = std::make_shared<QVEarnScanCluePoolInfo>();
  response.data = info;
  const Json::Value& list = Member(*payload, "List");
  if (!list.isArray() || list.empty()) return;
  info->total = ReadInt(*payload, "total");
  // An entry that is neither an object nor null ends the parse there.
  for (Json::ArrayIndex i = 0; i < list.size(); ++i) AppendClueCards(Member(list[i], "cardList"), info->cards);
}

void QVEarnScanMgr::ParseStockDetail(std::shared_ptr<QVEarnScanStockDetailRequest>& request,
                                     QVEarnScanStockDetailResponse& response, const Json::Value& root) {
  response.request = request;
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  auto info = std::make_shared<QVEarnScanStockDetailInfo>();
  response.data = info;
  const Json::Value& card = Member(*payload, "card");
  if (card.isObject()) ReadFields(card, *info, kCardFields);
  FillByPosition(
      Member(*payload, "record"), info->record,
      [](const Json::Value& element, QVEarnScanRecordPoint& point) { ReadFields(element, point, kRecordFields); });
  AppendClueCards(Member(*payload, "pool"), info->pool);
}

void QVEarnScanMgr::ParseStockPool(std::shared_ptr<QVEarnScanStockPoolRequest>& request,
                                   QVEarnScanStockPoolResponse& response, const Json::Value& root) {
  response.request = request;
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  auto info = std::make_shared<QVEarnScanStockPoolInfo>();
  response.data = info;
  info->total = ReadUInt(*payload, "total");
  // Calendar and pool elements are read untested: one that is neither an object nor null ends the parse there.
  FillByPosition(
      Member(*payload, "calendar"), info->calendar,
      [](const Json::Value& element, QVEarnScanCalendarEntry& entry, size_t index) {
        entry.index = static_cast<int32_t>(index);
        entry.poolName = ReadWString(element, "poolName");
      },
      ElementRule::kEveryElement);
  FillByPosition(
      Member(*payload, "pool"), info->pool,
      [](const Json::Value& element, QVEarnScanPoolItem& item) { ReadFields(element, item, kPoolItemFields); },
      ElementRule::kEveryElement);
}

}  // namespace zel
