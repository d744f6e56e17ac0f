// The fixture of the quant strategy product tests: the feature server answers the module "quantplan", and the
// address table names a local strategy list file beside it, relative to the program folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "datacom/include/qv_quant_plan_records.h"
#include "datacom/include/qv_request_types.h"
#include "tests/support/module_server_test.h"
#include "tests/support/response_values.h"

namespace zel {

inline constexpr char kListFile[] = "Config/quantplan_list.json";

// The user's token in the tests' profiles, with which ETF symbols arrive enciphered.
inline constexpr char kToken[] = "t0k3n";

class QuantPlanTest : public ModuleServerTest {
 protected:
  QuantPlanTest()
      : ModuleServerTest(
            "quantplan",
            {"strategylist", "strategyhome", "strategyhold", "strategyrank", "strategytrade", "strategyline",
             "etfstrategyhome", "etfstrategyhold", "etfstrategyrank", "etfstrategytrade", "etfstrategyline"},
            {{"quantplan", "list", kListFile}}) {}

  void TearDown() override {
    std::filesystem::remove(server().folder().Path(kListFile));
    FeatureServerTest::TearDown();
  }

  void WriteListFile(const std::string& contents) { server().folder().Write(kListFile, contents); }

  // Signs a user in with the tests' token and `rights` (right name to its end, or none when it never ends).
  void SignInWithRights(const std::map<std::string, std::optional<uint32_t>>& rights) {
    HostProfile profile = MarketProfile();
    profile.userId = "10001";
    profile.userToken = kToken;
    profile.rights = rights;
    UseProfile(profile);
  }
};

}  // namespace zel
