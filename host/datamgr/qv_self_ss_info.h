// The stocks of one of the user's watch-list groups, as the host's data manager hands them out. Read-only once
// handed out; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

// Kinds of watch-list groups: the user's own groups, and the one group that holds all their stocks.
enum class SELF_GROUP_TYPE : int32_t {
  kUserGroups = 0,
  kAllStocks = 1,
};

struct QVSelfStockEntry {
  // The host's numeric market code.
  uint8_t market = 0;
  std::string code;
};

struct QVSelfSSInfo {
  std::vector<QVSelfStockEntry> entries;
};

}  // namespace zel
