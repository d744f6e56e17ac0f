#include "datacom/strategies/qv_limit_watch_mgr.h"

#include <optional>
#include <string>

#include "datacom/core/answer_reading.h"
#include "datacom/core/interface_request.h"
#include "datacom/core/register_manager.h"
#include "datacom/core/request_values.h"
#include "host/datamgr/qv_json_parse_utils.h"

namespace zel {

namespace {

const RegisterManager<QVLimitWatchMgr> kRegistration(ManagerSlot::kLimitWatch);

constexpr char kModule[] = "limitwatch";

constexpr CodeText kMonitorSortFields[] = {
    {kLimitSortPxChangeRate, "pxChangeRate"},       {kLimitSortLastPx, "lastPx"},
    {kLimitSortMin5Chgpct, "min5Chgpct"},           {kLimitSortTurnoverRatio, "turnoverRatio"},
    {kLimitSortBusinessBalance, "businessBalance"}, {kLimitSortVolRatio, "volRatio"},
    {kLimitSortNetTurnover, "netTurnover"},         {kLimitSortBoardNumToday, "boardNumToday"},
    {kLimitSortBoardNumDay5, "boardNumDay5"},       {kLimitSortBoardNumDay10, "boardNumDay10"},
};

constexpr CodeText kStatListSortFields[] = {
    {kLimitSortLatestUpTime, "latestUpTime"},
    {kLimitSortTurnoverRatio, "turnoverRatio"},
    {kLimitSortBusinessBalance, "businessBalance"},
    {kLimitSortNetTurnover, "netTurnover"},
    {kLimitSortFirstUpTime, "firstUpTime"},
    {kLimitSortLimitAmount, "limitAmount"},
    {kLimitSortUpLimitStrength, "upLimitStrength"},
    {kLimitSortLimitAmountMax, "limitAmountMax"},
    {kLimitSortDragonNetIn, "dragonNetIn"},
    {kLimitSortCirculationValue, "circulationValue"},
    {kLimitSortT1RedProb, "t1RedProb"},
    {kLimitSortT3RedProb, "t3RedProb"},
};

constexpr CodeText kBoardNumbers[] = {
    {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "more"}, {6, "up"},
};

constexpr MemberField<QVLimitBoardMonitorItem> kMonitorItemFields[] = {
    {"symbol", &QVLimitBoardMonitorItem::stock},
    {"lastPx", &QVLimitBoardMonitorItem::lastPx},
    {"pxChangeRate", &QVLimitBoardMonitorItem::pxChangeRate},
    {"min5Chgpct", &QVLimitBoardMonitorItem::min5Chgpct},
    {"turnoverRatio", &QVLimitBoardMonitorItem::turnoverRatio},
    {"businessBalance", &QVLimitBoardMonitorItem::businessBalance},
    {"volRatio", &QVLimitBoardMonitorItem::volRatio},
    {"netTurnover", &QVLimitBoardMonitorItem::netTurnover},
    {"boardNumToday", &QVLimitBoardMonitorItem::boardNumToday},
    {"boardNumDay5", &QVLimitBoardMonitorItem::boardNumDay5},
    {"boardNumDay10", &QVLimitBoardMonitorItem::boardNumDay10},
};

constexpr MemberField<QVLimitBoardMonitorInfo> kPoolCountFields[] = {
    {"upHead", &QVLimitBoardMonitorInfo::upHead},
    {"upPrice", &QVLimitBoardMonitorInfo::upPrice},
    {"upSprint", &QVLimitBoardMonitorInfo::upSprint},
    {"followUp", &QVLimitBoardMonitorInfo::followUp},
};

constexpr MemberField<QVLimitBoardMainPlateInfo> kMainPlateFields[] = {
    {"gnUpCount", &QVLimitBoardMainPlateInfo::gnUpCount},
    {"gnDownCount", &QVLimitBoardMainPlateInfo::gnDownCount},
    {"gnFlatCount", &QVLimitBoardMainPlateInfo::gnFlatCount},
};

constexpr MemberField<QVLimitBoardPlateItem> kPlateItemFields[] = {
    {"symbol", &QVLimitBoardPlateItem::stock},
    {"upCount", &QVLimitBoardPlateItem::upCount},
};

constexpr MemberField<QVLimitBoardRankItem> kRankItemFields[] = {
    {"symbol", &QVLimitBoardRankItem::stock},
    {"time", &QVLimitBoardRankItem::time},
    {"reason", &QVLimitBoardRankItem::reason},
    {"todayNo", &QVLimitBoardRankItem::todayNo},
};

constexpr MemberField<QVLimitBoardStatListItem> kStatListItemFields[] = {
    {"symbol", &QVLimitBoardStatListItem::stock},
    {"firstUpTime", &QVLimitBoardStatListItem::firstUpTime},
    {"limitAmount", &QVLimitBoardStatListItem::limitAmount},
    {"upLimitStrength", &QVLimitBoardStatListItem::upLimitStrength},
    {"netTurnover", &QVLimitBoardStatListItem::netTurnover},
    {"latestUpTime", &QVLimitBoardStatListItem::latestUpTime},
    {"limitAmountMax", &QVLimitBoardStatListItem::limitAmountMax},
    {"dragonNetIn", &QVLimitBoardStatListItem::dragonNetIn},
    {"turnoverRatio", &QVLimitBoardStatListItem::turnoverRatio},
    {"circulationValue", &QVLimitBoardStatListItem::circulationValue},
    {"countContLimit", &QVLimitBoardStatListItem::countContLimit},
    {"t1RedProb", &QVLimitBoardStatListItem::t1RedProb},
    {"t3RedProb", &QVLimitBoardStatListItem::t3RedProb},
    {"isDragon", &QVLimitBoardStatListItem::isDragon},
    {"upLimitType", &QVLimitBoardStatListItem::upLimitType},
    {"upReason", &QVLimitBoardStatListItem::upReason},
    {"reason", &QVLimitBoardStatListItem::reason},
    {"aiInterpUpdate", &QVLimitBoardStatListItem::aiInterpUpdate},
};

constexpr MemberField<QVLimitBoardCompareInfo> kCompareFields[] = {
    {"todayUpLimit", &QVLimitBoardCompareInfo::todayUpLimit},
    {"todayContUp", &QVLimitBoardCompareInfo::todayContUp},
    {"todayBoardMax", &QVLimitBoardCompareInfo::todayBoardMax},
    {"todayDrawDownNum", &QVLimitBoardCompareInfo::todayDrawDownNum},
    {"todayDrawDownRate", &QVLimitBoardCompareInfo::todayDrawDownRate},
    {"yestUpLimit", &QVLimitBoardCompareInfo::yestUpLimit},
    {"todayUpRate", &QVLimitBoardCompareInfo::todayUpRate},
    {"yestUpRate", &QVLimitBoardCompareInfo::yestUpRate},
    {"todayDownLimit", &QVLimitBoardCompareInfo::todayDownLimit},
    {"yestDownLimit", &QVLimitBoardCompareInfo::yestDownLimit},
    {"preUpLimitTodayRate", &QVLimitBoardCompareInfo::preUpLimitTodayRate},
    {"preContTodayRate", &QVLimitBoardCompareInfo::preContTodayRate},
    {"preBreakTodayRate", &QVLimitBoardCompareInfo::preBreakTodayRate},
    {"nextDayProfit", &QVLimitBoardCompareInfo::nextDayProfit},
};

// A time that is a whole array element: milliseconds since the epoch, 0 when it holds none.
QVTimeTD MillisecondsElementTime(const Json::Value& element) {
  return QVTimeTD(QVJsonParseUtils::ParseInt64Data(element, 0) / 1000);
}

// The trading-day parameter of every request of the board, in milliseconds; none for a day that holds no time.
QueryParam TradingDayParam(const QVTimeTD& day) {
  std::optional<int64_t> milliseconds = TradingDayMilliseconds(day);
  return {"tradingDay", milliseconds ? std::optional(std::to_string(*milliseconds)) : std::nullopt};
}

// The "data" of an object root when it is an object itself.
const Json::Value* DataObject(const Json::Value& root) {
  const Json::Value* payload = Payload(root, Envelope::kData);
  return payload && payload->isObject() ? payload : nullptr;
}

}  // namespace

void QVLimitWatchMgr::Init() {
  static constexpr HandlerEntry<QVLimitWatchMgr> kHandlers[] = {
      {50050, &QVLimitWatchMgr::OnCalendarRequest},  {50051, &QVLimitWatchMgr::OnMonitorRequest},
      {50052, &QVLimitWatchMgr::OnMainPlateRequest}, {50053, &QVLimitWatchMgr::OnRankRequest},
      {50054, &QVLimitWatchMgr::OnStatGroupRequest}, {50055, &QVLimitWatchMgr::OnStatListRequest},
      {50056, &QVLimitWatchMgr::OnCompareRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVLimitWatchMgr::OnCalendarRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseCalendar, {kModule, "calendar"});
}

void QVLimitWatchMgr::OnMonitorRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseMonitor, {kModule, "monitor"}, [](QVLimitBoardMonitorRequest& asked) {
    return QueryParams{
        TradingDayParam(asked.tradingDay),
        {"boardType", asked.boardType != 0 ? std::optional(std::to_string(asked.boardType)) : std::nullopt},
        {"sortField", TextOfCode(asked.sortField, kMonitorSortFields)},
        {"sortType", SortOrderText(asked.sortType, SortOrderScheme::kDigits)},
        {"pageNum", asked.pageNum},
        {"pageSize", asked.pageSize},
    };
  });
}

void QVLimitWatchMgr::OnMainPlateRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseMainPlate, {kModule, "mainPlate"}, [](QVLimitWatchTradeDayRequest& asked) {
    return QueryParams{TradingDayParam(asked.tradingDay)};
  });
}

void QVLimitWatchMgr::OnRankRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseRank, {kModule, "rank"}, [](QVLimitBoardRankRequest& asked) {
    return QueryParams{
        TradingDayParam(asked.tradingDay),
        {"onlyOptional", asked.onlyOptional ? std::optional<std::string>("1") : std::nullopt},
        {"pageNum", asked.pageNum},
        {"pageSize", asked.pageSize},
    };
  });
}

void QVLimitWatchMgr::OnStatGroupRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseStatGroup, {kModule, "statGroup"}, [](QVLimitWatchTradeDayRequest& asked) {
    return QueryParams{TradingDayParam(asked.tradingDay)};
  });
}

void QVLimitWatchMgr::OnStatListRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseStatList, {kModule, "statList"}, [](QVLimitBoardStatListRequest& asked) {
    return QueryParams{
        TradingDayParam(asked.tradingDay),
        {"boardNum", TextOfCode(asked.boardNum, kBoardNumbers)},
        {"sortField", TextOfCode(asked.sortField, kStatListSortFields)},
        {"sortType", SortOrderText(asked.sortType, SortOrderScheme::kDigits)},
        {"pageNum", asked.pageNum},
        {"pageSize", asked.pageSize},
    };
  });
}

void QVLimitWatchMgr::OnCompareRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseCompare, {kModule, "compare"}, [](QVLimitWatchTradeDayRequest& asked) {
    return QueryParams{TradingDayParam(asked.tradingDay)};
  });
}

void QVLimitWatchMgr::ParseCalendar(std::shared_ptr<QVDataComRequest>&, QVLimitBoardCalendarResponse& response,
                                    const Json::Value& root) {
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload || !payload->isArray() || payload->empty()) return;
  response.data = std::make_shared<QVLimitBoardCalendarInfo>();
  FillByPosition(
      *payload, response.data->days,
      [](const Json::Value& element, QVTimeTD& day) { day = MillisecondsElementTime(element); },
      ElementRule::kEveryElement);
}

void QVLimitWatchMgr::ParseMonitor(std::shared_ptr<QVLimitBoardMonitorRequest>& request,
                                   QVLimitBoardMonitorResponse& response, const Json::Value& root) {
  response.request = request;
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  auto info = std::make_shared<QVLimitBoardMonitorInfo>();
  response.data = info;
  info->before940 = ReadBool(*payload, "before940");
  info->total = ReadUInt(*payload, "total");
  const Json::Value& pool_count = Member(*payload, "poolCount");
  if (pool_count.isObject()) ReadFields(pool_count, *info, kPoolCountFields);
  // Elements are read untested: one that is neither an object nor null ends the parse there.
  FillByPosition(
      Member(*payload, "list"), info->list,
      [](const Json::Value& element, QVLimitBoardMonitorItem& item) {
        ReadFields(element, item, kMonitorItemFields);
        FillByPosition(
            Member(element, "boardTimeToday"), item.boardTimeToday,
            [](const Json::Value& time, QVTimeTD& board_time) { board_time = MillisecondsElementTime(time); },
            ElementRule::kEveryElement);
      },
      ElementRule::kEveryElement);
}

void QVLimitWatchMgr::ParseMainPlate(std::shared_ptr<QVLimitWatchTradeDayRequest>& request,
                                     QVLimitBoardMainPlateResponse& response, const Json::Value& root) {
  if (request) response.tradingDay = request->tradingDay;
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  auto info = std::make_shared<QVLimitBoardMainPlateInfo>();
  response.data = info;
  ReadFields(*payload, *info, kMainPlateFields);
  FillByPosition(
      Member(*payload, "plateCard"), info->plateCard,
      [](const Json::Value& element, QVLimitBoardPlateItem& item) { ReadFields(element, item, kPlateItemFields); },
      ElementRule::kEveryElement);
}

void QVLimitWatchMgr::ParseRank(std::shared_ptr<QVLimitBoardRankRequest>& request, QVLimitBoardRankResponse& response,
                                const Json::Value& root) {
  response.request = request;
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  auto info = std::make_shared<QVLimitBoardRankInfo>();
  response.data = info;
  info->total = ReadUInt(*payload, "total");
  FillByPosition(
      Member(*payload, "list"), info->list,
      [](const Json::Value& element, QVLimitBoardRankItem& item) {
        ReadFields(element, item, kRankItemFields);
        switch (ReadInt(element, "color")) {
          case 1:
            item.color = 1;
            break;
          case -1:
            item.color = 2;
            break;
          default:
            break;
        }
      },
      ElementRule::kEveryElement);
}

void QVLimitWatchMgr::ParseStatGroup(std::shared_ptr<QVLimitWatchTradeDayRequest>& request,
                                     QVLimitBoardStatGroupResponse& response, const Json::Value& root) {
  if (request) response.tradingDay = request->tradingDay;
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  auto info = std::make_shared<QVLimitBoardStatGroupInfo>();
  response.data = info;
  info->countUpLimit = ReadUInt(*payload, "countUpLimit");
  info->boards[1].stockNum = ReadUInt(*payload, "board1");
  ParseBoardStat(Member(*payload, "board2"), info->boards[2]);
  ParseBoardStat(Member(*payload, "board3"), info->boards[3]);
  ParseBoardStat(Member(*payload, "board4"), info->boards[4]);
  ParseBoardStat(Member(*payload, "boardMore"), info->boards[5]);
}

void QVLimitWatchMgr::ParseBoardStat(const Json::Value& board, QVLimitBoardStatEntry& entry) {
  if (!board.isObject()) return;
  entry.stockNum = ReadUInt(board, "stockNum");
  entry.upPromotion = ReadDouble(board, "upPromotion");
}

void QVLimitWatchMgr::ParseStatList(std::shared_ptr<QVLimitBoardStatListRequest>& request,
                                    QVLimitBoardStatListResponse& response, const Json::Value& root) {
  response.request = request;
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  auto info = std::make_shared<QVLimitBoardStatListInfo>();
  response.data = info;
  info->total = ReadUInt(*payload, "total");
  FillByPosition(
      Member(*payload, "stockList"), info->stockList,
      [](const Json::Value& element, QVLimitBoardStatListItem& item) {
        ReadFields(element, item, kStatListItemFields);
      },
      ElementRule::kEveryElement);
}

void QVLimitWatchMgr::ParseCompare(std::shared_ptr<QVLimitWatchTradeDayRequest>& request,
                                   QVLimitBoardCompareResponse& response, const Json::Value& root) {
  if (request) response.tradingDay = request->tradingDay;
  const Json::Value* payload = DataObject(root);
  if (!payload) return;
  auto info = std::make_shared<QVLimitBoardCompareInfo>();
  response.data = info;
  ReadFields(*payload, *info, kCompareFields);
}

}  // namespace zel
