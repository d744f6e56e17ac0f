#include "datacom/pools/qv_strat_pool_mgr.h"

#include <string>

#include "datacom/core/answer_reading.h"
#include "datacom/core/interface_request.h"
#include "datacom/core/register_manager.h"
#include "datacom/core/request_values.h"
#include "datacom/pools/strat_pool_color.h"
#include "host/datamgr/qv_json_parse_utils.h"

namespace zel {

namespace {

const RegisterManager<QVStratPoolMgr> kRegistration(ManagerSlot::kStratPool);

constexpr char kModule[] = "stratpool";

constexpr CodeText kPoolListSortFields[] = {
    {1, "pxChangeRate"},  {2, "lastPx"},           {3, "highPct"},     {4, "highPx"},
    {5, "periodPct"},     {6, "selectedPrice"},    {7, "triggerTime"}, {8, "industry"},
    {9, "turnoverRatio"}, {10, "businessBalance"}, {11, "netMain"},    {12, "ddx"},
};

constexpr MemberField<QVStratPoolPoolQueryInfo> kPoolQueryFields[] = {
    {"cover_img", &QVStratPoolPoolQueryInfo::cover_img},
    {"course_id", &QVStratPoolPoolQueryInfo::course_id},
    {"course_name", &QVStratPoolPoolQueryInfo::course_name},
    {"pool_name", &QVStratPoolPoolQueryInfo::pool_name},
    {"pool_desc", &QVStratPoolPoolQueryInfo::pool_desc},
    {"pool_icon", &QVStratPoolPoolQueryInfo::pool_icon},
    {"index_id", &QVStratPoolPoolQueryInfo::index_id},
    {"index_name", &QVStratPoolPoolQueryInfo::index_name},
    {"index_url", &QVStratPoolPoolQueryInfo::index_url},
    {"disclaimer", &QVStratPoolPoolQueryInfo::disclaimer},
    {"status", &QVStratPoolPoolQueryInfo::status},
    {"create_dt", &QVStratPoolPoolQueryInfo::create_dt},
    {"update_dt", &QVStratPoolPoolQueryInfo::update_dt},
    {"create_us", &QVStratPoolPoolQueryInfo::create_us},
    {"update_us", &QVStratPoolPoolQueryInfo::update_us},
    {"strategy_code", &QVStratPoolPoolQueryInfo::strategy_code},
};

constexpr MemberField<QVStratPoolSignalType> kSignalTypeFields[] = {
    {"id", &QVStratPoolSignalType::id},           {"name", &QVStratPoolSignalType::name},
    {"order", &QVStratPoolSignalType::order},     {"code", &QVStratPoolSignalType::code},
    {"checked", &QVStratPoolSignalType::checked},
};

constexpr MemberField<QVStratPoolOperateType> kOperateTypeFields[] = {
    {"id", &QVStratPoolOperateType::id},
    {"name", &QVStratPoolOperateType::name},
};

// num_type and color_type are read apart: their defaults are 5 and 1.
constexpr MemberField<QVStratPoolListType> kListTypeFields[] = {
    {"id", &QVStratPoolListType::id},       {"name", &QVStratPoolListType::name},
    {"radix", &QVStratPoolListType::radix}, {"unit", &QVStratPoolListType::unit},
    {"sort", &QVStratPoolListType::sort},   {"desc", &QVStratPoolListType::desc},
    {"order", &QVStratPoolListType::order}, {"checked", &QVStratPoolListType::checked},
};

constexpr MemberField<QVStratPoolStock> kStockFields[] = {
    {"symbol", &QVStratPoolStock::stock},
    {"highPct", &QVStratPoolStock::highPct},
    {"highPx", &QVStratPoolStock::highPx},
    {"lastPx", &QVStratPoolStock::lastPx},
    {"periodPct", &QVStratPoolStock::periodPct},
    {"pxChangeRate", &QVStratPoolStock::pxChangeRate},
    {"selectedPrice", &QVStratPoolStock::selectedPrice},
    {"triggerTime", &QVStratPoolStock::triggerTime},
};

void ReadListType(const Json::Value& element, QVStratPoolListType& type) {
  ReadFields(element, type, kListTypeFields);
  type.num_type = ReadInt(element, "num_type", 5);
  type.color_type = ReadInt(element, "color_type", 1);
}

// Every element by index, untested: a member that is missing gives an empty list, and an element that is neither
// an object nor null ends the parse.
template <class Item, class Fill>
void ReadEveryElement(const Json::Value& array, std::vector<Item>& items, Fill fill) {
  items.assign(array.size(), Item());
  for (Json::ArrayIndex i = 0; i < array.size(); ++i) fill(array[i], items[i]);
}

void ReadSignalType(const Json::Value& element, QVStratPoolSignalType& type) {
  ReadFields(element, type, kSignalTypeFields);
  ReadEveryElement(
      Member(element, "operate_types"), type.operate_types,
      [](const Json::Value& operate, QVStratPoolOperateType& item) { ReadFields(operate, item, kOperateTypeFields); });
  ReadEveryElement(Member(element, "list_types"), type.list_types, ReadListType);
}

void ReadColors(const Json::Value& colors, std::vector<QVStratPoolColor>& target) {
  if (!colors.isArray()) return;
  target.assign(colors.size(), QVStratPoolColor());
  for (Json::ArrayIndex i = 0; i < colors.size(); ++i) {
    target[i] = ColorOfText(QVJsonParseUtils::ParseStringData(colors[i]));
  }
}

void ReadStock(const Json::Value& element, QVStratPoolStock& stock) {
  ReadFields(element, stock, kStockFields);
  stock.statusIsOne = ReadInt(element, "status") == 1;
}

}  // namespace

void QVStratPoolMgr::Init() {
  static constexpr HandlerEntry<QVStratPoolMgr> kHandlers[] = {
      {50017, &QVStratPoolMgr::OnPoolQueryRequest},
      {50018, &QVStratPoolMgr::OnPoolListRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVStratPoolMgr::OnPoolQueryRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParsePoolQuery, {kModule, "poolQuery"}, [](QVStratPoolPoolQueryRequest& asked) {
    return QueryParams{{"course_id", asked.course_id}};
  });
}

void QVStratPoolMgr::OnPoolListRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParsePoolList, {kModule, "poolList"}, [](QVStratPoolPoolListRequest& asked) {
    QueryParams params{
        {"sortField", TextOfCode(asked.sortField, kPoolListSortFields)},
        {"sortType", SortOrderText(asked.sortType, SortOrderScheme::kDescAsc)},
        {"strategyCode", asked.strategyCode},
        {"pageNo", asked.pageNo},
        {"pageSize", asked.pageSize},
        {"onlyOptional", asked.onlyOptional},
    };
    if (auto day = TradingDayMilliseconds(asked.tradingDay)) params.emplace_back("tradingDay", *day);
    return params;
  });
}

void QVStratPoolMgr::ParsePoolQuery(std::shared_ptr<QVStratPoolPoolQueryRequest>&,
                                    QVStratPoolPoolQueryResponse& response, const Json::Value& root) {
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload) return;
  auto info = std::make_shared<QVStratPoolPoolQueryInfo>();
  response.data = info;
  if (!payload->isObject()) return;
  ReadFields(*payload, *info, kPoolQueryFields);
  info->categoryId = ReadString(Member(*payload, "category"), "id");
  info->categoryName = ReadWString(Member(*payload, "category"), "name");
  ReadColors(Member(Member(*payload, "category"), "colors"), info->colors);
  const Json::Value& signal_types = Member(*payload, "signal_types");
  if (!signal_types.isArray()) return;
  ReadEveryElement(signal_types, info->signal_types, ReadSignalType);
}

void QVStratPoolMgr::ParsePoolList(std::shared_ptr<QVStratPoolPoolListRequest>& request,
                                   QVStratPoolPoolListResponse& response, const Json::Value& root) {
  response.request = request;
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload) return;
  auto info = std::make_shared<QVStratPoolPoolList>();
  response.data = info;
  if (!payload->isObject()) return;
  info->count = ReadInt(*payload, "count");
  ReadMillisecondsTime(*payload, "tradingDay", info->tradingDay);
  FillByPosition(Member(*payload, "list"), info->list, ReadStock);
  const Json::Value& days = Member(*payload, "timeList");
  if (!days.isArray() || days.empty()) return;
  info->timeList = std::make_shared<QVStratPoolPoolTradeDayInfo>();
  FillByPosition(days, *info->timeList, [](const Json::Value& element, QVStratPoolTradeDay& day) {
    day.isPool = ReadBool(element, "isPool");
    ReadMillisecondsTime(element, "feedTimeStamp", day.feedTimeStamp);
  });
}

}  // namespace zel
