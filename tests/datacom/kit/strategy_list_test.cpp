/*
 * Tests reading the strategy list from parsed JSON and looking up one product right for the
 * signed-in user. LocalStrategyEntries gives the entries array, or nullptr when the root is not an
 * object with a non-empty "list" array. LookUpProductRight asks the data manager installed by
 * ScopedGlobalEnv, and the user's rights come from the HostProfile given to ScopedHostSession.
 */
#include "datacom/kit/strategy_list.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/com/com_ptr.h"
#include "tests/support/json_text.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

// Entries themselves are not checked, so 5 and null count and the size is 3. An empty list counts
// the same as no list.
TEST(StrategyListTest, OnlyAnObjectWithAListOfProductsHasEntries) {
  struct Case {
    const char* root;
    int entries;
  } cases[] = {
      {R"({"list": [{"power": "a"}, 5, null]})", 3}, {R"({"list": []})", -1},     {R"({"list": {"power": "a"}})", -1},
      {R"({"items": [{"power": "a"}]})", -1},        {R"([{"power": "a"}])", -1}, {"null", -1},
  };
  for (const Case& c : cases) {
    Json::Value root = ParseJson(c.root);
    const Json::Value* entries = LocalStrategyEntries(root);
    // A negative count marks a root that must give nullptr.
    if (c.entries < 0) {
      EXPECT_EQ(entries, nullptr) << c.root;
    } else {
      ASSERT_NE(entries, nullptr) << c.root;
      EXPECT_EQ(entries->size(), static_cast<Json::ArrayIndex>(c.entries)) << c.root;
    }
  }
}

TEST(StrategyListTest, ARightIsHeldWithTheEndTheHostGives) {
  ComPtr<CDataMgr> data_mgr(new CDataMgr(nullptr));
  ScopedGlobalEnv env(data_mgr.get());
  HostProfile profile;
  profile.userId = "10001";
  profile.rights = {{"until.2100", 4102444800u}, {"for.ever", std::nullopt}, {"ended", 1000u}};
  ScopedHostSession session(profile);
  struct Case {
    const char* power;
    bool held;
    std::optional<int64_t> expiry;
  } cases[] = {
      {"until.2100", true, 4102444800},
      // Held without a record of its end.
      {"for.ever", true, std::nullopt},
      // Ended: not held, but its end is known.
      {"ended", false, 1000},
      {"unknown", false, std::nullopt},
      {"", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.power);
    // held and expiry are independent: a right can be held with no known end, or known to have
    // ended and not be held.
    ProductRight right = LookUpProductRight(c.power);
    EXPECT_EQ(right.held, c.held);
    ASSERT_EQ(right.expiry.has_value(), c.expiry.has_value());
    if (c.expiry) {
      // The expiry is a QVTimeTD that must be valid and carry exactly the seconds the profile
      // gave.
      EXPECT_TRUE(right.expiry->isValid());
      EXPECT_EQ(right.expiry->toTimeStamp(), *c.expiry);
    }
  }
}

// A session alone is not enough: with no global environment there is no data manager to ask, so
// even a right the profile grants comes back not held and without an end.
TEST(StrategyListTest, WithoutADataManagerNoRightIsHeld) {
  HostProfile profile;
  profile.userId = "10001";
  profile.rights = {{"until.2100", 4102444800u}};
  ScopedHostSession session(profile);
  ProductRight right = LookUpProductRight("until.2100");
  EXPECT_FALSE(right.held);
  EXPECT_FALSE(right.expiry);
}

}  // namespace
}  // namespace zel
