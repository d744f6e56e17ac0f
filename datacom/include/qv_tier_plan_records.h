// The records of the tiered strategy products: the four views of one course page (request types 50024 to 50027),
// the in/out movements of one trading day (50028) and the named query "QVTierPlanRequest": the host's parameter
// blocks, whose layout the host shares, and the answers that reach its windows and its query. Plain values; one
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

// The name under which the host asks the named query.
inline constexpr char kTierPlanListQuery[] = "QVTierPlanRequest";

// 50024: the course overview. Nothing is sent for an empty group.
struct QVTierPlanHomeRequest {
  // The user's group as the host knows it; the server gets the course the host converts it into.
  std::string groupId;
};

// 50025: the current holdings.
struct QVTierPlanHolderRequest {
  std::string groupId;
};

// 50026: the ranked history of past holdings.
struct QVTierPlanRankRequest {
  std::string groupId;
};

// 50027: the latest in/out movement with the trading days of its tab.
struct QVTierPlanInoutRequest {
  std::string groupId;
};

// 50028: the in/out movements of one trading day. Nothing is sent without a valid day.
struct QVTierPlanHisInoutRequest {
  std::string groupId;
  QVTimeTD tradingDay;
};

struct QVTierPlanDisplayField {
  std::wstring name;
  std::wstring value;
  std::wstring color;
  std::wstring instructions;
  std::wstring unit;
};

struct QVTierPlanHomeInfo {
  std::wstring courseName;
  std::wstring quantDesc;
  std::vector<std::wstring> quantTags;
  // The answer's "status" is 0, or missing.
  bool statusOk = false;
  std::wstring disclaimer;
  double currentReturns = kMissingDouble;
  double maxRangeReturns = kMissingDouble;
  std::vector<QVTierPlanDisplayField> displayFields;
};

struct QVTierPlanHomeResponse {
  std::shared_ptr<QVTierPlanHomeRequest> request;
  std::shared_ptr<QVTierPlanHomeInfo> data;
};

struct QVTierPlanHoldItem {
  QVStockKey stock;
  QVTimeTD inTime;
  double returns = kMissingDouble;
  double lastPx = kMissingDouble;
};

struct QVTierPlanHolderInfo {
  std::vector<QVTierPlanHoldItem> items;
};

struct QVTierPlanHolderResponse {
  std::shared_ptr<QVTierPlanHolderRequest> request;
  std::shared_ptr<QVTierPlanHolderInfo> data;
};

struct QVTierPlanRankItem {
  QVStockKey stock;
  QVTimeTD inTime;
  QVTimeTD outTime;
  double returns = kMissingDouble;
};

struct QVTierPlanRankInfo {
  std::vector<QVTierPlanRankItem> items;
};

struct QVTierPlanRankResponse {
  std::shared_ptr<QVTierPlanRankRequest> request;
  std::shared_ptr<QVTierPlanRankInfo> data;
};

// One in/out movement; its time is the answer's "inTime" in 50027 and "time" in 50028.
struct QVTierPlanInoutItem {
  QVStockKey stock;
  int32_t tradeWay = 0;
  QVTimeTD time;
  double returns = kMissingDouble;
};

struct QVTierPlanInoutInfo {
  std::vector<QVTimeTD> tabTradingDays;
  // One movement when the answer has one, none otherwise.
  std::vector<QVTierPlanInoutItem> latestStock;
};

struct QVTierPlanInoutResponse {
  std::shared_ptr<QVTierPlanInoutRequest> request;
  std::shared_ptr<QVTierPlanInoutInfo> data;
};

struct QVTierPlanHisInoutInfo {
  std::vector<QVTierPlanInoutItem> items;
};

struct QVTierPlanHisInoutResponse {
  std::shared_ptr<QVTierPlanHisInoutRequest> request;
  std::shared_ptr<QVTierPlanHisInoutInfo> data;
};

// "QVTierPlanRequest": the products of the local list file.
struct QVTierPlanRequest {
  // Only the products whose right the user holds, with an end the host knows.
  bool heldOnly = false;
};

struct QVTierPlanListItem {
  std::wstring title;
  std::wstring desc;
  // The name of the right that unlocks the product.
  std::string power;
  // When the user's right ends; no time when the host gave no end.
  QVTimeTD expiry;
  bool hasPower = false;
};

struct QVTierPlanList {
  std::vector<QVTierPlanListItem> items;
};

}  // namespace zel
