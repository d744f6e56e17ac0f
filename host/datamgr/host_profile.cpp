/*
 * Turns profile JSON into a HostProfile by walking its sections with one reader each. Every reader
 * checks types with Expect, refuses unknown members and returns the first failure, with a path
 * such as markets[2].code naming where it lies. Readers fill a fresh profile that is moved into
 * the caller's only when every section passed, so a failed parse changes nothing. Markets are read
 * before watch lists because stocks are turned into market codes by name. LoadHostProfile resolves
 * the path first, then reads the file through ContainedFolder under the size limit.
 */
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

// Names the expected type in failure messages; every type not listed, the numeric kinds among
// them, falls to the default.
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
HostStatus Expect(const Json::Value& value, Json::ValueType type, std::string_view what) {
  // A left-out member reads as null from a const operator[], so it passes here and each reader
  // gives it its default.
  if (value.isNull() || value.type() == type) return {};
  return HostStatus::Failure(std::string(what) + " is not " + std::string(TypeName(type)));
}

std::string MemberPath(std::string_view where, std::string_view name) {
  // Builds failure paths: MemberPath("user", "id") gives user.id, and an empty `where` gives only
  // the name, as at the profile's top level.
  return where.empty() ? std::string(name) : std::string(where) + "." + std::string(name);
}

std::string ItemPath(std::string_view where, Json::ArrayIndex index) {
  // ItemPath("markets", 2) gives markets[2].
  return std::string(where) + "[" + std::to_string(index) + "]";
}

std::string KeyPath(std::string_view where, std::string_view key) {
  // KeyPath("rights", "news") gives rights["news"], for members whose names are free.
  return std::string(where) + "[\"" + std::string(key) + "\"]";
}

// A member the profile does not know is refused: a misspelt name would otherwise go unnoticed.
HostStatus OnlyKnownMembers(const Json::Value& object, std::initializer_list<std::string_view> known,
                            std::string_view where) {
  // Anything but an object has no members to check: a wrong type is reported by the caller's
  // Expect, and null is a left-out section.
  if (!object.isObject()) return {};
  for (const std::string& name : object.getMemberNames()) {
    // Only the first unknown member is reported.
    if (std::find(known.begin(), known.end(), name) == known.end()) {
      return HostStatus::Failure("unknown member " + MemberPath(where, name));
    }
  }
  return {};
}

// The text of a member, or empty when it is left out.
HostStatus ReadText(const Json::Value& value, std::string_view what, std::string& text) {
  ZEL_HOST_RETURN_IF_FAILED(Expect(value, Json::stringValue, what));
  // A left-out member clears `text` rather than keeping what it held.
  text = value.isString() ? value.asString() : std::string();
  return {};
}

// An object of texts by name.
HostStatus ReadTextMap(const Json::Value& object, std::string_view what, std::map<std::string, std::string>& texts) {
  ZEL_HOST_RETURN_IF_FAILED(Expect(object, Json::objectValue, what));
  // texts[name] creates the entry before its value is read, so a null value keeps the name with
  // empty text. A failure midway leaves partial entries only in the profile that ParseHostProfile
  // then drops.
  for (const auto& name : object.getMemberNames()) {
    ZEL_HOST_RETURN_IF_FAILED(ReadText(object[name], KeyPath(what, name), texts[name]));
  }
  return {};
}

HostStatus ReadUser(const Json::Value& user, HostProfile& profile) {
  // A left-out user leaves id, token and groups empty, which reads as nobody signed in.
  ZEL_HOST_RETURN_IF_FAILED(Expect(user, Json::objectValue, "user"));
  ZEL_HOST_RETURN_IF_FAILED(OnlyKnownMembers(user, {"id", "token", "groups"}, "user"));
  ZEL_HOST_RETURN_IF_FAILED(ReadText(user["id"], "user.id", profile.userId));
  ZEL_HOST_RETURN_IF_FAILED(ReadText(user["token"], "user.token", profile.userToken));
  return ReadTextMap(user["groups"], "user.groups", profile.userGroups);
}

HostStatus ReadRights(const Json::Value& rights, HostProfile& profile) {
  ZEL_HOST_RETURN_IF_FAILED(Expect(rights, Json::objectValue, "rights"));
  for (const auto& name : rights.getMemberNames()) {
    const Json::Value& right = rights[name];
    const std::string where = KeyPath("rights", name);
    ZEL_HOST_RETURN_IF_FAILED(Expect(right, Json::objectValue, where));
    ZEL_HOST_RETURN_IF_FAILED(OnlyKnownMembers(right, {"expiry"}, where));
    const Json::Value& expiry = right["expiry"];
    // A right given as null or without an expiry never ends; right["expiry"] on a null right is
    // null too.
    if (expiry.isNull()) {
      profile.rights[name] = std::nullopt;
    } else if (expiry.isUInt64() && expiry.asUInt64() <= std::numeric_limits<uint32_t>::max()) {
      profile.rights[name] = static_cast<uint32_t>(expiry.asUInt64());
    } else {
      return HostStatus::Failure(MemberPath(where, "expiry") + " is not a count of seconds");
    }
  }
  return {};
}

HostStatus ReadClient(const Json::Value& client, HostProfile& profile) {
  ZEL_HOST_RETURN_IF_FAILED(Expect(client, Json::objectValue, "client"));
  ZEL_HOST_RETURN_IF_FAILED(OnlyKnownMembers(client, {"version", "productId", "tzqv"}, "client"));
  ZEL_HOST_RETURN_IF_FAILED(ReadText(client["version"], "client.version", profile.version));
  ZEL_HOST_RETURN_IF_FAILED(ReadText(client["productId"], "client.productId", profile.productId));
  ZEL_HOST_RETURN_IF_FAILED(Expect(client["tzqv"], Json::booleanValue, "client.tzqv"));
  // A left-out flag reads as false.
  profile.tzqv = client["tzqv"].isBool() && client["tzqv"].asBool();
  return {};
}

HostStatus ReadMarkets(const Json::Value& markets, HostProfile& profile) {
  ZEL_HOST_RETURN_IF_FAILED(Expect(markets, Json::arrayValue, "markets"));
  for (Json::ArrayIndex index = 0; index < markets.size(); ++index) {
    const Json::Value& market = markets[index];
    const std::string where = ItemPath("markets", index);
    MarketEntry entry;
    const Json::Value& code = market["code"];
    // The code must fit the one byte of stock keys, which the cast in ReadWatchListStocks relies
    // on.
    if (!market.isObject() || !code.isUInt() || code.asUInt() > 255 || !market["name"].isString()) {
      return HostStatus::Failure(where + ": a market needs a code from 0 to 255 and a name");
    }
    entry.code = code.asUInt();
    entry.name = market["name"].asString();
    ZEL_HOST_RETURN_IF_FAILED(OnlyKnownMembers(market, {"code", "name", "http", "httpByCodePrefix"}, where));
    ZEL_HOST_RETURN_IF_FAILED(ReadText(market["http"], MemberPath(where, "http"), entry.http));
    ZEL_HOST_RETURN_IF_FAILED(
        ReadTextMap(market["httpByCodePrefix"], MemberPath(where, "httpByCodePrefix"), entry.httpByCodePrefix));
    // Neither names nor codes are checked for duplicates.
    profile.markets.push_back(std::move(entry));
  }
  return {};
}

// Watch-list stocks name their market, so the markets are read first.
HostStatus ReadWatchListStocks(const Json::Value& stocks, std::string_view what, const HostProfile& profile,
                               std::vector<QVSelfStockEntry>& entries) {
  ZEL_HOST_RETURN_IF_FAILED(Expect(stocks, Json::arrayValue, what));
  for (Json::ArrayIndex index = 0; index < stocks.size(); ++index) {
    const Json::Value& stock = stocks[index];
    const std::string where = ItemPath(what, index);
    std::string market;
    ZEL_HOST_RETURN_IF_FAILED(Expect(stock, Json::objectValue, where));
    ZEL_HOST_RETURN_IF_FAILED(OnlyKnownMembers(stock, {"market", "code"}, where));
    ZEL_HOST_RETURN_IF_FAILED(ReadText(stock["market"], MemberPath(where, "market"), market));
    // Matching is by exact name, and the first market in profile order wins when names repeat.
    auto known = std::find_if(profile.markets.begin(), profile.markets.end(),
                              [&](const MarketEntry& entry) { return entry.name == market; });
    if (known == profile.markets.end() || !stock["code"].isString()) {
      return HostStatus::Failure(where + ": a watch-list stock with an unknown market \"" + market +
                                 "\" or without a code");
    }
    // The cast keeps the code whole, since ReadMarkets admitted only codes up to 255.
    entries.push_back({static_cast<uint8_t>(known->code), stock["code"].asString()});
  }
  return {};
}

HostStatus ReadWatchLists(const Json::Value& lists, HostProfile& profile) {
  std::string all_stocks;
  ZEL_HOST_RETURN_IF_FAILED(Expect(lists, Json::objectValue, "watchLists"));
  ZEL_HOST_RETURN_IF_FAILED(OnlyKnownMembers(lists, {"allStocksGroup", "groups", "ungrouped"}, "watchLists"));
  ZEL_HOST_RETURN_IF_FAILED(ReadText(lists["allStocksGroup"], "watchLists.allStocksGroup", all_stocks));
  profile.allStocksGroup = Utf8ToWide(all_stocks);
  const Json::Value& groups = lists["groups"];
  ZEL_HOST_RETURN_IF_FAILED(Expect(groups, Json::arrayValue, "watchLists.groups"));
  for (Json::ArrayIndex index = 0; index < groups.size(); ++index) {
    const Json::Value& group = groups[index];
    const std::string where = ItemPath("watchLists.groups", index);
    // Each group must be an object with a text name; its stocks may be left out, giving an empty
    // group.
    if (!group.isObject() || !group["name"].isString()) {
      return HostStatus::Failure(where + ": a watch-list group needs a name");
    }
    WatchListGroup list{Utf8ToWide(group["name"].asString()), {}};
    ZEL_HOST_RETURN_IF_FAILED(OnlyKnownMembers(group, {"name", "stocks"}, where));
    ZEL_HOST_RETURN_IF_FAILED(ReadWatchListStocks(group["stocks"], MemberPath(where, "stocks"), profile, list.stocks));
    profile.watchLists.push_back(std::move(list));
  }
  // Left-out ungrouped stocks give none; these go to ungroupedStocks, not to any group.
  return ReadWatchListStocks(lists["ungrouped"], "watchLists.ungrouped", profile, profile.ungroupedStocks);
}

}  // namespace

HostStatus ParseHostProfile(std::string_view json, HostProfile& profile) {
  HostStatusOr<Json::Value> parsed = ParseJsonText(json);
  if (!parsed.ok()) return HostStatus::Failure("not JSON: " + parsed.status().cause());
  const Json::Value& root = parsed.value();
  if (!root.isObject()) return HostStatus::Failure("the profile is not a JSON object");
  HostProfile read;
  ZEL_HOST_RETURN_IF_FAILED(OnlyKnownMembers(root, {"user", "client", "rights", "markets", "watchLists"}, ""));
  ZEL_HOST_RETURN_IF_FAILED(ReadUser(root["user"], read));
  ZEL_HOST_RETURN_IF_FAILED(ReadRights(root["rights"], read));
  ZEL_HOST_RETURN_IF_FAILED(ReadClient(root["client"], read));
  // Order matters only for markets before watch lists; the other sections are read independently.
  ZEL_HOST_RETURN_IF_FAILED(ReadMarkets(root["markets"], read));
  ZEL_HOST_RETURN_IF_FAILED(ReadWatchLists(root["watchLists"], read));
  profile = std::move(read);
  return {};
}

HostStatus LoadHostProfile(const std::filesystem::path& file, HostProfile& profile) {
  // A link that the caller names leads to the file that is read; the file itself must be a regular one.
  std::error_code unresolved;
  // weakly_canonical follows every link, the last one included, so the folder and name passed on
  // are the target's; when it fails, the path is used as given.
  std::filesystem::path resolved = std::filesystem::weakly_canonical(file, unresolved);
  if (unresolved) resolved = file;
  // A bare file name has no parent, so the current folder is opened.
  ContainedFolder folder(resolved.parent_path().empty() ? "." : resolved.parent_path(), {}, /*create=*/false);
  std::string json;
  ContainedFolder::Read read = ContainedFolder::Read::kMissing;
  // A folder that cannot be opened leaves `read` at kMissing, so it is reported as missing without
  // a reason.
  if (folder.ok()) read = folder.ReadFile(resolved.filename().string(), kMaxHostProfileBytes, json);
  if (read == ContainedFolder::Read::kRead) return ParseHostProfile(json, profile);
  // Only a refused read carries the folder's reason.
  return HostStatus::Failure(file.string() + ": " +
                             (read == ContainedFolder::Read::kMissing ? "missing" : folder.reason()));
}

}  // namespace zel
