// The records of the top-seats list (request types 50046 to 50049): the host's parameter blocks, whose layout the
// host shares, and the responses that reach its windows. Plain values; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datacom/include/qv_missing_double.h"
#include "datacom/include/qv_stock_key.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

// 50046: the stocks of a trading day.
struct QVTopSeatsGetDailyListRequest {
  QVTimeTD tradeDate;
  // Passed to the server as it is.
  int32_t type = 0;
  // The code is sent when not empty, the market when its code is not 0.
  QVStockKey stock;
  // Sent only when greater than 0.
  int32_t filterSt = 0;
  std::string keyword;
};

// 50047: the latest trade date with a list.
struct QVTopSeatsGetLatestTradeDateRequest {};

// 50048: the seats of one list entry; only mainId is sent.
struct QVTopSeatsGetDetailRequest {
  QVTimeTD tradeDate;
  QVStockKey stock;
  int32_t mainId = 0;
};

// 50049: the active stocks.
struct QVTopSeatsGetActiveStockListRequest {
  QVTimeTD tradeDate;
  int32_t limitDay = 0;
  std::string code;
};

// The side of a seat label; the same numbering as a seat's transactionType.
using SeatLabelClass = int32_t;
inline constexpr SeatLabelClass kSeatLabelUnknown = 0;
inline constexpr SeatLabelClass kSeatLabelBuy = 1;
inline constexpr SeatLabelClass kSeatLabelSell = 2;

struct QVTopSeatsDailyListItem {
  int32_t id = 0;
  QVStockKey stock;
  std::wstring name;
  QVTimeTD date;
  double buyAmount = kMissingDouble;
  double sellAmount = kMissingDouble;
  double netBuyAmount = kMissingDouble;
  double netBuyRatio = kMissingDouble;
  double jgBuyAmount = kMissingDouble;
  double jgSellAmount = kMissingDouble;
  int32_t jgBuyNum = 0;
  int32_t jgSellNum = 0;
  // The known labels of the answer's text, in its order; never kSeatLabelUnknown.
  std::vector<std::pair<std::wstring, SeatLabelClass>> labels;
  int32_t doublePurple = 0;
  double mainCost = kMissingDouble;
  int32_t lhbNum = 0;
  std::wstring message;
};

struct QVTopSeatsGetDailyListInfo {
  std::vector<QVTopSeatsDailyListItem> items;
};

struct QVTopSeatsGetDailyListResponse {
  std::shared_ptr<QVTopSeatsGetDailyListRequest> request;
  // The server's status, passed on unread.
  std::string resCode;
  std::wstring resMessage;
  std::shared_ptr<QVTopSeatsGetDailyListInfo> data;
};

struct QVTopSeatsGetLatestTradeDateResponse {
  std::shared_ptr<QVTopSeatsGetLatestTradeDateRequest> request;
  std::string resCode;
  std::wstring resMessage;
  QVTimeTD latestTradeDate;
};

// One seat that traded the stock.
struct QVTopSeatsSeat {
  // 1 bought, 2 sold.
  int32_t transactionType = 0;
  std::wstring businessDepartment;
  std::string businessDepartmentCode;
  double buyAmount = kMissingDouble;
  double sellAmount = kMissingDouble;
  std::vector<std::wstring> tagList;
};

struct QVTopSeatsGetDetailInfo {
  // Largest buyAmount first, seats without an amount (NaN) last; equal amounts in answer order.
  std::vector<QVTopSeatsSeat> buyers;
  // Largest sellAmount first, seats without an amount (NaN) last; equal amounts in answer order.
  std::vector<QVTopSeatsSeat> sellers;
};

struct QVTopSeatsGetDetailResponse {
  std::shared_ptr<QVTopSeatsGetDetailRequest> request;
  std::string resCode;
  std::wstring resMessage;
  std::shared_ptr<QVTopSeatsGetDetailInfo> data;
};

struct QVTopSeatsActiveStockItem {
  QVStockKey stock;
  std::wstring name;
  double upDown = kMissingDouble;
  int32_t doublePurple = 0;
  double seatNetBuy = kMissingDouble;
  double institutionNetBuy = kMissingDouble;
  double overbought = kMissingDouble;
  double strongBuy = kMissingDouble;
  double weakBuy = kMissingDouble;
  double hugeBuy = kMissingDouble;
  double explosiveBuy = kMissingDouble;
  double consecutiveBuy = kMissingDouble;
  double dominantBuy = kMissingDouble;
  double control = kMissingDouble;
  double hotMoney = kMissingDouble;
  double institutionHotMoney = kMissingDouble;
  std::wstring industry;
};

struct QVTopSeatsGetActiveStockListInfo {
  std::vector<QVTopSeatsActiveStockItem> items;
};

struct QVTopSeatsGetActiveStockListResponse {
  std::shared_ptr<QVTopSeatsGetActiveStockListRequest> request;
  std::string resCode;
  std::wstring resMessage;
  std::shared_ptr<QVTopSeatsGetActiveStockListInfo> data;
};

}  // namespace zel
