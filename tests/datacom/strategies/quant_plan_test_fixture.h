// The fixture of the quant strategy product tests: the feature server answers the module "quantplan", and the
// address table names a local strategy list file beside it, relative to the program folder.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "datacom/include/qv_post_struct.h"
#include "datacom/include/qv_quant_plan_records.h"
#include "datacom/include/qv_request_types.h"
#include "tests/support/feature_server.h"

namespace zel {

inline constexpr char kListFile[] = "Config/quantplan_list.json";

// The user's token in the tests' profiles, with which ETF symbols arrive enciphered.
inline constexpr char kToken[] = "t0k3n";

inline bool IsMissing(double value) { return std::bit_cast<uint64_t>(value) == 0xFFF8000000000000; }

inline std::string Code(const QVStockKey& key) { return std::string(key.code, strnlen(key.code, kStockCodeSize)); }

// An answer the server gives and what the window must find in the response.
template <class Resp>
struct AnswerCase {
  const char* name;
  std::string body;
  std::function<void(const Resp&)> check;
};

class QuantPlanTest : public FeatureServerTest {
 protected:
  QuantPlanTest()
      : FeatureServerTest(
            {{"quantplan",
              {"strategylist", "strategyhome", "strategyhold", "strategyrank", "strategytrade", "strategyline",
               "etfstrategyhome", "etfstrategyhold", "etfstrategyrank", "etfstrategytrade", "etfstrategyline"}}},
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

  template <class Resp>
  Resp Ask(int32_t type, const void* parameters, const std::string& interface, const std::string& body = "{}") {
    return FeatureServerTest::Ask<Resp>(type, parameters, "quantplan", interface, body);
  }

  // Asks once per case with the case's answer.
  template <class Resp>
  void ExpectAnswers(int32_t type, const void* parameters, const std::string& interface,
                     std::span<const AnswerCase<Resp>> cases) {
    for (const AnswerCase<Resp>& c : cases) {
      SCOPED_TRACE(c.name);
      c.check(Ask<Resp>(type, parameters, interface, c.body));
    }
  }

  // The named query `name` as the host asks it, with `request` (null: a message without a question).
  template <class Req, class Resp>
  std::shared_ptr<QVPostStruct<Req, Resp>> Query(const char* name, const Req* request) {
    auto message = std::make_shared<QVPostStruct<Req, Resp>>();
    message->request = request;
    bool answered = dataMgr().SendSyncNotification(name, message);
    EXPECT_EQ(answered, message->result);
    return message;
  }
};

}  // namespace zel
