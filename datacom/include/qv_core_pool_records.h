// The records of the core-company pool (request types 50006 to 50013): the host's parameter blocks, whose layout
// the host shares, and the responses that reach its windows. Plain values; one thread at a time.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datacom/include/qv_data_com_records.h"
#include "datacom/include/qv_earn_scan_records.h"
#include "datacom/include/qv_missing_double.h"
#include "datacom/include/qv_stock_key.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

// The sort fields of the stock list (1 to 7) and of the pool's change history (8 to 11).
enum class QVCorePoolSortField : int32_t {
  kPxChangeRate = 1,
  kBuyPrice = 2,
  kReturns = 3,
  kBuyTime = 4,
  kSelectType = 5,
  kConsecutiveCount = 6,
  kSelectCount = 7,
  kSelectedType = 8,
  kLastPx = 9,
  kTime = 10,
  kReportDate = 11,
};

// The quant tags that filter the stock list and mark its items.
enum class QVCorePoolQuantTag : int32_t {
  kNone = 0,
  kVigor = 1,
  kSkyrise = 2,
  kInroad = 3,
  kTopup = 4,
  kReportscan = 5,
  kGoldseed = 6,
  kFloordig = 7,
};

// 50006 (the latest picks) takes the empty QVDataComRequest.

// 50007: the pool's performance summary.
struct QVCorePoolIncomeStatRequest {
  // Passed to the server as it is; 0 sends none.
  int32_t timePeriod = 0;
};

// 50008: the buy times of every pool stock.
struct QVCorePoolStockAllRequest {
  // Carried for the host; read by nothing here.
  bool reserved = false;
  // Only the pool stocks in the user's watch-list groups.
  bool onlyOptional = false;
};

// 50009: the sorted, filtered, paged stock list.
struct QVCorePoolStockListRequest {
  // A QVCorePoolSortField from kPxChangeRate to kSelectCount; any other code sorts as the server likes.
  int32_t sortField = 0;
  // 0 descending, 1 ascending; any other value sends no order.
  int32_t sortType = 0;
  uint32_t pageNo = 1;
  uint32_t pageSize = 30;
  bool onlyOptional = false;
  // Entries 1 to 3 ask for stocks of that select type; entry 0 is not read.
  std::array<bool, 4> selectTypes = {};
  bool disableReview = false;
  // Non-zero: an item needs any of the tags; 0: all of them.
  int32_t filterLogic = 1;
  // Indexed by QVCorePoolQuantTag; entry 0 is not read.
  std::array<bool, 8> filterTags = {};
};

// 50010: one stock's pick record.
struct QVCorePoolStockDetailRequest {
  // A key without a code asks nothing.
  QVStockKey stock;
};

// 50011: one stock's review.
struct QVCorePoolReviewRequest {
  QVStockKey stock;
};

// 50012: the paged history of the pool's changes.
struct QVCorePoolStockChangeHistoryRequest {
  // A QVCorePoolSortField from kSelectedType to kReportDate; any other code sorts as the server likes.
  int32_t sortField = 0;
  // 0 descending, 1 ascending; any other value sends no order.
  int32_t sortType = 0;
  uint32_t pageNo = 1;
  uint32_t pageSize = 30;
  bool onlyOptional = false;
};

// 50013: one stock's valuation band.
struct QVCorePoolEstimationChannelRequest {
  QVStockKey stock;
  // Passed to the server as it is.
  int32_t period = 0;
};

struct QVCorePoolTopItem {
  QVStockKey stock;
  double buyPrice = kMissingDouble;
  QVTimeTD buyTime;
  int32_t selectType = 0;
  std::wstring selectTypeLabel;
  double maxPrice = kMissingDouble;
  double maxPct = kMissingDouble;
  int32_t consecutiveCount = 0;
  int32_t selectCount = 0;
  int32_t totalCount = 0;
};

struct QVCorePoolTopInfo {
  std::vector<QVCorePoolTopItem> list;
};

struct QVCorePoolTopResponse {
  std::shared_ptr<QVCorePoolTopInfo> data;
};

struct QVCorePoolIncomeStatInfo {
  QVTimeTD updateTime;
  double currentEarnings = kMissingDouble;
  double annualizedReturn = kMissingDouble;
  double maxUp = kMissingDouble;
  double overCumulativeReturns = kMissingDouble;
  std::vector<QVEarnScanCurvePoint> corecompany;
  std::vector<QVEarnScanCurvePoint> sh300;
};

struct QVCorePoolIncomeStatResponse {
  std::shared_ptr<QVCorePoolIncomeStatRequest> request;
  std::shared_ptr<QVCorePoolIncomeStatInfo> data;
};

// Each pool stock once, with its buy time; ordered by market code, then by code bytes.
using QVCorePoolStockAllInfo = std::map<QVStockKey, QVTimeTD>;

struct QVCorePoolStockAllResponse {
  std::shared_ptr<QVCorePoolStockAllRequest> request;
  std::shared_ptr<QVCorePoolStockAllInfo> data;
};

struct QVCorePoolStockTag {
  std::wstring name;
  // A QVCorePoolQuantTag; kNone for a tag outside them.
  int32_t code = 0;
};

struct QVCorePoolStockListItem {
  QVStockKey stock;
  std::wstring name;
  double lastPx = kMissingDouble;
  double pxChangeRate = kMissingDouble;
  QVTimeTD buyTime;
  double buyPrice = kMissingDouble;
  double returns = kMissingDouble;
  double maxPrice = kMissingDouble;
  double maxPct = kMissingDouble;
  int32_t selectType = 0;
  std::wstring selectTypeLabel;
  int32_t selectCount = 0;
  int32_t consecutiveCount = 0;
  int32_t totalCount = 0;
  std::wstring review;
  QVTimeTD reviewUpdateTime;
  std::vector<QVCorePoolStockTag> tags;
};

struct QVCorePoolStockListInfo {
  int32_t total = 0;
  std::vector<QVCorePoolStockListItem> list;
};

struct QVCorePoolStockListResponse {
  std::shared_ptr<QVCorePoolStockListRequest> request;
  std::shared_ptr<QVCorePoolStockListInfo> data;
};

struct QVCorePoolSelectRecord {
  QVTimeTD feedTimestamp;
  double price = kMissingDouble;
  bool isSelected = false;
};

// The stock's latest select return.
struct QVCorePoolSelectReturn {
  QVTimeTD buyTime;
  QVTimeTD sellTime;
  // The stock's own consecutive count, not the return's.
  int32_t consecutiveCount = 0;
  double returns = kMissingDouble;
  double winBenchmark = kMissingDouble;
};

struct QVCorePoolStockDetailInfo {
  QVTimeTD buyTime;
  double buyPrice = kMissingDouble;
  double returns = kMissingDouble;
  int32_t selectType = 0;
  std::wstring selectTypeLabel;
  int32_t consecutiveCount = 0;
  int32_t selectCount = 0;
  int32_t totalCount = 0;
  std::wstring review;
  QVTimeTD reviewUpdateTime;
  QVTimeTD financialReportTime;
  std::vector<QVCorePoolSelectRecord> selectRecords;
  QVCorePoolSelectReturn selectReturn;
  // The answer's own code, whatever it says.
  int32_t code = 0;
  // Only a refused answer carries one.
  std::wstring message;
};

struct QVCorePoolStockDetailResponse {
  std::shared_ptr<QVCorePoolStockDetailRequest> request;
  // False only when the server refused the stock; `data` then holds the code and message alone.
  bool success = true;
  std::shared_ptr<QVCorePoolStockDetailInfo> data;
};

struct QVCorePoolReviewInfo {
  std::wstring review;
  QVTimeTD reviewUpdateTime;
};

struct QVCorePoolReviewResponse {
  std::shared_ptr<QVCorePoolReviewRequest> request;
  std::shared_ptr<QVCorePoolReviewInfo> data;
};

// An entry of the pool's change history. One that the answer gives no object for has price 0.
struct QVCorePoolStockChangeItem {
  QVStockKey stock;
  std::wstring name;
  double lastPx = 0.0;
  // 1 when the stock left the pool, 0 when it entered it.
  int32_t selectedType = 0;
  QVTimeTD time;
  QVTimeTD reportDate;
};

struct QVCorePoolStockChangeHistoryInfo {
  int32_t total = 0;
  std::vector<QVCorePoolStockChangeItem> list;
};

struct QVCorePoolStockChangeHistoryResponse {
  std::shared_ptr<QVCorePoolStockChangeHistoryRequest> request;
  std::shared_ptr<QVCorePoolStockChangeHistoryInfo> data;
};

// A day of the valuation band. The answer's missing prices read as 0; a day it gives no object for is NaN.
struct QVCorePoolValuationPoint {
  QVTimeTD day;
  double price = kMissingDouble;
  double pePrice25 = kMissingDouble;
  double pePrice50 = kMissingDouble;
  double pePrice75 = kMissingDouble;
};

struct QVCorePoolEstimationChannelInfo {
  QVStockKey stock;
  // 1, 3 or 5; 0 for any other period the server names.
  int32_t period = 0;
  bool isEmpty = false;
  // NaN until the answer has a "data" object; its missing prices read as 0.
  double priceMin = kMissingDouble;
  double priceMax = kMissingDouble;
  std::vector<QVCorePoolValuationPoint> pePrice;
};

struct QVCorePoolEstimationChannelResponse {
  std::shared_ptr<QVCorePoolEstimationChannelRequest> request;
  std::shared_ptr<QVCorePoolEstimationChannelInfo> data;
};

}  // namespace zel
