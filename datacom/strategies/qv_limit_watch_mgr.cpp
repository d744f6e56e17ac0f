/*
 * Serves the seven limit-up board requests of the module "limitwatch". Init maps each request type
 * to a handler. Each handler turns the asked record into query parameters, translating sort codes
 * and board numbers into the server's text through the tables here, and sends them with the parser
 * that will read the answer. The main-plate, stat-group and compare parsers copy the trading day
 * from the request into the response before parsing, and the calendar and stat-group answers are
 * partly read by hand.
 */
#include "datacom/strategies/qv_limit_watch_mgr.h"

#include <optional>
#include <string>

#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/request_values.h"
#include "datacom/strategies/qv_limit_watch_fields.h"

namespace zel {

namespace {

const RegisterManager<QVLimitWatchMgr> kRegistration(ManagerSlot::kLimitWatch);

constexpr char kModule[] = "limitwatch";

// The monitor and stat-list sort tables overlap only in turnoverRatio, businessBalance and
// netTurnover. So a code such as kLimitSortLastPx has text only for the monitor, and
// kLimitSortFirstUpTime only for the stat list.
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

// Board-number codes for the stat list: 1 to 4 send their own digit, 5 sends "more" and 6 sends
// "up".
constexpr CodeText kBoardNumbers[] = {
    {1, "1"}, {2, "2"}, {3, "3"}, {4, "4"}, {5, "more"}, {6, "up"},
};

// Every request of the board that names a day sends it first, in milliseconds, and only a valid one.
QueryParams TradingDayParams(const QVLimitWatchTradeDayRequest& asked) {
  return {{"tradingDay", TradingDayMilliseconds(asked.tradingDay)}};
}

}  // namespace

void QVLimitWatchMgr::Init() {
  static constexpr HandlerEntry<QVLimitWatchMgr> kHandlers[] = {
      {kLimitWatchCalendar, &QVLimitWatchMgr::OnCalendarRequest},
      {kLimitWatchMonitor, &QVLimitWatchMgr::OnMonitorRequest},
      {kLimitWatchMainPlate, &QVLimitWatchMgr::OnMainPlateRequest},
      {kLimitWatchRank, &QVLimitWatchMgr::OnRankRequest},
      {kLimitWatchStatGroup, &QVLimitWatchMgr::OnStatGroupRequest},
      {kLimitWatchStatList, &QVLimitWatchMgr::OnStatListRequest},
      {kLimitWatchCompare, &QVLimitWatchMgr::OnCompareRequest},
  };
  RegisterHandlers(this, kHandlers);
}

void QVLimitWatchMgr::OnCalendarRequest(QvRequest* source) {
  // The calendar sends no parameters, so no builder is passed.
  SendInterfaceRequest(source, &ParseCalendar, {kModule, "calendar"});
}

void QVLimitWatchMgr::OnMonitorRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseMonitor, {kModule, "monitor"}, [](QVLimitBoardMonitorRequest& asked) {
    // A boardType of 0 is left out of the query; both sorts go as text, the order in digit form.
    return QueryParams{
        {"tradingDay", TradingDayMilliseconds(asked.tradingDay)},
        {"boardType", asked.boardType != 0 ? std::optional(asked.boardType) : std::nullopt},
        {"sortField", TextOfCode(asked.sortField, kMonitorSortFields)},
        {"sortType", SortOrderText(asked.sortType, SortOrderScheme::kDigits)},
        {"pageNum", asked.pageNum},
        {"pageSize", asked.pageSize},
    };
  });
}

void QVLimitWatchMgr::OnMainPlateRequest(QvRequest* source) {
  // The main-plate, stat-group and compare requests share TradingDayParams, which sends only the
  // day.
  SendInterfaceRequest(source, &ParseMainPlate, {kModule, "mainPlate"}, &TradingDayParams);
}

void QVLimitWatchMgr::OnRankRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseRank, {kModule, "rank"}, [](QVLimitBoardRankRequest& asked) {
    // onlyOptional is sent as "1" when set and left out otherwise.
    return QueryParams{
        {"tradingDay", TradingDayMilliseconds(asked.tradingDay)},
        {"onlyOptional", asked.onlyOptional ? std::optional<std::string>("1") : std::nullopt},
        {"pageNum", asked.pageNum},
        {"pageSize", asked.pageSize},
    };
  });
}

void QVLimitWatchMgr::OnStatGroupRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseStatGroup, {kModule, "statGroup"}, &TradingDayParams);
}

void QVLimitWatchMgr::OnStatListRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseStatList, {kModule, "statList"}, [](QVLimitBoardStatListRequest& asked) {
    // boardNum and sortField are translated through their own tables; for example, boardNum 5 goes
    // as "more".
    return QueryParams{
        {"tradingDay", TradingDayMilliseconds(asked.tradingDay)},
        {"boardNum", TextOfCode(asked.boardNum, kBoardNumbers)},
        {"sortField", TextOfCode(asked.sortField, kStatListSortFields)},
        {"sortType", SortOrderText(asked.sortType, SortOrderScheme::kDigits)},
        {"pageNum", asked.pageNum},
        {"pageSize", asked.pageSize},
    };
  });
}

void QVLimitWatchMgr::OnCompareRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParseCompare, {kModule, "compare"}, &TradingDayParams);
}

void QVLimitWatchMgr::ParseCalendar(std::shared_ptr<QVDataComRequest>&, QVLimitBoardCalendarResponse& response,
                                    const Json::Value& root) {
  // An empty calendar is no calendar.
  const Json::Value* payload = Payload(root, Envelope::kData);
  if (!payload || !payload->isArray() || payload->empty()) return;
  response.data = std::make_shared<QVLimitBoardCalendarInfo>();
  // Each element becomes one day through BareMillisecondsTime, kept in answer order.
  FillByPosition(
      *payload, response.data->days,
      [](const Json::Value& element, QVTimeTD& day) { day = BareMillisecondsTime(element); },
      ElementRule::kEveryElement);
}

void QVLimitWatchMgr::ParseMonitor(std::shared_ptr<QVLimitBoardMonitorRequest>& request,
                                   QVLimitBoardMonitorResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataObject);
}

void QVLimitWatchMgr::ParseMainPlate(std::shared_ptr<QVLimitWatchTradeDayRequest>& request,
                                     QVLimitBoardMainPlateResponse& response, const Json::Value& root) {
  // The answer carries no trading day, so it is taken from the request. A null request leaves the
  // response's default.
  if (request) response.tradingDay = request->tradingDay;
  ParseAnswer(request, response, root, kDataObject);
}

void QVLimitWatchMgr::ParseRank(std::shared_ptr<QVLimitBoardRankRequest>& request, QVLimitBoardRankResponse& response,
                                const Json::Value& root) {
  ParseAnswer(request, response, root, kDataObject);
}

void QVLimitWatchMgr::ParseStatGroup(std::shared_ptr<QVLimitWatchTradeDayRequest>& request,
                                     QVLimitBoardStatGroupResponse& response, const Json::Value& root) {
  if (request) response.tradingDay = request->tradingDay;
  ParseAnswer(request, response, root, kDataObject, [](const Json::Value& payload, QVLimitBoardStatGroupInfo& info) {
    // The table reads countUpLimit; boards is marked ByHand in it, so the lines below fill it.
    ReadFields(payload, info);
    // The answer's "board1" is a bare count, not an object, so only that entry's stockNum is set.
    // The entries take board numbers 1 to 5, with index 5 holding "boardMore", and boards[0] is
    // not written here.
    info.boards[1].stockNum = ReadUInt(payload, "board1");
    ParseBoardStat(Member(payload, "board2"), info.boards[2]);
    ParseBoardStat(Member(payload, "board3"), info.boards[3]);
    ParseBoardStat(Member(payload, "board4"), info.boards[4]);
    ParseBoardStat(Member(payload, "boardMore"), info.boards[5]);
  });
}

void QVLimitWatchMgr::ParseBoardStat(const Json::Value& board, QVLimitBoardStatEntry& entry) {
  // A missing or non-object board leaves its entry at its defaults.
  if (board.isObject()) ReadFields(board, entry);
}

void QVLimitWatchMgr::ParseStatList(std::shared_ptr<QVLimitBoardStatListRequest>& request,
                                    QVLimitBoardStatListResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataObject);
}

void QVLimitWatchMgr::ParseCompare(std::shared_ptr<QVLimitWatchTradeDayRequest>& request,
                                   QVLimitBoardCompareResponse& response, const Json::Value& root) {
  // Copied before parsing, as for the main plate and stat group.
  if (request) response.tradingDay = request->tradingDay;
  ParseAnswer(request, response, root, kDataObject);
}

}  // namespace zel
