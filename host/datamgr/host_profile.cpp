#include "host/datamgr/host_profile.h"

#include <json/json.h>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <system_error>

#include "host/datamgr/json_text.h"
#include "platform/fs/contained_folder.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

std::string_view TypeName(Json::ValueType type) {
  switch (type) {
    case Json::objectValue:
      return "an object";
    case Json::arrayValue:
      return "a list";
    case Json::stringValue:
      return "a text";
    case Json::booleanValue:
      return "true or false";
    default:
      return "a number";
  }
}

// Members that must have one JSON type when they are present; null counts as left out.
bool Expect(const Json::Value& value, Json::ValueType type, std::string_view what, std::string& error) {
  if (value.isNull() || value.type() == type) return true;
  error = std::string(what) + " is not " + std::string(TypeName(type));
  return false;
}

std::string MemberPath(std::string_view where, std::string_view name) {
  return where.empty() ? std::string(name) : std::string(where) + "." + std::string(name);
}

std::string ItemPath(std::string_view where, Json::ArrayIndex index) {
  return std::string(where) + "[" + std::to_string(index) + "]";
}

std::string KeyPath(std::string_view where, std::string_view key) {
  return std::string(where) + "[\"" + std::string(key) + "\"]";
}

// A member the profile does not know is refused: a misspelt name would otherwise go unnoticed.
bool OnlyKnownMembers(const Json::Value& object, std::initializer_list<std::string_view> known, std::string_view where,
                      std::string& error) {
  if (!object.isObject()) return true;
  for (const std::string& name : object.getMemberNames()) {
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      error = "unknown member " + MemberPath(where, name);
      return false;
    }
  }
  return true;
}

// The text of a member, or empty when it is left out.
bool ReadText(const Json::Value& value, std::string_view what, std::string& text, std::string& error) {
  if (!Expect(value, Json::stringValue, what, error)) return false;
  text = value.isString() ? value.asString() : std::string();
  return true;
}

// An object of texts by name.
bool ReadTextMap(const Json::Value& object, std::string_view what, std::map<std::string, std::string>& texts,
                 std::string& error) {
  if (!Expect(object, Json::objectValue, what, error)) return false;
  for (const auto& name : object.getMemberNames()) {
    if (!ReadText(object[name], KeyPath(what, name), texts[name], error)) return false;
  }
  return true;
}

bool ReadUser(const Json::Value& user, HostProfile& profile, std::string& error) {
  return Expect(user, Json::objectValue, "user", error) &&
         OnlyKnownMembers(user, {"id", "token", "groups"}, "user", error) &&
         ReadText(user["id"], "user.id", profile.userId, error) &&
         ReadText(user["token"], "user.token", profile.userToken, error) &&
         ReadTextMap(user["groups"], "user.groups", profile.userGroups, error);
}

bool ReadRights(const Json::Value& rights, HostProfile& profile, std::string& error) {
  if (!Expect(rights, Json::objectValue, "rights", error)) return false;
  for (const auto& name : rights.getMemberNames()) {
    const Json::Value& right = rights[name];
    const std::string where = KeyPath("rights", name);
    if (!Expect(right, Json::objectValue, where, error) || !OnlyKnownMembers(right, {"expiry"}, where, error)) {
      return false;
    }
    const Json::Value& expiry = right["expiry"];
    if (expiry.isNull()) {
      profile.rights[name] = std::nullopt;
    } else if (expiry.isUInt64() && expiry.asUInt64() <= std::numeric_limits<uint32_t>::max()) {
      profile.rights[name] = static_cast<uint32_t>(expiry.asUInt64());
    } else {
      error = MemberPath(where, "expiry") + " is not a count of seconds";
      return false;
    }
  }
  return true;
}

bool ReadClient(const Json::Value& client, HostProfile& profile, std::string& error) {
  if (!Expect(client, Json::objectValue, "client", error) ||
      !OnlyKnownMembers(client, {"version", "productId", "tzqv"}, "client", error) ||
      !ReadText(client["version"], "client.version", profile.version, error) ||
      !ReadText(client["productId"], "client.productId", profile.productId, error) ||
      !Expect(client["tzqv"], Json::booleanValue, "client.tzqv", error)) {
    return false;
  }
  profile.tzqv = client["tzqv"].isBool() && client["tzqv"].asBool();
  return true;
}

bool ReadMarkets(const Json::Value& markets, HostProfile& profile, std::string& error) {
  if (!Expect(markets, Json::arrayValue, "markets", error)) return false;
  for (Json::ArrayIndex index = 0; index < markets.size(); ++index) {
    const Json::Value& market = markets[index];
    const std::string where = ItemPath("markets", index);
    MarketEntry entry;
    const Json::Value& code = market["code"];
    if (!market.isObject() || !code.isUInt() || code.asUInt() > 255 || !market["name"].isString()) {
      error = where + ": a market needs a code from 0 to 255 and a name";
      return false;
    }
    entry.code = code.asUInt();
    entry.name = market["name"].asString();
    if (!OnlyKnownMembers(market, {"code", "name", "http", "httpByCodePrefix"}, where, error) ||
        !ReadText(market["http"], MemberPath(where, "http"), entry.http, error) ||
        !ReadTextMap(market["httpByCodePrefix"], MemberPath(where, "httpByCodePrefix"), entry.httpByCodePrefix,
                     error)) {
      return false;
    }
    profile.markets.push_back(std::move(entry));
  }
  return true;
}

// Watch-list stocks name their market, so the markets are read first.
bool ReadWatchListStocks(const Json::Value& stocks, std::string_view what, const HostProfile& profile,
                         std::vector<QVSelfStockEntry>& entries, std::string& error) {
  if (!Expect(stocks, Json::arrayValue, what, error)) return false;
  for (Json::ArrayIndex index = 0; index < stocks.size(); ++index) {
    const Json::Value& stock = stocks[index];
    const std::string where = ItemPath(what, index);
    std::string market;
    if (!Expect(stock, Json::objectValue, where, error) || !OnlyKnownMembers(stock, {"market", "code"}, where, error) ||
        !ReadText(stock["market"], MemberPath(where, "market"), market, error)) {
      return false;
    }
    auto known = std::find_if(profile.markets.begin(), profile.markets.end(),
                              [&](const MarketEntry& entry) { return entry.name == market; });
    if (known == profile.markets.end() || !stock["code"].isString()) {
      error = where + ": a watch-list stock with an unknown market \"" + market + "\" or without a code";
      return false;
    }
    entries.push_back({static_cast<uint8_t>(known->code), stock["code"].asString()});
  }
  return true;
}

bool ReadWatchLists(const Json::Value& lists, HostProfile& profile, std::string& error) {
  std::string all_stocks;
  if (!Expect(lists, Json::objectValue, "watchLists", error) ||
      !OnlyKnownMembers(lists, {"allStocksGroup", "groups", "ungrouped"}, "watchLists", error) ||
      !ReadText(lists["allStocksGroup"], "watchLists.allStocksGroup", all_stocks, error)) {
    return false;
  }
  profile.allStocksGroup = Utf8ToWide(all_stocks);
  const Json::Value& groups = lists["groups"];
  if (!Expect(groups, Json::arrayValue, "watchLists.groups", error)) return false;
  for (Json::ArrayIndex index = 0; index < groups.size(); ++index) {
    const Json::Value& group = groups[index];
    const std::string where = ItemPath("watchLists.groups", index);
    if (!group.isObject() || !group["name"].isString()) {
      error = where + ": a watch-list group needs a name";
      return false;
    }
    WatchListGroup list{Utf8ToWide(group["name"].asString()), {}};
    if (!OnlyKnownMembers(group, {"name", "stocks"}, where, error) ||
        !ReadWatchListStocks(group["stocks"], MemberPath(where, "stocks"), profile, list.stocks, error)) {
      return false;
    }
    profile.watchLists.push_back(std::move(list));
  }
  return ReadWatchListStocks(lists["ungrouped"], "watchLists.ungrouped", profile, profile.ungroupedStocks, error);
}

// The reader's cause without the file's name, which it begins with.
std::string WhyNotRead(const std::string& cause) {
  const size_t name_end = cause.find(": ");
  return name_end == std::string::npos ? cause : cause.substr(name_end + 2);
}

}  // namespace

HostStatus ParseHostProfile(std::string_view json, HostProfile& profile) {
  Json::Value root;
  std::string error;
  if (!ParseJsonText(json, root, error)) return HostStatus::Failure("not JSON: " + error);
  if (!root.isObject()) return HostStatus::Failure("the profile is not a JSON object");
  HostProfile read;
  if (!OnlyKnownMembers(root, {"user", "client", "rights", "markets", "watchLists"}, "", error) ||
      !ReadUser(root["user"], read, error) || !ReadRights(root["rights"], read, error) ||
      !ReadClient(root["client"], read, error) || !ReadMarkets(root["markets"], read, error) ||
      !ReadWatchLists(root["watchLists"], read, error)) {
    return HostStatus::Failure(std::move(error));
  }
  profile = std::move(read);
  return {};
}

HostStatus LoadHostProfile(const std::filesystem::path& file, HostProfile& profile) {
  // A link that the caller names leads to the file that is read; the file itself must be a regular one.
  std::error_code unresolved;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(file, unresolved);
  if (unresolved) resolved = file;
  ContainedFolder folder(resolved.parent_path().empty() ? "." : resolved.parent_path(), {}, /*create=*/false);
  std::string json;
  ContainedFolder::Read read = ContainedFolder::Read::kMissing;
  if (folder.ok()) read = folder.ReadFile(resolved.filename().string(), kMaxHostProfileBytes, json);
  if (read == ContainedFolder::Read::kRead) return ParseHostProfile(json, profile);
  return HostStatus::Failure(file.string() + ": " +
                             (read == ContainedFolder::Read::kMissing ? "missing" : WhyNotRead(folder.cause())));
}

}  // namespace zel
