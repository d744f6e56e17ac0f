// The records of the strategy stock pools: one pool's definition (50017) and a page of a strategy's pool for a
// trading day (50018): the host's parameter blocks, whose layout the host shares, and the responses that reach
// its windows. Plain values; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datacom/include/qv_missing_double.h"
#include "datacom/include/qv_stock_key.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

// 50017: the pool of a course.
struct QVStratPoolPoolQueryRequest {
  std::string course_id;
};

// 50018: a page of a strategy's pool.
struct QVStratPoolPoolListRequest {
  // 1 "pxChangeRate", 2 "lastPx", 3 "highPct", 4 "highPx", 5 "periodPct", 6 "selectedPrice", 7 "triggerTime",
  // 8 "industry", 9 "turnoverRatio", 10 "businessBalance", 11 "netMain", 12 "ddx"; any other code sorts as the
  // server likes.
  int32_t sortField = 0;
  // 0 descending, 1 ascending; any other value sends no order.
  int32_t sortType = 0;
  uint32_t pageNo = 1;
  uint32_t pageSize = 30;
  // Only the stocks of the user's watch list.
  bool onlyOptional = false;
  std::string strategyCode;
  // Sent only when it holds a time.
  QVTimeTD tradingDay;
};

// A colour in the byte order blue, green, red; the fourth byte is always 0.
struct QVStratPoolColor {
  uint8_t blue = 0;
  uint8_t green = 0;
  uint8_t red = 0;
  uint8_t reserved = 0;
};

struct QVStratPoolOperateType {
  std::string id;
  std::wstring name;
};

// How one column of the pool is shown.
struct QVStratPoolListType {
  std::string id;
  std::wstring name;
  int32_t num_type = 5;
  int32_t radix = 0;
  std::wstring unit;
  int32_t color_type = 1;
  bool sort = false;
  std::wstring desc;
  int32_t order = 0;
  bool checked = false;
};

struct QVStratPoolSignalType {
  std::string id;
  std::wstring name;
  int32_t order = 0;
  std::string code;
  bool checked = false;
  std::vector<QVStratPoolOperateType> operate_types;
  std::vector<QVStratPoolListType> list_types;
};

struct QVStratPoolPoolQueryInfo {
  std::wstring cover_img;
  std::string course_id;
  std::wstring course_name;
  std::wstring pool_name;
  std::wstring pool_desc;
  std::wstring pool_icon;
  std::string index_id;
  std::wstring index_name;
  std::string index_url;
  std::wstring disclaimer;
  int32_t status = 0;
  // The audit fields hold the texts as received.
  std::string create_dt;
  std::string update_dt;
  std::string create_us;
  std::string update_us;
  std::string strategy_code;
  std::string categoryId;
  std::wstring categoryName;
  std::vector<QVStratPoolColor> colors;
  std::vector<QVStratPoolSignalType> signal_types;
};

struct QVStratPoolPoolQueryResponse {
  std::shared_ptr<QVStratPoolPoolQueryInfo> data;
};

// A day on which stocks may have entered the pool.
struct QVStratPoolTradeDay {
  QVTimeTD feedTimeStamp;
  bool isPool = false;
};

using QVStratPoolPoolTradeDayInfo = std::vector<QVStratPoolTradeDay>;

struct QVStratPoolStock {
  QVStockKey stock;
  double highPct = kMissingDouble;
  double highPx = kMissingDouble;
  double lastPx = kMissingDouble;
  double periodPct = kMissingDouble;
  double pxChangeRate = kMissingDouble;
  double selectedPrice = kMissingDouble;
  // The stock's "status" is 1.
  bool statusIsOne = false;
  QVTimeTD triggerTime;
};

struct QVStratPoolPoolList {
  // Null when the answer lists no days.
  std::shared_ptr<QVStratPoolPoolTradeDayInfo> timeList;
  std::vector<QVStratPoolStock> list;
  int32_t count = 0;
  QVTimeTD tradingDay;
};

struct QVStratPoolPoolListResponse {
  std::shared_ptr<QVStratPoolPoolListRequest> request;
  std::shared_ptr<QVStratPoolPoolList> data;
};

}  // namespace zel
