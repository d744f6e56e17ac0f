// The stock-notes history request dispatched by the stand-in host, posted to the information centre over HTTP on
// 127.0.0.1 and answered to the window through the notification queue and the environment's packages.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "datacom/content/qv_self_note_fields.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/include/qv_self_note_records.h"
#include "datacom/records/request_catalogue.h"
#include "tests/support/catalogue_request.h"
#include "tests/support/feature_server.h"

namespace zel {
namespace {

// Both the route on the local server and the module name in the address table.
constexpr char kModule[] = "selfnote";

class SelfNoteMgrTest : public FeatureServerTest {
 protected:
  SelfNoteMgrTest() : FeatureServerTest({{kModule, {"his"}}}) {}

  // Signs `user_id` in (empty: nobody) with the product id "zel-pc".
  void SignInWithProduct(const std::string& user_id) {
    HostProfile profile = MarketProfile();
    profile.userId = user_id;
    profile.productId = "zel-pc";
    UseProfile(profile);
  }

  // Sets the server's answer to `body`, sends type kSelfNoteHis for this window and returns its
  // packaged response.
  QVSelfNoteHisResponse Ask(const void* parameters, const std::string& body = "{}") {
    return FeatureServerTest::Ask<QVSelfNoteHisResponse>(kSelfNoteHis, parameters, kModule, "his", body);
  }
};

// Keys appear in alphabetical order with no spaces and a trailing newline. Market 1 is sent as
// "SH" and 2 as "SZ". The product id goes in as ProjectID.
TEST_F(SelfNoteMgrTest, PostsTheStockAndUserToTheInformationCentreAsCompactJson) {
  const QVSelfNoteHisRequest shanghai{QVStockKey(1, "600000")};
  const QVSelfNoteHisRequest quoted{QVStockKey(2, "6\"0\\1/")};
  const struct {
    const char* name;
    const char* user;
    const void* parameters;
    std::string body;
  } cases[] = {
      {"a stock of a signed-in user", "10001", &shanghai,
       "{\"Exch\":\"SH\",\"Inst\":\"600000\",\"ProjectID\":\"zel-pc\",\"Uid\":\"10001\"}\n"},
      {"nobody signed in: sent with an empty user", "", &shanghai,
       "{\"Exch\":\"SH\",\"Inst\":\"600000\",\"ProjectID\":\"zel-pc\",\"Uid\":\"\"}\n"},
      {"no parameter block: market code 0 has no name", "10001", nullptr,
       "{\"Exch\":\"\",\"Inst\":\"\",\"ProjectID\":\"zel-pc\",\"Uid\":\"10001\"}\n"},
      {"quotes and backslashes stay inside their string", "a\"b", &quoted,
       "{\"Exch\":\"SZ\",\"Inst\":\"6\\\"0\\\\1/\",\"ProjectID\":\"zel-pc\",\"Uid\":\"a\\\"b\"}\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SignInWithProduct(c.user);
    Ask(c.parameters);
    std::vector<ReceivedRequest> received = server().Received(kModule, "his");
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back().method, "POST");
    EXPECT_TRUE(received.back().query.empty());
    EXPECT_EQ(received.back().body, c.body);
    auto content_type = received.back().headers.find("Content-Type");
    ASSERT_NE(content_type, received.back().headers.end());
    EXPECT_EQ(content_type->second, "application/json");
    ASSERT_FALSE(Sent().empty());
    // The host's information-centre method, with option 6. The JSON travels as the body, so the
    // parameter list is empty.
    EXPECT_EQ(Sent().back().method, HttpMethod::kPostInfoCenter);
    EXPECT_EQ(Sent().back().firstOption, 6);
    EXPECT_EQ(Sent().back().secondOption, 0);
    EXPECT_TRUE(Sent().back().params.empty());
  }
}

// Non-numeric elements still become valid times at second 0, and the order matches the answer.
// Only the exact key "Data" holding an array gives times. A non-object root gives no data, though
// the request is still echoed.
TEST_F(SelfNoteMgrTest, AnswersGiveTimesInSeconds) {
  const QVSelfNoteHisRequest asked{QVStockKey(1, "600000")};
  const struct {
    const char* name;
    std::string body;
    bool data;
    std::vector<int64_t> seconds;
  } cases[] = {
      {"three times in answer order",
       R"({"Data": [1765411200, 1700000000, 86400]})",
       true,
       {1765411200, 1700000000, 86400}},
      {"elements that are no numbers are second 0", R"({"Data": ["1765411200", null, {}, 5]})", true, {0, 0, 0, 5}},
      {"an empty list", R"({"Data": []})", true, {}},
      {"no list", R"({"Code": 0})", true, {}},
      {"a list in lower case is not the payload", R"({"data": [1765411200]})", true, {}},
      {"a payload that is an object", R"({"Data": {"0": 1765411200}})", true, {}},
      {"a root that is an array", "[1765411200]", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QVSelfNoteHisResponse response = Ask(&asked, c.body);
    ASSERT_TRUE(response.request);
    EXPECT_EQ(response.request->stock, asked.stock);
    ASSERT_EQ(static_cast<bool>(response.data), c.data);
    if (!response.data) continue;
    std::vector<int64_t> seconds;
    for (const QVTimeTD& time : response.data->times) {
      EXPECT_TRUE(time.isValid());
      seconds.push_back(time.toTimeStamp());
    }
    EXPECT_EQ(seconds, c.seconds);
  }
}

TEST_F(SelfNoteMgrTest, TheRequestFillsAndTheResponsePrintsByFieldName) {
  SignInWithProduct("10001");
  // Builds the parameter block from JSON field names; market 2 is sent as SZ.
  std::shared_ptr<void> block = RequestFromJson(kSelfNoteHis, R"({"stock": {"market": 2, "code": "000001"}})");
  ASSERT_TRUE(block);
  QVSelfNoteHisResponse response = Ask(block.get(), R"({"Data": [86400, 172800]})");
  std::vector<ReceivedRequest> received = server().Received(kModule, "his");
  ASSERT_FALSE(received.empty());
  EXPECT_EQ(received.back().body, "{\"Exch\":\"SZ\",\"Inst\":\"000001\",\"ProjectID\":\"zel-pc\",\"Uid\":\"10001\"}\n");
  // The printed response nests each time as "seconds" and "valid".
  Json::Value printed = ToJson(response);
  EXPECT_EQ(printed["request"]["stock"]["code"].asString(), "000001");
  ASSERT_EQ(printed["data"]["times"].size(), 2u);
  EXPECT_EQ(printed["data"]["times"][1]["seconds"].asInt64(), 172800);
  EXPECT_TRUE(printed["data"]["times"][1]["valid"].asBool());
}

}  // namespace
}  // namespace zel
