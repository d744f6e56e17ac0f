// The records of the multi-signal screener: its filter options (50015) and a screening query with the stocks that
// match (50016): the host's parameter blocks, whose layout the host shares, and the responses that reach its
// windows. Plain values; one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "datacom/include/qv_missing_double.h"
#include "datacom/include/qv_stock_key.h"

namespace zel {

// 50015: the options the user may choose from.
struct QVMultiScreenFilterOptionsRequest {};

// 50016: the user's choices. Each group holds the codes of the options chosen in it.
struct QVMultiScreenStockPoolRequest {
  // 1 "hongSignalCount", 2 "pxChangeRate", 3 "plateHot"; any other code sorts as the server likes.
  int32_t sortField = 0;
  // 0 descending, 1 ascending; any other value sends no order.
  int32_t sortType = 0;
  uint32_t pageNo = 0;
  uint32_t pageSize = 0;
  // Only the stocks of the user's watch list.
  bool onlyOptional = false;
  std::vector<std::wstring> hongSignal;
  // A NaN bound is no bound.
  double plateHotMin = kMissingDouble;
  double plateHotMax = kMissingDouble;
  std::vector<std::wstring> signalSet;
  std::vector<std::wstring> zhuLiDongXiang;
  std::vector<std::wstring> duoKongShort;
  std::vector<std::wstring> duoKongMiddle;
};

struct QVMultiScreenOption {
  std::wstring code;
  std::wstring name;
  bool choose = false;
};

struct QVMultiScreenFilterOptionsInfo {
  std::vector<QVMultiScreenOption> hongSignal;
  double plateHotMin = kMissingDouble;
  double plateHotMax = kMissingDouble;
  std::vector<QVMultiScreenOption> signalSet;
  std::vector<QVMultiScreenOption> zhuLiDongXiang;
  std::vector<QVMultiScreenOption> duoKongShort;
  std::vector<QVMultiScreenOption> duoKongMiddle;
};

struct QVMultiScreenFilterOptionsResponse {
  std::shared_ptr<QVMultiScreenFilterOptionsInfo> data;
};

// A matching stock with its five signal lights.
struct QVMultiScreenStock {
  QVStockKey stock;
  std::wstring name;
  double lastPx = kMissingDouble;
  double pxChangeRate = kMissingDouble;
  uint32_t hongSignalCount = 0;
  uint32_t lightOne = 0;
  int32_t lightOneColor = 0;
  uint32_t lightTwo = 0;
  int32_t lightTwoColor = 0;
  uint32_t lightThree = 0;
  int32_t lightThreeColor = 0;
  uint32_t lightFour = 0;
  int32_t lightFourColor = 0;
  uint32_t lightFive = 0;
  int32_t lightFiveColor = 0;
  double plateHot = kMissingDouble;
  std::wstring signalSet;
  std::wstring zhuLiDongXiang;
  std::wstring duoKongShort;
  std::wstring duoKongMiddle;
  std::wstring gnPlateCode;
  std::wstring gnPlateName;
};

struct QVMultiScreenStockPoolInfo {
  uint32_t total = 0;
  std::vector<QVMultiScreenStock> stockList;
};

struct QVMultiScreenStockPoolResponse {
  std::shared_ptr<QVMultiScreenStockPoolRequest> request;
  std::shared_ptr<QVMultiScreenStockPoolInfo> data;
};

}  // namespace zel
