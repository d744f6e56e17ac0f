// The numbers of the data component's request types, as the host sends them in QvRequest::requestType, named
// after their manager and interface. Constants; any thread.
#pragma once

#include <cstdint>

namespace zel {

// Each value must match the number the host sends, so changing one breaks that request;
// kFirstRequestType is set to this constant, so a type below 50001 would also need that name
// moved.
inline constexpr int32_t kEarnScanTop = 50001;
inline constexpr int32_t kEarnScanIndex = 50002;
inline constexpr int32_t kEarnScanCluePool = 50003;
inline constexpr int32_t kEarnScanStockDetail = 50004;
inline constexpr int32_t kEarnScanStockPool = 50005;
inline constexpr int32_t kCorePoolTop = 50006;
inline constexpr int32_t kCorePoolIncomeStat = 50007;
inline constexpr int32_t kCorePoolStockAll = 50008;
inline constexpr int32_t kCorePoolStockList = 50009;
inline constexpr int32_t kCorePoolStockDetail = 50010;
inline constexpr int32_t kCorePoolReview = 50011;
inline constexpr int32_t kCorePoolStockChangeHistory = 50012;
inline constexpr int32_t kCorePoolEstimationChannel = 50013;
inline constexpr int32_t kHeatRankHotDetail = 50014;
inline constexpr int32_t kMultiScreenFilterOptions = 50015;
inline constexpr int32_t kMultiScreenStockPool = 50016;
inline constexpr int32_t kStratPoolPoolQuery = 50017;
inline constexpr int32_t kStratPoolPoolList = 50018;
inline constexpr int32_t kCourseAdvHome = 50019;
inline constexpr int32_t kCourseAdvClose = 50020;
inline constexpr int32_t kThemeTrackList = 50021;
inline constexpr int32_t kThemeTrackDetail = 50022;
inline constexpr int32_t kThemeTrackConstituent = 50023;
inline constexpr int32_t kTierPlanHome = 50024;
inline constexpr int32_t kTierPlanHolder = 50025;
inline constexpr int32_t kTierPlanRank = 50026;
inline constexpr int32_t kTierPlanInout = 50027;
inline constexpr int32_t kTierPlanHisInout = 50028;
inline constexpr int32_t kSelfNoteHis = 50029;
inline constexpr int32_t kColumnColumnInfo = 50030;
// Education navigation falls between two theme-track numbers, so one manager's types need not be
// consecutive; column info 50030 and column dyna 50039 are another such pair.
inline constexpr int32_t kEduNavNavList = 50031;
inline constexpr int32_t kThemeTrackQuadPool = 50032;
// The five numbers after this one (50034 to 50038) are the views of one strategy; 50035, 50036 and
// 50037 share QVFolioCommonRequest.
inline constexpr int32_t kQuantPlanStrategyList = 50033;
inline constexpr int32_t kQuantPlanStrategyHome = 50034;
inline constexpr int32_t kQuantPlanStrategyHold = 50035;
inline constexpr int32_t kQuantPlanStrategyRank = 50036;
inline constexpr int32_t kQuantPlanStrategyTrade = 50037;
inline constexpr int32_t kQuantPlanStrategyLine = 50038;
inline constexpr int32_t kColumnColumnDyna = 50039;
// Numbering resumes at 50041 and skips 50040, which still lies between kFirstRequestType and
// kLastRequestType.
inline constexpr int32_t kClubVipPowerMe = 50041;
inline constexpr int32_t kClubVipUnreadCount = 50042;
inline constexpr int32_t kClubVipRedDot = 50043;
inline constexpr int32_t kSignalPoolGetStockPool = 50044;
inline constexpr int32_t kSignalPoolGetLatestStockPoolTime = 50045;
inline constexpr int32_t kTopSeatsDailyList = 50046;
inline constexpr int32_t kTopSeatsLatestTradeDate = 50047;
inline constexpr int32_t kTopSeatsDetail = 50048;
inline constexpr int32_t kTopSeatsActiveStockList = 50049;
// 50050 to 50056 belong to the limit-up watch board; 50052, 50054 and 50056 share
// QVLimitWatchTradeDayRequest, and 50051 and 50055 accept different QVLimitBoardSortField values.
inline constexpr int32_t kLimitWatchCalendar = 50050;
inline constexpr int32_t kLimitWatchMonitor = 50051;
inline constexpr int32_t kLimitWatchMainPlate = 50052;
inline constexpr int32_t kLimitWatchRank = 50053;
inline constexpr int32_t kLimitWatchStatGroup = 50054;
inline constexpr int32_t kLimitWatchStatList = 50055;
inline constexpr int32_t kLimitWatchCompare = 50056;
inline constexpr int32_t kRenewNoticeRenewQuery = 50057;
inline constexpr int32_t kEtfMembersEtfMemberList = 50058;
// This is the highest number, which kLastRequestType names.
inline constexpr int32_t kPcAdvDisplay = 50059;

// The first and last number of the range; 50040 between them belongs to nobody.
inline constexpr int32_t kFirstRequestType = kEarnScanTop;
// This is set to kPcAdvDisplay, so a new type above 50059 falls outside the range unless this name
// moves to it.
inline constexpr int32_t kLastRequestType = kPcAdvDisplay;

}  // namespace zel
