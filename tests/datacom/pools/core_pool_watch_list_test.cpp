// The core-company pool narrowed to the user's watch lists, asking the stand-in host's data manager for the groups
// of a signed-in profile.
#include "datacom/pools/core_pool_watch_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/datamgr/c_data_mgr.h"
#include "host/datamgr/host_profile.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

QVTimeTD Seconds(int64_t seconds) { return QVTimeTD(seconds); }

// Four pool stocks, each bought at its own second.
QVCorePoolStockAllInfo Pool() {
  return {
      {QVStockKey(1, "600000"), Seconds(10)},
      {QVStockKey(1, "600519"), Seconds(20)},
      {QVStockKey(2, "000001"), Seconds(30)},
      {QVStockKey(2, ""), Seconds(40)},
  };
}

HostProfile SignedIn(std::wstring all_stocks_group, std::vector<WatchListGroup> groups,
                     std::vector<QVSelfStockEntry> ungrouped = {}) {
  HostProfile profile;
  profile.userId = "u1";
  profile.allStocksGroup = std::move(all_stocks_group);
  profile.watchLists = std::move(groups);
  profile.ungroupedStocks = std::move(ungrouped);
  return profile;
}

std::vector<std::pair<QVStockKey, int64_t>> Entries(const QVCorePoolStockAllInfo& info) {
  std::vector<std::pair<QVStockKey, int64_t>> entries;
  for (const auto& [key, time] : info) entries.emplace_back(key, time.toTimeStamp());
  return entries;
}

// Each case installs its profile as the session, narrows the same four-stock pool, and compares
// the kept stocks with their pool times. A stock listed twice in one group, or in several groups,
// still appears only once.
TEST(CorePoolWatchListTest, KeepsThePoolStocksOfEveryGroupOnce) {
  // Twenty characters is longer than a stock key holds, so the case expects this code to match the
  // pool entry whose code is empty.
  const std::string long_code(20, '9');
  struct Case {
    const char* name;
    HostProfile profile;
    std::vector<std::pair<QVStockKey, int64_t>> kept;
  } cases[] = {
      {"several groups, one stock outside the pool",
       SignedIn(L"全部", {{L"银行", {{1, "600000"}, {1, "601398"}}}, {L"白酒", {{1, "600519"}}}}),
       {{QVStockKey(1, "600000"), 10}, {QVStockKey(1, "600519"), 20}}},
      {"a stock in two groups and twice in one",
       SignedIn(L"全部", {{L"甲", {{2, "000001"}, {2, "000001"}}}, {L"乙", {{2, "000001"}}}}),
       {{QVStockKey(2, "000001"), 30}}},
      {"an empty group beside a full one",
       SignedIn(L"全部", {{L"空", {}}, {L"满", {{1, "600519"}}}}),
       {{QVStockKey(1, "600519"), 20}}},
      {"only empty groups", SignedIn(L"全部", {{L"空", {}}}), {}},
      {"a stock that only the all-stocks group holds",
       SignedIn(L"全部", {{L"空", {}}}, {{2, "000001"}}),
       {{QVStockKey(2, "000001"), 30}}},
      {"no all-stocks group to hold the stock in no group", SignedIn(L"", {}, {{2, "000001"}}), {}},
      {"no group holds a pool stock", SignedIn(L"全部", {{L"外", {{1, "601398"}}}}), {}},
      {"the same code on another market is another stock", SignedIn(L"全部", {{L"甲", {{2, "600000"}}}}), {}},
      {"without an all-stocks group the user's groups still count",
       SignedIn(L"", {{L"甲", {{1, "600000"}}}}),
       {{QVStockKey(1, "600000"), 10}}},
      {"a code of 20 characters is looked up as an empty one",
       SignedIn(L"全部", {{L"甲", {{2, long_code}}}}),
       {{QVStockKey(2, ""), 40}}},
      {"nobody signed in", HostProfile{}, {}},
  };
  // One data manager serves every case. Each iteration only replaces the signed-in session, so the
  // manager reads the groups of the current profile.
  ComPtr<CDataMgr> data_mgr(new CDataMgr(nullptr));
  ScopedGlobalEnv env(data_mgr.get());
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The profile is moved out of the case, so the cases array is walked only once. The session
    // ends with each iteration, before the next case installs its own.
    ScopedHostSession session(std::move(c.profile));
    auto kept = KeepWatchListStocks(Pool());
    // With a data manager present, the result is non-null even when nothing is kept. That
    // separates an empty narrowing from having nothing to narrow by.
    ASSERT_TRUE(kept);
    EXPECT_EQ(Entries(*kept), c.kept);
  }
}

// The profile's group holds a pool stock, so the false result comes only from the environment, not
// from the profile.
TEST(CorePoolWatchListTest, WithoutADataManagerThereIsNothingToNarrowBy) {
  ScopedHostSession session(SignedIn(L"全部", {{L"甲", {{1, "600000"}}}}));
  {
    // An environment constructed without a data manager is already enough to make the narrowing
    // fail.
    ScopedGlobalEnv no_data_mgr;
    EXPECT_FALSE(KeepWatchListStocks(Pool()));
  }
  // Once the inner scope has ended, no environment is installed at all, and the result is still
  // false.
  EXPECT_FALSE(KeepWatchListStocks(Pool())) << "no environment at all";
}

}  // namespace
}  // namespace zel
