/*
 * Tests the user-rights helpers, which ask the host's data manager. ConvertUserGroupID maps a
 * group name to the id in the session profile. GetUserPower reports whether a right is held and
 * can hand out its record. Without a CDataMgr in the global environment, both give nothing and
 * leave the caller's record untouched.
 */
#include "datacom/kit/user_rights.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/com/com_ptr.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

HostProfile SignedInProfile() {
  HostProfile profile;
  profile.userId = "10001";
  profile.userGroups = {{"VIP1", "course-301"}};
  // Three rights: one with an end, one without an end, and one ended at 1.
  profile.rights = {{"quant.stock", 4102444800u}, {"club.basic", std::nullopt}, {"ended", 1u}};
  return profile;
}

TEST(UserRightsTest, AsksTheHostsDataManager) {
  ComPtr<CDataMgr> data_mgr(new CDataMgr(nullptr));
  ScopedGlobalEnv env(data_mgr.get());
  ScopedHostSession session(SignedInProfile());

  EXPECT_EQ(ConvertUserGroupID("VIP1"), "course-301");
  EXPECT_EQ(ConvertUserGroupID("VIP2"), "");

  struct Case {
    const char* right;
    bool held;
    bool record;
    uint32_t expiry;
  } cases[] = {
      {"quant.stock", true, true, 4102444800u},
      {"club.basic", true, false, 0},
      {"ended", false, true, 1},
      {"unknown", false, false, 0},
  };
  // held and record are independent: club.basic is held with no record, while ended has a record
  // but is not held.
  for (const Case& c : cases) {
    std::shared_ptr<const QVUserPowerV2> power;
    EXPECT_EQ(GetUserPower(c.right, &power), c.held) << c.right;
    ASSERT_EQ(power != nullptr, c.record) << c.right;
    if (power) {
      EXPECT_EQ(power->expiry, c.expiry) << c.right;
    }
  }
  // A null out pointer is accepted, and the held result still comes back.
  EXPECT_TRUE(GetUserPower("quant.stock", nullptr));
}

TEST(UserRightsTest, WithoutADataManagerNothingIsHeldAndNoGroupIsKnown) {
  ScopedHostSession session(SignedInProfile());
  ComPtr<CUnknown> foreign(new CUnknown());
  // A null object and one that is not a CDataMgr both count as having no data manager.
  for (IUnknown* data_mgr : {static_cast<IUnknown*>(nullptr), static_cast<IUnknown*>(foreign.get())}) {
    ScopedGlobalEnv env(data_mgr);
    auto untouched = std::make_shared<const QVUserPowerV2>(QVUserPowerV2{"before", 7});
    std::shared_ptr<const QVUserPowerV2> power = untouched;
    EXPECT_FALSE(GetUserPower("quant.stock", &power));
    EXPECT_EQ(power, untouched);
    EXPECT_EQ(ConvertUserGroupID("VIP1"), "");
  }
  // No environment at all.
  std::shared_ptr<const QVUserPowerV2> power;
  EXPECT_FALSE(GetUserPower("quant.stock", &power));
  EXPECT_EQ(power, nullptr);
  EXPECT_EQ(ConvertUserGroupID("VIP1"), "");
}

}  // namespace
}  // namespace zel
