// The records of theme tracking and the quad pool (request types 50021, 50022, 50023 and 50032): the host's
// parameter blocks, whose layout the host shares, and the responses that reach its windows. Plain values; one
// thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datacom/include/qv_missing_double.h"
#include "datacom/include/qv_stock_key.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

// 50021: the tracked stocks of a day. The GET form of the client's other editions reads nothing of it.
struct QVThemeTrackListRequest {
  // No time: the server's latest day.
  QVTimeTD tradingDay;
};

// 50022: one stock's wind levels, hype count and limit-up days.
struct QVThemeTrackDetailRequest {
  // Sent only by the POST form.
  QVTimeTD tradingDay;
  QVStockKey stock;
  uint32_t limit = 10;
};

// 50023: the constituents named by a market and symbol.
struct QVThemeTrackConstituentRequest {
  QVStockKey stock;
  QVTimeTD tradingDay;
};

struct QVThemeTrackListItem {
  QVStockKey stock;
  double score = kMissingDouble;
  int32_t level = 0;
  uint32_t day29WindLevel = 0;
  uint32_t currWindLevel = 0;
  uint32_t day29CountHype = 0;
  bool currCountHype = false;
  bool isNew = false;
};

struct QVThemeTrackListInfo {
  std::vector<QVThemeTrackListItem> items;
  QVTimeTD tradingDay;
};

struct QVThemeTrackListResponse {
  std::shared_ptr<QVThemeTrackListInfo> data;
};

struct QVThemeTrackUpLimitDay {
  QVTimeTD tradingDay;
  uint32_t countUpLimit = 0;
};

struct QVThemeTrackDetailInfo {
  uint32_t day29WindLevel = 0;
  uint32_t currWindLevel = 0;
  uint32_t day29CountHype = 0;
  bool currCountHype = false;
  std::vector<QVThemeTrackUpLimitDay> upLimitInfo;
};

struct QVThemeTrackDetailResponse {
  std::shared_ptr<QVThemeTrackDetailRequest> request;
  std::shared_ptr<QVThemeTrackDetailInfo> data;
};

// 50032: the quad pool, asked for as one page of 1000 keys.
struct QVQuadPoolPoolResponse {
  std::vector<QVStockKey> pool;
};

struct QVThemeTrackConstituentItem {
  QVStockKey stock;
  std::wstring stockName;
  QVTimeTD tradeDate;
  int32_t doublePurple = 0;
  uint32_t continueLimitUpBoardNum = 0;
  int32_t leaderStockTagStatus = 0;
};

struct QVThemeTrackConstituentInfo {
  std::vector<QVThemeTrackConstituentItem> items;
};

struct QVThemeTrackConstituentResponse {
  std::shared_ptr<QVThemeTrackConstituentRequest> request;
  std::shared_ptr<QVThemeTrackConstituentInfo> data;
};

}  // namespace zel
