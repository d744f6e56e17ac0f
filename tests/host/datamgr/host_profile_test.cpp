/*
 * Tests that ParseHostProfile turns a JSON text into a HostProfile, and that LoadHostProfile does
 * the same from a file. One full profile is parsed and every field is checked, and "{}" gives an
 * empty profile. Malformed texts are refused with a non-empty cause and leave the caller's profile
 * as it was. Members of the wrong type and unknown members are refused with a cause that names the
 * member by its path. A file load reads a profile written into a temporary folder, and a missing
 * file is reported with its name in the cause.
 */
#include "host/datamgr/host_profile.h"

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace zel {
namespace {

// Covers every section: rights with and without an expiry, a market with a code-prefix map, a
// named group, an empty group and ungrouped stocks. The stocks name their market as "SH" or "SZ",
// which the parser resolves through the markets array.
constexpr const char* kProfile = R"({
  "user": {"id": "10001", "token": "t0k3n", "groups": {"VIP1": "course-301", "VIP2": "course-302"}},
  "client": {"version": "3.2.1.0", "productId": "17", "tzqv": true},
  "rights": {"quant.stock": {"expiry": 4102444800}, "club.basic": {}},
  "markets": [
    {"code": 1, "name": "SH", "http": "XSHG", "httpByCodePrefix": {"5": "XSHGF"}},
    {"code": 2, "name": "SZ"}
  ],
  "watchLists": {
    "allStocksGroup": "全部",
    "groups": [
      {"name": "自选股", "stocks": [{"market": "SH", "code": "600000"}, {"market": "SZ", "code": "000001"}]},
      {"name": "空", "stocks": []}
    ],
    "ungrouped": [{"market": "SH", "code": "601398"}]
  }
})";

TEST(HostProfileTest, ReadsEveryPartOfAProfile) {
  HostProfile profile;
  HostStatus parsed = ParseHostProfile(kProfile, profile);
  ASSERT_TRUE(parsed.ok()) << parsed.cause();
  EXPECT_EQ(profile.userId, "10001");
  EXPECT_EQ(profile.userToken, "t0k3n");
  EXPECT_EQ(profile.userGroups.at("VIP2"), "course-302");
  EXPECT_EQ(profile.rights.at("quant.stock"), 4102444800u);
  // A right given as an empty object is kept with no expiry (nullopt) rather than being dropped
  // from the map.
  EXPECT_EQ(profile.rights.at("club.basic"), std::nullopt);
  EXPECT_EQ(profile.version, "3.2.1.0");
  EXPECT_EQ(profile.productId, "17");
  EXPECT_TRUE(profile.tzqv);
  ASSERT_EQ(profile.markets.size(), 2u);
  EXPECT_EQ(profile.markets[0].code, 1u);
  EXPECT_EQ(profile.markets[0].http, "XSHG");
  EXPECT_EQ(profile.markets[0].httpByCodePrefix.at("5"), "XSHGF");
  EXPECT_EQ(profile.markets[1].name, "SZ");
  // Watch-list names come out as wide text, so the UTF-8 in the JSON must decode to the same
  // characters.
  EXPECT_EQ(profile.allStocksGroup, L"全部");
  ASSERT_EQ(profile.watchLists.size(), 2u);
  EXPECT_EQ(profile.watchLists[0].name, L"自选股");
  ASSERT_EQ(profile.watchLists[0].stocks.size(), 2u);
  // The stock's market "SZ" was resolved through markets to its code 2, so stocks hold the number,
  // not the name.
  EXPECT_EQ(profile.watchLists[0].stocks[1].market, 2);
  EXPECT_EQ(profile.watchLists[0].stocks[1].code, "000001");
  EXPECT_TRUE(profile.watchLists[1].stocks.empty());
  ASSERT_EQ(profile.ungroupedStocks.size(), 1u);
  EXPECT_EQ(profile.ungroupedStocks[0].market, 1);
  EXPECT_EQ(profile.ungroupedStocks[0].code, "601398");
}

// An empty object is a valid profile; every field keeps its default.
TEST(HostProfileTest, EmptyProfileSignsNobodyIn) {
  HostProfile profile;
  HostStatus parsed = ParseHostProfile("{}", profile);
  ASSERT_TRUE(parsed.ok()) << parsed.cause();
  EXPECT_TRUE(profile.userId.empty());
  EXPECT_TRUE(profile.rights.empty());
  EXPECT_TRUE(profile.markets.empty());
  EXPECT_FALSE(profile.tzqv);
}

TEST(HostProfileTest, RefusesTextsThatAreNoProfile) {
  // Each text fails for one reason: not JSON, not an object, a section of the wrong type, an
  // expiry that is negative, text or one past 4294967295, a right that is no object, market code
  // 256, a market without a name, a stock whose market is unknown or that has no code, a group
  // without a name, or ungrouped given as an object.
  const char* texts[] = {
      "not json",
      "[]",
      R"({"user": 5})",
      R"({"user": {"groups": []}})",
      R"({"rights": {"x": {"expiry": -1}}})",
      R"({"rights": {"x": {"expiry": "soon"}}})",
      R"({"rights": {"x": {"expiry": 4294967296}}})",
      R"({"rights": {"x": true}})",
      R"({"markets": [{"code": 256, "name": "X"}]})",
      R"({"markets": [{"code": 1}]})",
      R"({"markets": [{"code": 1, "name": "X", "httpByCodePrefix": []}]})",
      R"({"watchLists": {"groups": [{"name": "g", "stocks": [{"market": "ZZ", "code": "1"}]}]}})",
      R"({"markets": [{"code": 1, "name": "SH"}], "watchLists": {"groups": [{"name": "g", "stocks": [{"market": "SH"}]}]}})",
      R"({"watchLists": {"groups": [{}]}})",
      R"({"watchLists": {"ungrouped": {"market": "SH", "code": "1"}}})",
      R"({"watchLists": {"ungrouped": [{"market": "ZZ", "code": "1"}]}})",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    HostProfile profile;
    // Setting a field first lets the test see that a refused parse leaves the output untouched,
    // not half filled.
    profile.userId = "kept";
    HostStatus parsed = ParseHostProfile(text, profile);
    EXPECT_FALSE(parsed.ok());
    EXPECT_FALSE(parsed.cause().empty());
    EXPECT_EQ(profile.userId, "kept");
  }
}

// A member that would otherwise be read as empty or false, or go unnoticed, is refused with what is wrong.
TEST(HostProfileTest, RefusesMembersOfTheWrongTypeAndUnknownMembersWithTheReason) {
  // Causes name a member by its path: dots for object members, [i] for array positions and ["key"]
  // for keys of maps such as groups or rights.
  struct Case {
    const char* text;
    const char* reason;
  } cases[] = {
      {R"({"user": {"id": 10001}})", "user.id is not a text"},
      {R"({"user": {"token": ["t"]}})", "user.token is not a text"},
      {R"({"user": {"groups": {"VIP1": 3}}})", R"(user.groups["VIP1"] is not a text)"},
      {R"({"client": {"tzqv": "yes"}})", "client.tzqv is not true or false"},
      {R"({"client": {"version": 3.2}})", "client.version is not a text"},
      {R"({"markets": [{"code": 1, "name": "SH", "http": 1}]})", "markets[0].http is not a text"},
      {R"({"watchLists": {"allStocksGroup": 1}})", "watchLists.allStocksGroup is not a text"},
      {R"({"usr": {"id": "10001"}})", "unknown member usr"},
      {R"({"user": {"id": "10001", "tokn": "t"}})", "unknown member user.tokn"},
      {R"({"client": {"tzqv": true, "edition": 2}})", "unknown member client.edition"},
      {R"({"rights": {"a.b": {"expiry": 1, "until": 2}}})", R"(unknown member rights["a.b"].until)"},
      {R"({"markets": [{"code": 1, "name": "SH", "htp": "X"}]})", "unknown member markets[0].htp"},
      {R"({"markets": [{"code": 1, "name": "SH"}], "watchLists": {"groups": [{"name": "g", "stocks":
          [{"market": "SH", "code": "1", "name": "x"}]}]}})",
       "unknown member watchLists.groups[0].stocks[0].name"},
      {R"({"watchLists": {"groups": [{"name": "g", "hidden": true}]}})", "unknown member watchLists.groups[0].hidden"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HostProfile profile;
    HostStatus parsed = ParseHostProfile(c.text, profile);
    EXPECT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.cause(), c.reason);
  }
}

TEST(HostProfileTest, LoadsAProfileFile) {
  TempFolder folder;
  folder.Write("profile.json", kProfile);
  HostProfile profile;
  HostStatus loaded = LoadHostProfile(folder.path() / "profile.json", profile);
  ASSERT_TRUE(loaded.ok()) << loaded.cause();
  EXPECT_EQ(profile.userId, "10001");
  // The same profile object is reused; only the status and its cause are checked for the missing
  // file.
  loaded = LoadHostProfile(folder.path() / "missing.json", profile);
  EXPECT_FALSE(loaded.ok());
  EXPECT_NE(loaded.cause().find("missing.json"), std::string::npos);
}

}  // namespace
}  // namespace zel
