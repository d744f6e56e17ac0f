// The client advert display: request type 50059 and the named query "QVPcAdvDisplayRequest", both asking
// "getDisplay" of a real server on 127.0.0.1 through the stand-in host, the query with a synchronous GET.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "datacom/include/qv_pc_adv_records.h"
#include "datacom/include/qv_post_struct.h"
#include "datacom/include/qv_request_types.h"
#include "datacom/plugin/qv_business_manager.h"
#include "tests/support/feature_server.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

using DisplayQuery = QVPostStruct<QVPcAdvDisplayRequest, QVPcAdvDisplayResponse>;

// An answer of the server, and what each path makes of it: the window's info (none: `data` null) and the query's
// result with its info.
struct DisplayCase {
  const char* name;
  std::string body;
  std::optional<QVPcAdvDisplayInfo> window;
  bool answered;
};

class PcAdvMgrTest : public FeatureServerTest {
 protected:
  PcAdvMgrTest() : FeatureServerTest({{"pcadv", {"getDisplay"}}}) {}

  std::shared_ptr<DisplayQuery> Query(const QVPcAdvDisplayRequest* request) {
    return FeatureServerTest::Query<QVPcAdvDisplayRequest, QVPcAdvDisplayResponse>(kPcAdvDisplayQuery, request);
  }
};

void ExpectInfo(const std::shared_ptr<QVPcAdvDisplayInfo>& info, const QVPcAdvDisplayInfo& expected) {
  ASSERT_TRUE(info);
  EXPECT_EQ(info->displayFlag, expected.displayFlag);
  EXPECT_EQ(info->displayUrl, expected.displayUrl);
}

const DisplayCase kCases[] = {
    {"an advert to show", R"({"resObject": {"displayFlag": 1, "displayUrl": "https://adv.example.test/页"}})",
     QVPcAdvDisplayInfo{1, L"https://adv.example.test/页"}, true},
    {"an empty resObject", R"({"resObject": {}})", QVPcAdvDisplayInfo{}, true},
    {"no resObject", R"({"code": 0})", QVPcAdvDisplayInfo{}, false},
    {"a resObject that is no object", R"({"resObject": [1]})", QVPcAdvDisplayInfo{}, false},
    {"a root that is an array", R"([{"resObject": {"displayFlag": 1}}])", std::nullopt, false},
    {"not JSON", "<html>", std::nullopt, false},
    {"an empty answer", "", std::nullopt, false},
};

TEST_F(PcAdvMgrTest, TheWindowReceivesTheDisplayInfo) {
  for (const DisplayCase& c : kCases) {
    SCOPED_TRACE(c.name);
    auto response = Ask<QVPcAdvDisplayResponse>(kPcAdvDisplay, nullptr, "pcadv", "getDisplay", c.body);
    if (c.window) {
      ExpectInfo(response.data, *c.window);
    } else {
      EXPECT_FALSE(response.data);
    }
  }
}

TEST_F(PcAdvMgrTest, TheRequestSendsNoParameter) {
  const QVPcAdvDisplayRequest asked;
  Ask<QVPcAdvDisplayResponse>(kPcAdvDisplay, &asked, "pcadv", "getDisplay");
  std::vector<ReceivedRequest> received = server().Received("pcadv", "getDisplay");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "GET");
  EXPECT_TRUE(received[0].query.empty());
  SentRequest sent = Sent().back();
  EXPECT_EQ(sent.method, HttpMethod::kGet);
  EXPECT_TRUE(sent.optionFlag);
  EXPECT_EQ(sent.firstOption, 4);
  EXPECT_EQ(sent.secondOption, 0);
}

// Only an answer with a "resObject" object answers the query; whatever it says, a new response stands in the
// message.
TEST_F(PcAdvMgrTest, TheQueryAnswersFromASynchronousRequest) {
  const QVPcAdvDisplayRequest asked;
  for (const DisplayCase& c : kCases) {
    SCOPED_TRACE(c.name);
    server().SetAnswer("pcadv", "getDisplay", c.body);
    auto message = Query(&asked);
    EXPECT_EQ(message->result, c.answered);
    ASSERT_TRUE(message->response);
    if (c.answered) {
      ExpectInfo(message->response->data, *c.window);
    } else {
      EXPECT_FALSE(message->response->data);
    }
    // Answered before the query returned: no notification.
    EXPECT_FALSE(arrivals().Take());
  }
  std::vector<ReceivedRequest> received = server().Received("pcadv", "getDisplay");
  ASSERT_EQ(received.size(), std::size(kCases));
  EXPECT_TRUE(received.back().query.empty());
  SentRequest sent = Sent().back();
  EXPECT_EQ(sent.method, HttpMethod::kGet);
  EXPECT_EQ(sent.firstOption, 4);
}

TEST_F(PcAdvMgrTest, AMessageTheQueryCannotAnswerIsLeftUntouched) {
  auto without_question = Query(nullptr);
  EXPECT_FALSE(without_question->result);
  EXPECT_FALSE(without_question->response);
  auto foreign = std::make_shared<QVPostStruct<QVPcAdvDisplayInfo, QVPcAdvDisplayResponse>>();
  QVPcAdvDisplayInfo question;
  foreign->request = &question;
  EXPECT_FALSE(dataMgr().SendSyncNotification(kPcAdvDisplayQuery, foreign));
  EXPECT_FALSE(foreign->response);
  EXPECT_TRUE(server().Received("pcadv", "getDisplay").empty());
}

// A host whose synchronous GET returns before it has run the completion, which it runs later.
class LateTransport : public Transport {
 public:
  void Send(const ParamReqInfo&, HttpMethod, Completion done) override { SendAndWait({}, HttpMethod::kGet, done); }
  void SendAndWait(const ParamReqInfo&, HttpMethod, Completion done) override {
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(done));
  }
  void CompleteAll(const std::string& body) {
    std::vector<Completion> pending;
    {
      std::lock_guard lock(mutex_);
      pending.swap(pending_);
    }
    for (Completion& done : pending) done(ExchangeResult::Answered(body));
  }

 private:
  std::mutex mutex_;
  std::vector<Completion> pending_;
};

// The completion owns what it fills: run after the query has returned (and its stack is gone), it harms nothing,
// and the query has answered false.
TEST_F(PcAdvMgrTest, ACompletionRunAfterTheQueryReturnedIsHarmless) {
  auto owned_transport = std::make_unique<LateTransport>();
  LateTransport* transport = owned_transport.get();
  ComPtr<CDataMgr> late_data_mgr(new CDataMgr(std::move(owned_transport)));
  {
    ScopedGlobalEnv late_env(late_data_mgr.get());
    QVBusinessManager::GetInstance().Init();
    const QVPcAdvDisplayRequest asked;
    auto message = std::make_shared<DisplayQuery>();
    message->request = &asked;
    EXPECT_FALSE(late_data_mgr->SendSyncNotification(kPcAdvDisplayQuery, message));
    ASSERT_TRUE(message->response);
    transport->CompleteAll(R"({"resObject": {"displayFlag": 1, "displayUrl": "https://late.example.test"}})");
    EXPECT_FALSE(message->response->data);
  }
  EXPECT_TRUE(late_data_mgr->WaitUntilAnswered(std::chrono::seconds(5)));
}

}  // namespace
}  // namespace zel

// Under the address sanitizer, a completion that wrote into the query's stack after the query returned is reported.
extern "C" const char* __asan_default_options() { return "detect_stack_use_after_return=1"; }
