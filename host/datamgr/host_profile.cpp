#include "host/datamgr/host_profile.h"

#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>

#include "platform/text/wide_text.h"

namespace zel {

namespace {

// Members that must have one JSON type when they are present.
bool Expect(const Json::Value& value, Json::ValueType type, std::string_view what, std::string& error) {
  if (value.isNull() || value.type() == type) return true;
  error = std::string(what) + " has the wrong type";
  return false;
}

std::string Text(const Json::Value& value) { return value.isString() ? value.asString() : std::string(); }

bool ReadUser(const Json::Value& user, HostProfile& profile, std::string& error) {
  if (!Expect(user, Json::objectValue, "user", error)) return false;
  profile.userId = Text(user["id"]);
  profile.userToken = Text(user["token"]);
  const Json::Value& groups = user["groups"];
  if (!Expect(groups, Json::objectValue, "user.groups", error)) return false;
  for (const auto& id : groups.getMemberNames()) profile.userGroups[id] = Text(groups[id]);
  return true;
}

bool ReadRights(const Json::Value& rights, HostProfile& profile, std::string& error) {
  if (!Expect(rights, Json::objectValue, "rights", error)) return false;
  for (const auto& name : rights.getMemberNames()) {
    const Json::Value& right = rights[name];
    if (!Expect(right, Json::objectValue, "right " + name, error)) return false;
    const Json::Value& expiry = right["expiry"];
    if (expiry.isNull()) {
      profile.rights[name] = std::nullopt;
    } else if (expiry.isUInt64() && expiry.asUInt64() <= std::numeric_limits<uint32_t>::max()) {
      profile.rights[name] = static_cast<uint32_t>(expiry.asUInt64());
    } else {
      error = "the expiry of right " + name + " is not a count of seconds";
      return false;
    }
  }
  return true;
}

bool ReadClient(const Json::Value& client, HostProfile& profile, std::string& error) {
  if (!Expect(client, Json::objectValue, "client", error)) return false;
  profile.version = Text(client["version"]);
  profile.productId = Text(client["productId"]);
  profile.tzqv = client["tzqv"].isBool() && client["tzqv"].asBool();
  return true;
}

bool ReadMarkets(const Json::Value& markets, HostProfile& profile, std::string& error) {
  if (!Expect(markets, Json::arrayValue, "markets", error)) return false;
  for (const auto& market : markets) {
    MarketEntry entry;
    const Json::Value& code = market["code"];
    if (!market.isObject() || !code.isUInt() || code.asUInt() > 255 || !market["name"].isString()) {
      error = "a market needs a code from 0 to 255 and a name";
      return false;
    }
    entry.code = code.asUInt();
    entry.name = market["name"].asString();
    entry.http = Text(market["http"]);
    const Json::Value& prefixes = market["httpByCodePrefix"];
    if (!Expect(prefixes, Json::objectValue, "httpByCodePrefix of market " + entry.name, error)) return false;
    for (const auto& prefix : prefixes.getMemberNames()) entry.httpByCodePrefix[prefix] = Text(prefixes[prefix]);
    profile.markets.push_back(std::move(entry));
  }
  return true;
}

// Watch-list stocks name their market, so the markets are read first.
bool ReadWatchListStocks(const Json::Value& stocks, std::string_view what, const HostProfile& profile,
                         std::vector<QVSelfStockEntry>& entries, std::string& error) {
  if (!Expect(stocks, Json::arrayValue, what, error)) return false;
  for (const auto& stock : stocks) {
    std::string market = Text(stock["market"]);
    auto known = std::find_if(profile.markets.begin(), profile.markets.end(),
                              [&](const MarketEntry& entry) { return entry.name == market; });
    if (known == profile.markets.end() || !stock["code"].isString()) {
      error = "watch-list stock with an unknown market \"" + market + "\" or without a code";
      return false;
    }
    entries.push_back({static_cast<uint8_t>(known->code), stock["code"].asString()});
  }
  return true;
}

bool ReadWatchLists(const Json::Value& lists, HostProfile& profile, std::string& error) {
  if (!Expect(lists, Json::objectValue, "watchLists", error)) return false;
  profile.allStocksGroup = Utf8ToWide(Text(lists["allStocksGroup"]));
  const Json::Value& groups = lists["groups"];
  if (!Expect(groups, Json::arrayValue, "watchLists.groups", error)) return false;
  for (const auto& group : groups) {
    if (!group.isObject() || !group["name"].isString()) {
      error = "a watch-list group needs a name";
      return false;
    }
    WatchListGroup list{Utf8ToWide(group["name"].asString()), {}};
    if (!ReadWatchListStocks(group["stocks"], "the stocks of a watch-list group", profile, list.stocks, error)) {
      return false;
    }
    profile.watchLists.push_back(std::move(list));
  }
  return ReadWatchListStocks(lists["ungrouped"], "watchLists.ungrouped", profile, profile.ungroupedStocks, error);
}

}  // namespace

bool ParseHostProfile(std::string_view json, HostProfile& profile, std::string& error) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value root;
  std::string parse_error;
  if (!reader->parse(json.data(), json.data() + json.size(), &root, &parse_error)) {
    error = "not JSON: " + parse_error;
    return false;
  }
  if (!root.isObject()) {
    error = "the profile is not a JSON object";
    return false;
  }
  HostProfile read;
  if (!ReadUser(root["user"], read, error) || !ReadRights(root["rights"], read, error) ||
      !ReadClient(root["client"], read, error) || !ReadMarkets(root["markets"], read, error) ||
      !ReadWatchLists(root["watchLists"], read, error)) {
    return false;
  }
  profile = std::move(read);
  return true;
}

bool LoadHostProfile(const std::filesystem::path& file, HostProfile& profile, std::string& error) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    error = "cannot open " + file.string();
    return false;
  }
  std::string json((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  return ParseHostProfile(json, profile, error);
}

}  // namespace zel
