// The records of the earnings-scan picks (request types 50001 to 50005): the host's parameter blocks, whose
// layout the host shares, and the responses that reach its windows. Plain values; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datacom/include/qv_missing_double.h"
#include "datacom/include/qv_stock_key.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

// 50001: the latest picks.
struct QVEarnScanTopRequest {};

// 50002: the performance summary.
struct QVEarnScanIndexRequest {
  // Passed to the server as it is.
  int32_t timePeriod = 0;
};

// 50003: the paged clue cards.
struct QVEarnScanCluePoolRequest {
  uint32_t pageNo = 1;
  uint32_t pageSize = 20;
};

// 50004: one stock's card, prices and clues.
struct QVEarnScanStockDetailRequest {
  QVStockKey stock;
};

// 50005: the paged stock pool with its calendar.
struct QVEarnScanStockPoolRequest {
  // Passed to the server as it is.
  uint32_t poolType = 0;
  // 1 "tipsTime", 2 "maxRate", 3 "buildUpRate", 4 "selectedDay", 5 "selectedPrice", 6 "lastPx", 7 "tipsNumber",
  // 8 "pxChangeRate"; any other code sorts as the server likes.
  int32_t sortField = 0;
  // 0 descending, 1 ascending; any other value sends no order.
  int32_t sortType = 0;
  bool isUser = false;
  // 0 asks for page 1.
  uint32_t pageNo = 1;
  uint32_t pageSize = 10;
};

struct QVEarnScanTopItem {
  QVStockKey stock;
  QVTimeTD tradDay;
  double maxRate = kMissingDouble;
  int32_t number = 0;
  std::wstring cuesTitle;
};

struct QVEarnScanTopInfo {
  std::vector<QVEarnScanTopItem> items;
};

struct QVEarnScanTopResponse {
  std::shared_ptr<QVEarnScanTopInfo> data;
};

// A point of a return curve; the core-company income statistics draw theirs with it too.
struct QVEarnScanCurvePoint {
  QVTimeTD tradingDay;
  double cumulativeReturns = kMissingDouble;
};

struct QVEarnScanIndexInfo {
  double currentEarnings = kMissingDouble;
  double annualizedReturn = kMissingDouble;
  double maxUp = kMissingDouble;
  QVTimeTD updateTime;
  std::vector<QVEarnScanCurvePoint> treasure;
  std::vector<QVEarnScanCurvePoint> sh300;
};

struct QVEarnScanIndexResponse {
  std::shared_ptr<QVEarnScanIndexRequest> request;
  std::shared_ptr<QVEarnScanIndexInfo> data;
};

struct QVEarnScanExcessDetail {
  std::wstring name;
  std::wstring value;
};

// A clue card.
struct QVEarnScanClueItem {
  QVStockKey stock;
  QVTimeTD feedTime;
  double maxRate = kMissingDouble;
  int32_t tipsNumber = 0;
  std::wstring cuesTitle;
  int32_t clueType = 0;
  std::wstring type;
  // The same "type" read as a number is 1.
  bool typeIsOne = false;
  std::vector<QVEarnScanExcessDetail> excessDetail;
};

struct QVEarnScanCluePoolInfo {
  int32_t total = 0;
  // The cards of all entries, in entry order and then card order.
  std::vector<QVEarnScanClueItem> cards;
};

struct QVEarnScanCluePoolResponse {
  std::shared_ptr<QVEarnScanCluePoolRequest> request;
  std::shared_ptr<QVEarnScanCluePoolInfo> data;
};

// A price of the stock's record. A point that the answer gives no object for has price 0.
struct QVEarnScanRecordPoint {
  QVTimeTD tradDay;
  double price = 0.0;
  bool isSelect = false;
};

struct QVEarnScanStockDetailInfo {
  double maxRate = kMissingDouble;
  double buildUpRate = kMissingDouble;
  int32_t tipsNumber = 0;
  std::vector<QVEarnScanRecordPoint> record;
  std::vector<QVEarnScanClueItem> pool;
};

struct QVEarnScanStockDetailResponse {
  std::shared_ptr<QVEarnScanStockDetailRequest> request;
  std::shared_ptr<QVEarnScanStockDetailInfo> data;
};

struct QVEarnScanCalendarEntry {
  // The entry's position in the calendar, from 0.
  int32_t index = 0;
  std::wstring poolName;
};

struct QVEarnScanPoolItem {
  QVStockKey stock;
  QVTimeTD tipsTime;
  double maxRate = kMissingDouble;
  double buildUpRate = kMissingDouble;
  uint32_t selectedDay = 0;
  double selectedPrice = kMissingDouble;
  uint32_t tipsNumber = 0;
};

struct QVEarnScanStockPoolInfo {
  std::vector<QVEarnScanCalendarEntry> calendar;
  uint32_t total = 0;
  std::vector<QVEarnScanPoolItem> pool;
};

struct QVEarnScanStockPoolResponse {
  std::shared_ptr<QVEarnScanStockPoolRequest> request;
  std::shared_ptr<QVEarnScanStockPoolInfo> data;
};

}  // namespace zel
