/*
 * Joins the request records of nineteen managers into one list and finds a request type's records
 * in it. AllRequestRecords builds the joined list once, on its first call, keeping the manager
 * order of the table below and each manager's own order within it. FindRequestRecords scans that
 * joined list linearly.
 */
#include "datacom/records/request_catalogue.h"

#include <vector>

#include "datacom/content/qv_club_vip_fields.h"
#include "datacom/content/qv_column_fields.h"
#include "datacom/content/qv_course_adv_fields.h"
#include "datacom/content/qv_edu_nav_fields.h"
#include "datacom/content/qv_pc_adv_fields.h"
#include "datacom/content/qv_renew_notice_fields.h"
#include "datacom/content/qv_self_note_fields.h"
#include "datacom/pools/qv_core_pool_fields.h"
#include "datacom/pools/qv_earn_scan_fields.h"
#include "datacom/pools/qv_multi_screen_fields.h"
#include "datacom/pools/qv_signal_pool_fields.h"
#include "datacom/pools/qv_strat_pool_fields.h"
#include "datacom/strategies/qv_etf_members_fields.h"
#include "datacom/strategies/qv_heat_rank_fields.h"
#include "datacom/strategies/qv_limit_watch_fields.h"
#include "datacom/strategies/qv_quant_plan_fields.h"
#include "datacom/strategies/qv_theme_track_fields.h"
#include "datacom/strategies/qv_tier_plan_fields.h"
#include "datacom/strategies/qv_top_seats_fields.h"

namespace zel {

namespace {

// One line per manager.
const std::span<const RequestRecords> kManagerRecords[] = {
    // clang-format off
    kEarnScanRequestRecords,
    kLimitWatchRequestRecords,
    kThemeTrackRequestRecords,
    kCorePoolRequestRecords,
    kSignalPoolRequestRecords,
    kTopSeatsRequestRecords,
    kSelfNoteRequestRecords,
    kQuantPlanRequestRecords,
    kPcAdvRequestRecords,
    kMultiScreenRequestRecords,
    kStratPoolRequestRecords,
    kClubVipRequestRecords,
    kTierPlanRequestRecords,
    kColumnRequestRecords,
    kRenewNoticeRequestRecords,
    kHeatRankRequestRecords,
    kEtfMembersRequestRecords,
    kEduNavRequestRecords,
    kCourseAdvRequestRecords,
    // clang-format on
};

}  // namespace

std::span<const RequestRecords> AllRequestRecords() {
  // A function-local static is initialised exactly once, even when several threads make the first
  // call together. The span returned below views this vector, which lives until program exit, so
  // callers may keep the span.
  static const std::vector<RequestRecords> all = [] {
    std::vector<RequestRecords> records;
    for (std::span<const RequestRecords> manager : kManagerRecords)
      records.insert(records.end(), manager.begin(), manager.end());
    return records;
  }();
  return all;
}

// Linear over every record of every manager, and the first match wins if two managers claim one
// type. The pointer points into the static joined list, so it stays valid for the program's life.
const RequestRecords* FindRequestRecords(int32_t request_type) {
  for (const RequestRecords& records : AllRequestRecords()) {
    if (records.requestType == request_type) return &records;
  }
  return nullptr;
}

}  // namespace zel
