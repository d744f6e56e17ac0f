// What the host knows of the signed-in user and of its markets, read from a JSON profile file (format in
// host/README.md). A profile is built once and then only read, from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/datamgr/qv_self_ss_info.h"
#include "host/host_status.h"

namespace zel {

struct MarketEntry {
  // The host's numeric market code (one byte in stock keys).
  uint32_t code = 0;
  // The market's name in answers and requests ("SH").
  std::string name;
  // The market text that interfaces expecting the host's request form get; empty: the name.
  std::string http;
  // Overrides of `http` by the start of a stock code; the longest matching start wins.
  std::map<std::string, std::string> httpByCodePrefix;
};

struct WatchListGroup {
  std::wstring name;
  std::vector<QVSelfStockEntry> stocks;
};

struct HostProfile {
  // Empty when nobody is signed in.
  std::string userId;
  std::string userToken;
  // User-group identifiers and their server form.
  std::map<std::string, std::string> userGroups;
  // The user's rights by name, each with the second at which it ends, or none when it never does.
  std::map<std::string, std::optional<uint32_t>> rights;

  std::string version;
  std::string productId;
  // The edition test of the client.
  bool tzqv = false;

  // The name of the group that holds all the user's watch-list stocks; empty when the host offers none.
  std::wstring allStocksGroup;
  std::vector<WatchListGroup> watchLists;
  // Watch-list stocks in none of the user's groups: only the all-stocks group holds them.
  std::vector<QVSelfStockEntry> ungroupedStocks;

  std::vector<MarketEntry> markets;
};

// A profile larger than this is refused unread: a profile with tens of thousands of watch-list stocks is far smaller.
inline constexpr size_t kMaxHostProfileBytes = size_t{4} << 20;

// A failure with the reason when the text is not a profile; `profile` is then unchanged.
HostStatus ParseHostProfile(std::string_view json, HostProfile& profile);
// The profile in `file`, a regular file of at most kMaxHostProfileBytes, read without blocking (a FIFO or a device
// is refused unread). A failure with the file's name and the reason when it cannot be read or is no profile.
HostStatus LoadHostProfile(const std::filesystem::path& file, HostProfile& profile);

}  // namespace zel
