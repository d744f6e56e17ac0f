/*
 * Each conversion searches the market table of the profile current at the call, by name or by
 * code; the first matching entry wins, and a miss gives 0 or an empty text.
 */
#include "host/datamgr/qv_base_data_convert.h"

#include <algorithm>

#include "host/datamgr/host_session.h"

namespace zel {

namespace {

// The returned pointer points into profile.markets, so each caller keeps `profile` in a local for
// as long as it uses the entry.
template <class Matches>
const MarketEntry* FindMarket(const HostProfile& profile, Matches matches) {
  auto found = std::find_if(profile.markets.begin(), profile.markets.end(), matches);
  return found == profile.markets.end() ? nullptr : &*found;
}

}  // namespace

uint32_t QVBaseDataConvert::ConvertMarketNameToCode(const std::string& name) {
  auto profile = CurrentHostProfile();
  const MarketEntry* market = FindMarket(*profile, [&](const MarketEntry& entry) { return entry.name == name; });
  return market ? market->code : 0;
}

std::string QVBaseDataConvert::ConvertCodeToMarketName(uint32_t code) {
  auto profile = CurrentHostProfile();
  const MarketEntry* market = FindMarket(*profile, [&](const MarketEntry& entry) { return entry.code == code; });
  return market ? market->name : std::string();
}

std::string QVBaseDataConvert::LocalToHttpMarket(uint32_t code, const std::string& stock_code) {
  auto profile = CurrentHostProfile();
  const MarketEntry* market = FindMarket(*profile, [&](const MarketEntry& entry) { return entry.code == code; });
  if (!market) return {};
  // Starts from the market's http text, or its name when that is empty; then the longest prefix in
  // httpByCodePrefix that begins stock_code overrides it: with prefixes "6" and "68", code
  // "688001" takes the text of "68".
  const std::string* http = market->http.empty() ? &market->name : &market->http;
  size_t longest = 0;
  for (const auto& [prefix, text] : market->httpByCodePrefix) {
    if (prefix.size() > longest && stock_code.starts_with(prefix)) {
      longest = prefix.size();
      http = &text;
    }
  }
  return *http;
}

}  // namespace zel
