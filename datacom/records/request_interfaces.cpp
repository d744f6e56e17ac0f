/*
 * Maps each request type to the module key and interface name it calls in the address table. The
 * table is kept in no numeric order of type and may list a type more than once, so a lookup can
 * yield several interfaces. AllRequestInterfaces hands out the whole constant table, and
 * FindRequestInterfaces copies out every line for one type.
 */
#include "datacom/records/request_interfaces.h"

#include "datacom/include/qv_request_types.h"

namespace zel {

namespace {

// Each quantplan strategy type for home, hold, rank, trade and line appears twice: the stock
// interface first, then its "etf" twin. Distinct types may also share one module and name. All
// module and name views point at string literals, so they outlive any caller.
constexpr RequestInterface kInterfaces[] = {
    // clang-format off
    {kEarnScanTop, "earnscan", "top"},
    {kEarnScanIndex, "earnscan", "index"},
    {kEarnScanCluePool, "earnscan", "cluePool"},
    {kEarnScanStockDetail, "earnscan", "stockDetail"},
    {kEarnScanStockPool, "earnscan", "stockPool"},
    {kCorePoolTop, "corepool", "top"},
    {kCorePoolIncomeStat, "corepool", "incomeStat"},
    {kCorePoolStockAll, "corepool", "stockAll"},
    {kCorePoolStockList, "corepool", "stockList"},
    {kCorePoolStockDetail, "corepool", "stockDetail"},
    {kCorePoolReview, "corepool", "review"},
    {kCorePoolStockChangeHistory, "corepool", "stockChangeHistory"},
    {kCorePoolEstimationChannel, "corepool", "estimationChannel"},
    {kHeatRankHotDetail, "heatrank", "hotDetail"},
    {kMultiScreenFilterOptions, "multiscreen", "filterOptions"},
    {kMultiScreenStockPool, "multiscreen", "stockPool"},
    {kStratPoolPoolQuery, "stratpool", "poolQuery"},
    {kStratPoolPoolList, "stratpool", "poolList"},
    {kCourseAdvHome, "courseadv", "home"},
    {kCourseAdvClose, "courseadv", "close"},
    {kThemeTrackList, "themetrack", "list"},
    {kThemeTrackDetail, "themetrack", "detail"},
    {kThemeTrackConstituent, "themetrack", "constituent"},
    {kTierPlanHome, "tierplan", "home"},
    {kTierPlanHolder, "tierplan", "home"},
    {kTierPlanRank, "tierplan", "home"},
    {kTierPlanInout, "tierplan", "home"},
    {kTierPlanHisInout, "tierplan", "inout"},
    {kSelfNoteHis, "selfnote", "his"},
    {kColumnColumnInfo, "column", "columnInfo"},
    {kEduNavNavList, "education", "navlist"},
    {kThemeTrackQuadPool, "themetrack", "quadPool"},
    {kQuantPlanStrategyList, "quantplan", "strategylist"},
    {kQuantPlanStrategyHome, "quantplan", "strategyhome"},
    {kQuantPlanStrategyHome, "quantplan", "etfstrategyhome"},
    {kQuantPlanStrategyHold, "quantplan", "strategyhold"},
    {kQuantPlanStrategyHold, "quantplan", "etfstrategyhold"},
    {kQuantPlanStrategyRank, "quantplan", "strategyrank"},
    {kQuantPlanStrategyRank, "quantplan", "etfstrategyrank"},
    {kQuantPlanStrategyTrade, "quantplan", "strategytrade"},
    {kQuantPlanStrategyTrade, "quantplan", "etfstrategytrade"},
    {kQuantPlanStrategyLine, "quantplan", "strategyline"},
    {kQuantPlanStrategyLine, "quantplan", "etfstrategyline"},
    {kColumnColumnDyna, "column", "columndyna"},
    {kClubVipPowerMe, "clubvip", "powerme"},
    {kClubVipUnreadCount, "clubvip", "unreadCount"},
    {kClubVipRedDot, "clubvip", "redDot"},
    {kSignalPoolGetStockPool, "signalpool", "getStockPool"},
    {kSignalPoolGetLatestStockPoolTime, "signalpool", "getLatestStockPoolTime"},
    {kTopSeatsDailyList, "topseats", "list"},
    {kTopSeatsLatestTradeDate, "topseats", "latestTradeDate"},
    {kTopSeatsDetail, "topseats", "getDetail"},
    {kTopSeatsActiveStockList, "topseats", "activeStockList"},
    {kLimitWatchCalendar, "limitwatch", "calendar"},
    {kLimitWatchMonitor, "limitwatch", "monitor"},
    {kLimitWatchMainPlate, "limitwatch", "mainPlate"},
    {kLimitWatchRank, "limitwatch", "rank"},
    {kLimitWatchStatGroup, "limitwatch", "statGroup"},
    {kLimitWatchStatList, "limitwatch", "statList"},
    {kLimitWatchCompare, "limitwatch", "compare"},
    {kRenewNoticeRenewQuery, "renewnotice", "renewQuery"},
    {kEtfMembersEtfMemberList, "etfmembers", "etfMemberList"},
    {kPcAdvDisplay, "pcadv", "getDisplay"},
    // clang-format on
};

}  // namespace

// The span views the constant array itself, so it stays valid for the program's life and needs no
// copy.
std::span<const RequestInterface> AllRequestInterfaces() { return kInterfaces; }

// The lines are copied in table order, so for a quantplan strategy type the stock interface comes
// before the ETF one. An unknown type gives an empty vector. Each call scans the whole table and
// allocates a fresh vector.
std::vector<RequestInterface> FindRequestInterfaces(int32_t request_type) {
  std::vector<RequestInterface> found;
  for (const RequestInterface& interface : kInterfaces) {
    if (interface.requestType == request_type) found.push_back(interface);
  }
  return found;
}

}  // namespace zel
