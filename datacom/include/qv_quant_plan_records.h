// The records of the quant strategy products: the strategy list (request type 50033) and its two named queries,
// and the five views of one strategy (50034 to 50038): the host's parameter blocks, whose layout the host shares,
// and the answers that reach its windows and its queries. Plain values; one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datacom/include/qv_missing_double.h"
#include "datacom/include/qv_stock_key.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

// The names under which the host asks the named queries.
inline constexpr char kQuantPlanListQuery[] = "QVQuantPlanRequest";
inline constexpr char kQuantPlanDetailQuery[] = "QVQuantPlanRequestDetail";

// Strategy types of products and view requests; the server's list says 1 and 2.
inline constexpr int32_t kStockStrategy = 200;
inline constexpr int32_t kEtfStrategy = 201;

// One strategy product, from the local list file or from the server's strategy list.
struct QVQuantPlanBrief {
  bool fromServer = false;
  // kStockStrategy or kEtfStrategy; a local product keeps the file's "type" as it is.
  int32_t strategyType = 0;
  std::wstring title;
  std::wstring desc;
  std::wstring notice;
  bool zjph = false;
  bool jzqx = false;
  bool returnCurve1 = false;
  bool returnCurve2 = false;
  bool historyGrade1 = false;
  std::wstring reportName;
  std::wstring reportUrl;
  std::wstring spareText;
  // The code of the right that unlocks the product.
  std::string power;
  // When the user's right ends; no time when the host gave no end.
  QVTimeTD expiry;
  // Server products are not matched against the user's rights and keep true.
  bool hasPower = true;
  uint32_t reportCount = 0;
  std::map<std::wstring, std::wstring> custom;
};

struct QVQuantPlanList {
  std::vector<QVQuantPlanBrief> items;
};

// 50033: the held local products, then the server's.
struct QVQuantPlanRequestResponse {
  std::shared_ptr<QVQuantPlanList> data;
};

// Named query "QVQuantPlanRequest": the products of the local list file.
struct QVQuantPlanRequest {
  // Only the products whose right the user holds.
  bool heldOnly = false;
};

// Named query "QVQuantPlanRequestDetail": the local product of one right code.
struct QVQuantPlanRequestDetail {
  std::string power;
};

// 50034: the strategy's home page.
struct QVQuantPlanHomeRequest {
  // kEtfStrategy asks the ETF interface, any other value the stock one.
  int32_t strategyType = kStockStrategy;
  std::string courseId;
};

// 50035 holdings, 50036 ranks, 50037 trades.
struct QVFolioCommonRequest {
  uint32_t pageNo = 1;
  uint32_t pageSize = 30;
  // kEtfStrategy asks the ETF interface, any other value the stock one.
  int32_t strategyType = 0;
  std::string courseId;
  // Trades only: the trades of this stock when its code is not empty.
  QVStockKey stock;
};

// 50038: the strategy's performance lines.
struct QVQuantPlanLineRequest {
  // kEtfStrategy asks the ETF interface, any other value the stock one.
  int32_t strategyType = kStockStrategy;
  std::string courseId;
  // Passed to the server as it is.
  int32_t timePeriod = 6;
};

struct QVQuantPlanReportItem {
  int32_t reportType = 0;
  std::wstring title;
  std::wstring description;
  std::wstring reportUrl;
};

struct QVQuantPlanDisplayField {
  std::string code;
  std::wstring name;
  std::wstring instructions;
  bool chose = false;
  std::wstring value;
  std::wstring color;
  std::wstring unit;
};

struct QVQuantPlanHomeInfo {
  std::string strategyCode;
  std::wstring courseName;
  std::wstring disclaimer;
  QVTimeTD startTime;
  bool returnCurve1 = false;
  bool returnCurve2 = false;
  bool historyGrade1 = false;
  bool spareFlag1 = true;
  bool spareFlag2 = true;
  uint32_t maxHolds = 0;
  std::vector<std::wstring> strategyTags;
  std::vector<QVQuantPlanReportItem> strategyReport;
  std::vector<QVQuantPlanDisplayField> displayFields;
};

struct QVQuantPlanHomeResponse {
  std::shared_ptr<QVQuantPlanHomeRequest> request;
  std::shared_ptr<QVQuantPlanHomeInfo> data;
};

// Fixed text fields of a holding, each with room for its terminator.
inline constexpr size_t kChainTextSize = 32;
inline constexpr size_t kReasonTextSize = 255;

struct QVFolioHoldItem {
  QVStockKey stock;
  float weightFloat = 0.0F;
  double longPriceNew = 0.0;
  wchar_t chainCode[kChainTextSize] = {};
  wchar_t chainName[kChainTextSize] = {};
  wchar_t reason[kReasonTextSize] = {};
  // NaN until its element is read; an element without "returns" gives 0.
  double returns = kMissingDouble;
  QVTimeTD inTime;
  int32_t spareInt1 = 0;
  int32_t spareInt2 = 0;
};

// `count` is always the number of `items`.
struct QVFolioHoldList {
  std::vector<QVFolioHoldItem> items;
  uint32_t count = 0;
};

struct QVFolioHoldResponse {
  std::shared_ptr<QVFolioCommonRequest> request;
  std::shared_ptr<QVFolioHoldList> data;
};

struct QVFolioRankItem {
  QVStockKey stock;
  QVTimeTD inTime;
  QVTimeTD outTime;
  float returns = 0.0F;
};

// `count` is always the number of `items`.
struct QVFolioRankList {
  std::vector<QVFolioRankItem> items;
  uint32_t count = 0;
};

struct QVFolioRankResponse {
  std::shared_ptr<QVFolioCommonRequest> request;
  std::shared_ptr<QVFolioRankList> data;
};

struct QVFolioTradeItem {
  // 1-based among all records of the answer, counted across stocks.
  uint32_t index = 0;
  QVStockKey stock;
  QVTimeTD tradeTime;
  // 1 for a sale, 0 for a purchase.
  int32_t isSell = 0;
  uint32_t status = 0;
  double price = kMissingDouble;
  double beforeWeight = 0.0;
  double targetWeight = 0.0;
  double returns = kMissingDouble;
};

// `count` is always the number of `items`.
struct QVFolioTradeList {
  std::vector<QVFolioTradeItem> items;
  uint32_t count = 0;
};

struct QVFolioTradeResponse {
  std::shared_ptr<QVFolioCommonRequest> request;
  std::shared_ptr<QVFolioTradeList> data;
};

struct QVQuantPlanLinePoint {
  QVTimeTD tradingDay;
  double cumulativeReturn = kMissingDouble;
};

struct QVQuantPlanLineReturns {
  std::vector<QVQuantPlanLinePoint> points;
};

struct QVQuantPlanLineMaxDrawDownRepair {
  int32_t repairDays = -1;
  QVTimeTD startAt;
  QVTimeTD endAt;
  QVTimeTD drawDownAt;
  int32_t repairStatus = 0;
};

struct QVQuantPlanLineInfo {
  // Null when the answer gives no series of that name.
  std::shared_ptr<QVQuantPlanLineReturns> benchmarkDayReturns;
  std::shared_ptr<QVQuantPlanLineReturns> totalReturns;
  std::shared_ptr<QVQuantPlanLineReturns> historyDrawDowns;
  std::shared_ptr<QVQuantPlanLineReturns> totalNetValues;
  int32_t maxDrawDownRepairDays = -1;
  QVTimeTD maxDrawDownRepairStartAt;
  QVTimeTD maxDrawDownRepairEndAt;
  int32_t drawDownRepairStatus = 0;
  double maxDrawDown = kMissingDouble;
  QVTimeTD maxDrawDownStartAt;
  QVTimeTD maxDrawDownEndAt;
  std::shared_ptr<QVQuantPlanLineMaxDrawDownRepair> maxDrawDownRepair;
};

struct QVQuantPlanLineInfoResponse {
  std::shared_ptr<QVQuantPlanLineRequest> request;
  std::shared_ptr<QVQuantPlanLineInfo> data;
};

}  // namespace zel
