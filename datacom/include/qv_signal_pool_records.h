// The records of the signal pools (request types 50044 and 50045): the host's parameter blocks, whose layout the
// host shares, and the responses that reach its windows. Plain values; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datacom/include/qv_missing_double.h"
#include "datacom/include/qv_stock_key.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

// 50044: one page of a signal pool.
struct QVSignalPoolGetStockPoolRequest {
  std::string identifier;
  // Sent only when it holds a time.
  QVTimeTD tradeDay;
  // -1: none.
  int32_t dayPeriod = -1;
  // 1 "tradeDate", 2 "latestUpdown", 3 "newprice", 4 "hsl", 5 "netbigin", 6 "amount", 7 "volume",
  // 8 "secondaryIndustrySectorName", 9 "limitUpNum"; any other code sorts as the server likes.
  int32_t sortColumn = 0;
  // 1 ascending, 2 descending; any other value sends no order.
  int32_t sortDirection = 0;
  std::string searchKeywords;
  // -1: none.
  int32_t stockPoolUseType = -1;
  // The date filter; each end is sent only when it holds a time.
  QVTimeTD startDate;
  QVTimeTD endDate;
  // -1: none.
  int32_t dateLimit = -1;
  uint32_t page = 1;
  uint32_t rows = 20;
};

// 50045: the day of a pool's latest update.
struct QVSignalPoolGetLatestStockPoolTimeRequest {
  std::string identifier;
};

// One picked stock with the back-test statistics of its signal.
struct QVSignalPoolStockItem {
  QVTimeTD tradeDate;
  std::string exchangeId;
  std::string instrumentId;
  std::wstring instrumentName;
  // From exchangeId and instrumentId.
  QVStockKey stock;
  std::wstring sectorMarket;
  std::string secondaryIndustrySectorCode;
  std::wstring secondaryIndustrySectorName;
  std::string identifier;
  QVTimeTD createTime;
  // As the server sends it.
  int64_t createTimestamp = 0;
  std::wstring signal;
  std::wstring trailSignal;
  std::string marketIndicatorIdentifier;
  double totalIncomeRate = kMissingDouble;
  double winRate = kMissingDouble;
  uint32_t tradeNum = 0;
  uint32_t tradeDayNum = 0;
  uint32_t holdingPeriod = 0;
  uint32_t winNum = 0;
  double averageIncomeRate = kMissingDouble;
  bool showOptimize = false;
  uint32_t limitUpNum = 0;
};

struct QVSignalPoolGetStockPoolInfo {
  uint32_t total = 0;
  uint32_t totalPage = 0;
  uint32_t pageSize = 0;
  std::vector<QVSignalPoolStockItem> items;
};

struct QVSignalPoolGetStockPoolResponse {
  std::shared_ptr<QVSignalPoolGetStockPoolRequest> request;
  // The server's status, passed on unread.
  std::string resCode;
  std::wstring resMessage;
  std::shared_ptr<QVSignalPoolGetStockPoolInfo> data;
};

struct QVSignalPoolGetLatestStockPoolTimeInfo {
  QVTimeTD stockPoolTime;
};

struct QVSignalPoolGetLatestStockPoolTimeResponse {
  std::shared_ptr<QVSignalPoolGetLatestStockPoolTimeRequest> request;
  std::string resCode;
  std::wstring resMessage;
  std::shared_ptr<QVSignalPoolGetLatestStockPoolTimeInfo> data;
};

}  // namespace zel
