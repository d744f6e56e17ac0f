// The records of an exchange-traded fund's constituents (request type 50058): the host's parameter block, whose
// layout the host shares, and the response that reaches its windows. Plain values; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datacom/include/qv_missing_double.h"
#include "datacom/include/qv_stock_key.h"
#include "host/datamgr/qv_time_td.h"

namespace zel {

struct QVEtfMembersEtfMemberListRequest {
  // The fund; without a code nothing is asked.
  QVStockKey stock;
  // Sent only when not 0.
  int32_t compliance = 0;
};

struct QVEtfMembersItem {
  QVStockKey stock;
  int32_t serialNumber = 0;
  std::wstring secuAbbr;
  // Share of the fund's net value.
  double ratioInNV = kMissingDouble;
  double lastPx = kMissingDouble;
  QVTimeTD reportDate;
  double pxChangeRate = kMissingDouble;
};

struct QVEtfMembersEtfMemberListInfo {
  std::vector<QVEtfMembersItem> items;
  // The first item's.
  QVTimeTD reportDate;
};

struct QVEtfMembersEtfMemberListResponse {
  std::shared_ptr<QVEtfMembersEtfMemberListRequest> request;
  std::shared_ptr<QVEtfMembersEtfMemberListInfo> data;
};

}  // namespace zel
