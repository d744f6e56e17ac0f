/*
 * Serves the two strategy-pool request types of the module "stratpool", both sent by GET. Init
 * registers one handler per type, and each handler gives SendInterfaceRequest a parameter builder
 * and a static parser. The pool-query parser reads the generic fields first. It then reads the
 * category id, name and colours from "category" by hand, and the signal types by position. The
 * pool-list parser reads the page through its table, then rebuilds the time list from a non-empty
 * array. The manager keeps no state; ReadColors turns each colour text into a QVStratPoolColor.
 */
#include "datacom/pools/qv_strat_pool_mgr.h"

#include <string>

#include "datacom/include/qv_request_types.h"
#include "datacom/kit/answer_opening.h"
#include "datacom/kit/interface_request.h"
#include "datacom/kit/register_manager.h"
#include "datacom/kit/request_values.h"
#include "datacom/pools/qv_strat_pool_fields.h"
#include "datacom/pools/strat_pool_color.h"

namespace zel {

namespace {

// Constructed at static initialisation, this registers the manager in the slot kStratPool.
const RegisterManager<QVStratPoolMgr> kRegistration(ManagerSlot::kStratPool);

constexpr char kModule[] = "stratpool";

// Maps the host's sort code to the field name that is sent. For example, 8 sends "industry" and 12
// sends "ddx".
constexpr CodeText kPoolListSortFields[] = {
    {1, "pxChangeRate"},  {2, "lastPx"},           {3, "highPct"},     {4, "highPx"},
    {5, "periodPct"},     {6, "selectedPrice"},    {7, "triggerTime"}, {8, "industry"},
    {9, "turnoverRatio"}, {10, "businessBalance"}, {11, "netMain"},    {12, "ddx"},
};

// Each colour by itself: a malformed text costs only that colour.
void ReadColors(const Json::Value& colors, std::vector<QVStratPoolColor>& target) {
  // Each element's bare text goes to ColorOfText. "#1E90FF" gives red 30, green 144 and blue 255,
  // while a text of five characters or fewer gives all zeros.
  FillByPosition(
      colors, target,
      [](const Json::Value& element, QVStratPoolColor& color) { color = ColorOfText(BareString(element)); },
      ElementRule::kEveryElement);
}

}  // namespace

void QVStratPoolMgr::Init() {
  static constexpr HandlerEntry<QVStratPoolMgr> kHandlers[] = {
      {kStratPoolPoolQuery, &QVStratPoolMgr::OnPoolQueryRequest},
      {kStratPoolPoolList, &QVStratPoolMgr::OnPoolListRequest},
  };
  // Through this registration, each request type in the table reaches its member handler.
  RegisterHandlers(this, kHandlers);
}

void QVStratPoolMgr::OnPoolQueryRequest(QvRequest* source) {
  // No send method is given, so this goes out as GET with course_id as its only parameter.
  SendInterfaceRequest(source, &ParsePoolQuery, {kModule, "poolQuery"}, [](QVStratPoolPoolQueryRequest& asked) {
    return QueryParams{{"course_id", asked.course_id}};
  });
}

void QVStratPoolMgr::OnPoolListRequest(QvRequest* source) {
  SendInterfaceRequest(source, &ParsePoolList, {kModule, "poolList"}, [](QVStratPoolPoolListRequest& asked) {
    return QueryParams{
        {"sortField", TextOfCode(asked.sortField, kPoolListSortFields)},
        {"sortType", SortOrderText(asked.sortType, SortOrderScheme::kDescAsc)},
        {"strategyCode", asked.strategyCode},
        {"pageNo", asked.pageNo},
        {"pageSize", asked.pageSize},
        {"onlyOptional", asked.onlyOptional},
        {"tradingDay", TradingDayMilliseconds(asked.tradingDay)},
    };
  });
}

void QVStratPoolMgr::ParsePoolQuery(std::shared_ptr<QVStratPoolPoolQueryRequest>& request,
                                    QVStratPoolPoolQueryResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataOfObjectRoot,
              [](const Json::Value& payload, QVStratPoolPoolQueryInfo& info) {
                // The table is read first; its last four rows are ByHand and are filled below.
                ReadFields(payload, info);
                // "category" is looked up for each of its members: one that is neither an object nor null ends the
                // parse.
                info.categoryId = ReadString(Member(payload, "category"), "id");
                info.categoryName = ReadWString(Member(payload, "category"), "name");
                ReadColors(Member(Member(payload, "category"), "colors"), info.colors);
                // Every element of the array is read as a signal type, each through the
                // QVStratPoolSignalType table.
                FillRecordsByPosition(Member(payload, "signal_types"), info.signal_types, ElementRule::kEveryElement);
              });
}

void QVStratPoolMgr::ParsePoolList(std::shared_ptr<QVStratPoolPoolListRequest>& request,
                                   QVStratPoolPoolListResponse& response, const Json::Value& root) {
  ParseAnswer(request, response, root, kDataOfObjectRoot, [](const Json::Value& payload, QVStratPoolPoolList& pool) {
    // The table is read first, so the time list built below replaces whatever ReadFields left
    // there.
    ReadFields(payload, pool);
    const Json::Value& days = Member(payload, "timeList");
    // A missing, non-array or empty timeList leaves pool.timeList as ReadFields set it.
    if (!days.isArray() || days.empty()) return;
    pool.timeList = std::make_shared<QVStratPoolPoolTradeDayInfo>();
    // Each day is read by position into the new info record through the QVStratPoolTradeDay table.
    FillRecordsByPosition(days, *pool.timeList);
  });
}

}  // namespace zel
