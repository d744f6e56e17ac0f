// The records of the limit-up watch board (request types 50050 to 50056): the host's parameter blocks, whose
// layout the host shares, and the responses that reach its windows. Plain values; one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datacom/include/qv_missing_double.h"
#include "datacom/include/qv_stock_key.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

// The sort fields of the monitor (50051) and of the statistics list (50055); each request accepts only its own.
enum QVLimitBoardSortField : int32_t {
  kLimitSortPxChangeRate = 1,
  kLimitSortLatestUpTime = 2,
  kLimitSortLastPx = 3,
  kLimitSortMin5Chgpct = 4,
  kLimitSortTurnoverRatio = 5,
  kLimitSortBusinessBalance = 6,
  kLimitSortVolRatio = 7,
  kLimitSortNetTurnover = 8,
  kLimitSortBoardNumToday = 9,
  kLimitSortBoardNumDay5 = 10,
  kLimitSortBoardNumDay10 = 11,
  kLimitSortFirstUpTime = 12,
  kLimitSortLimitAmount = 13,
  kLimitSortUpLimitStrength = 14,
  kLimitSortLimitAmountMax = 15,
  kLimitSortDragonNetIn = 16,
  kLimitSortCirculationValue = 17,
  kLimitSortT1RedProb = 18,
  kLimitSortT3RedProb = 19,
};

// 50051: the monitor list.
struct QVLimitBoardMonitorRequest {
  // No time: the server's latest day.
  QVTimeTD tradingDay;
  // Passed to the server as it is; 0 sends none.
  int32_t boardType = 0;
  // A QVLimitBoardSortField that the monitor accepts; any other value sorts as the server likes.
  int32_t sortField = 0;
  // 0 or 1, passed to the server as a digit; any other value sends no order.
  int32_t sortType = 0;
  uint32_t pageNum = 0;
  uint32_t pageSize = 0;
};

// 50052 main plates, 50054 statistics groups, 50056 comparison.
struct QVLimitWatchTradeDayRequest {
  QVTimeTD tradingDay;
};

// 50053: the ranked list.
struct QVLimitBoardRankRequest {
  QVTimeTD tradingDay;
  // Only the stocks of the user's watch list.
  bool onlyOptional = false;
  uint32_t pageNum = 0;
  uint32_t pageSize = 0;
};

// 50055: the statistics list of one board level.
struct QVLimitBoardStatListRequest {
  QVTimeTD tradingDay;
  // 1 to 4 that many boards, 5 more, 6 up; any other value sends none.
  int32_t boardNum = 0;
  // A QVLimitBoardSortField that the statistics list accepts; any other value sorts as the server likes.
  int32_t sortField = 0;
  // 0 or 1, passed to the server as a digit; any other value sends no order.
  int32_t sortType = 0;
  uint32_t pageNum = 0;
  uint32_t pageSize = 0;
};

struct QVLimitBoardCalendarInfo {
  std::vector<QVTimeTD> days;
};

struct QVLimitBoardCalendarResponse {
  std::shared_ptr<QVLimitBoardCalendarInfo> data;
};

struct QVLimitBoardMonitorItem {
  QVStockKey stock;
  double lastPx = kMissingDouble;
  double pxChangeRate = kMissingDouble;
  double min5Chgpct = kMissingDouble;
  double turnoverRatio = kMissingDouble;
  double businessBalance = kMissingDouble;
  double volRatio = kMissingDouble;
  double netTurnover = kMissingDouble;
  uint32_t boardNumToday = 0;
  uint32_t boardNumDay5 = 0;
  uint32_t boardNumDay10 = 0;
  std::vector<QVTimeTD> boardTimeToday;
};

struct QVLimitBoardMonitorInfo {
  // No answer fills it.
  uint32_t reserved = 0;
  uint32_t upHead = 0;
  uint32_t upPrice = 0;
  uint32_t upSprint = 0;
  uint32_t followUp = 0;
  bool before940 = false;
  uint32_t total = 0;
  std::vector<QVLimitBoardMonitorItem> list;
};

struct QVLimitBoardMonitorResponse {
  std::shared_ptr<QVLimitBoardMonitorRequest> request;
  std::shared_ptr<QVLimitBoardMonitorInfo> data;
};

struct QVLimitBoardPlateItem {
  QVStockKey stock;
  uint32_t upCount = 0;
};

struct QVLimitBoardMainPlateInfo {
  uint32_t gnUpCount = 0;
  uint32_t gnDownCount = 0;
  uint32_t gnFlatCount = 0;
  std::vector<QVLimitBoardPlateItem> plateCard;
};

struct QVLimitBoardMainPlateResponse {
  // The day asked for.
  QVTimeTD tradingDay;
  std::shared_ptr<QVLimitBoardMainPlateInfo> data;
};

struct QVLimitBoardRankItem {
  QVStockKey stock;
  QVTimeTD time;
  std::wstring reason;
  int32_t todayNo = 0;
  // 1 for the server's 1, 2 for its -1, otherwise 0.
  int32_t color = 0;
};

struct QVLimitBoardRankInfo {
  uint32_t total = 0;
  std::vector<QVLimitBoardRankItem> list;
};

struct QVLimitBoardRankResponse {
  std::shared_ptr<QVLimitBoardRankRequest> request;
  std::shared_ptr<QVLimitBoardRankInfo> data;
};

struct QVLimitBoardStatEntry {
  uint32_t stockNum = 0;
  double upPromotion = kMissingDouble;
};

struct QVLimitBoardStatGroupInfo {
  uint32_t countUpLimit = 0;
  // By board number: 1 to 4 that many boards, 5 more; 0 and 6 are filled by no answer.
  std::array<QVLimitBoardStatEntry, 7> boards;
};

struct QVLimitBoardStatGroupResponse {
  QVTimeTD tradingDay;
  std::shared_ptr<QVLimitBoardStatGroupInfo> data;
};

struct QVLimitBoardStatListItem {
  QVStockKey stock;
  QVTimeTD firstUpTime;
  double limitAmount = kMissingDouble;
  int32_t upLimitStrength = 0;
  double netTurnover = kMissingDouble;
  QVTimeTD latestUpTime;
  double limitAmountMax = kMissingDouble;
  double dragonNetIn = kMissingDouble;
  double turnoverRatio = kMissingDouble;
  double circulationValue = kMissingDouble;
  int32_t countContLimit = 0;
  double t1RedProb = kMissingDouble;
  double t3RedProb = kMissingDouble;
  bool isDragon = false;
  std::wstring upLimitType;
  std::wstring upReason;
  std::wstring reason;
  QVTimeTD aiInterpUpdate;
};

struct QVLimitBoardStatListInfo {
  uint32_t total = 0;
  std::vector<QVLimitBoardStatListItem> stockList;
};

struct QVLimitBoardStatListResponse {
  std::shared_ptr<QVLimitBoardStatListRequest> request;
  std::shared_ptr<QVLimitBoardStatListInfo> data;
};

struct QVLimitBoardCompareInfo {
  int32_t todayUpLimit = 0;
  int32_t todayContUp = 0;
  int32_t todayBoardMax = 0;
  int32_t todayDrawDownNum = 0;
  double todayDrawDownRate = kMissingDouble;
  int32_t yestUpLimit = 0;
  double todayUpRate = kMissingDouble;
  double yestUpRate = kMissingDouble;
  int32_t todayDownLimit = 0;
  int32_t yestDownLimit = 0;
  double preUpLimitTodayRate = kMissingDouble;
  double preContTodayRate = kMissingDouble;
  double preBreakTodayRate = kMissingDouble;
  int32_t nextDayProfit = 0;
};

struct QVLimitBoardCompareResponse {
  QVTimeTD tradingDay;
  std::shared_ptr<QVLimitBoardCompareInfo> data;
};

}  // namespace zel
