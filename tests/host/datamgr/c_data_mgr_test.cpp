/*
 * Tests CDataMgr's request routing and its reads of the signed-in user's profile. Test transports
 * answer at once, later on a thread of their own, or with a failure, and record what they were
 * sent. That lets each test check which request reached the transport, with which HttpMethod, and
 * what body the request's callback got. The data manager calls an exchange observer before the
 * transport and a failure sink before the callback. Profile tests open a ScopedHostSession with
 * SignedInProfile and read rights, user groups, watch lists and per-user config through CDataMgr.
 */
#include "host/datamgr/c_data_mgr.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <utility>
#include <vector>

#include "host/datamgr/host_session.h"
#include "platform/com/com_ptr.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

// One call seen by a transport: the request's url and the method it was sent with.
struct Exchange {
  std::string url;
  HttpMethod method;
};

// Answers every exchange at once with one body, and records what it was asked.
class RecordingTransport : public Transport {
 public:
  // The exchanges list is shared so the test can still read it after the data manager has taken
  // ownership of the transport.
  RecordingTransport(std::string body, std::shared_ptr<std::vector<Exchange>> exchanges)
      : body_(std::move(body)), exchanges_(std::move(exchanges)) {}
  void Send(const ParamReqInfo& request, HttpMethod method, Completion done) override {
    exchanges_->push_back({request.url, method});
    // The completion runs inside Send, so the answer reaches the callback before the sender
    // returns.
    done(ExchangeResult::Answered(body_));
  }

 private:
  std::string body_;
  std::shared_ptr<std::vector<Exchange>> exchanges_;
};

// Answers on a thread of its own, a little later.
class LaterTransport : public Transport {
 public:
  // Joining each answering thread here keeps every completion finished before the transport is
  // gone.
  ~LaterTransport() override {
    for (auto& thread : threads_) thread.join();
  }
  void Send(const ParamReqInfo&, HttpMethod, Completion done) override {
    threads_.emplace_back([done = std::move(done)] {
      std::this_thread::sleep_for(50ms);
      done(ExchangeResult::Answered("later"));
    });
  }

 private:
  std::vector<std::thread> threads_;
};

// What one callback received: the request it was passed, the body bytes and whether the body
// pointer was null.
struct Answer {
  std::shared_ptr<ReqInfo> request;
  std::string body;
  bool null_body = false;
};

// The callback appends to answers; a null body is recorded as an empty string with null_body set,
// so it can be told apart from an empty answer.
std::shared_ptr<ParamReqInfo> RequestTo(const std::string& url, std::vector<Answer>* answers) {
  auto request = std::make_shared<ParamReqInfo>();
  request->url = url;
  request->callback = [answers](std::shared_ptr<ReqInfo> self, const char* body, uint32_t length) {
    answers->push_back({std::move(self), body ? std::string(body, length) : std::string(), body == nullptr});
  };
  return request;
}

// Records each request offered to it and takes or declines all of them according to takes.
class TestObserver : public QVDataMgrObject {
 public:
  explicit TestObserver(bool takes) : takes_(takes) {}
  void Init() override {}
  void UnInit() override {}
  bool Dispatch(QvRequest* request) override {
    seen.push_back(request);
    return takes_;
  }
  std::vector<QvRequest*> seen;

 private:
  bool takes_;
};

TEST(CDataMgrTest, OffersRequestsToTheObserversOfTheirTypeInOrder) {
  CDataMgr data_mgr(nullptr);
  TestObserver declines(false);
  TestObserver takes(true);
  QvRequest request;
  // With no observer registered for the type, nobody takes the request and dispatch reports false.
  EXPECT_FALSE(data_mgr.DispatchRequest(QVManagerType::kDataCom, &request));

  data_mgr.RegisterObserverItem(QVManagerType::kDataCom, &declines);
  data_mgr.RegisterObserverItem(QVManagerType::kDataCom, &takes);
  data_mgr.RegisterObserverItem(QVManagerType::kDataCom, &declines);
  // A null observer is accepted without harm.
  data_mgr.RegisterObserverItem(QVManagerType::kDataCom, nullptr);
  EXPECT_TRUE(data_mgr.DispatchRequest(QVManagerType::kDataCom, &request));
  // Although registered twice, declines hears the request only once, and takes hears it once;
  // dispatch reports true because one observer took it.
  EXPECT_EQ(declines.seen, std::vector<QvRequest*>{&request});
  EXPECT_EQ(takes.seen, std::vector<QvRequest*>{&request});

  // A type with no observers is not offered to those of kDataCom, so takes still holds one
  // request.
  EXPECT_FALSE(data_mgr.DispatchRequest(static_cast<QVManagerType>(11), &request));
  EXPECT_EQ(takes.seen.size(), 1u);
}

TEST(CDataMgrTest, SendersHandTheRequestToTheTransportAndItsAnswerToTheCallback) {
  struct Case {
    const char* name;
    void (CDataMgr::*sender)(std::shared_ptr<ParamReqInfo>);
    HttpMethod method;
  } cases[] = {
      {"GET", &CDataMgr::CreateGetInterface, HttpMethod::kGet},
      {"synchronous GET", &CDataMgr::CreateGetInterfaceSync, HttpMethod::kGet},
      {"POST", &CDataMgr::CreatePostInterface, HttpMethod::kPost},
      {"information-centre POST", &CDataMgr::CreatePostInfoCenter, HttpMethod::kPostInfoCenter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto exchanges = std::make_shared<std::vector<Exchange>>();
    // The nine bytes hold a NUL inside plus the literal's terminating NUL; the callback must get
    // all nine, so nothing may treat the body as a C string.
    CDataMgr data_mgr(std::make_unique<RecordingTransport>(std::string("{\"a\"\0:1}", 9), exchanges));
    std::vector<Answer> answers;
    auto request = RequestTo("http://127.0.0.1:1/x", &answers);
    (data_mgr.*c.sender)(request);
    ASSERT_EQ(exchanges->size(), 1u);
    EXPECT_EQ((*exchanges)[0].url, "http://127.0.0.1:1/x");
    EXPECT_EQ((*exchanges)[0].method, c.method);
    ASSERT_EQ(answers.size(), 1u);
    // The callback's first argument is the very request that was sent.
    EXPECT_EQ(answers[0].request, request);
    EXPECT_EQ(answers[0].body, std::string("{\"a\"\0:1}", 9));
  }
}

TEST(CDataMgrTest, TheExchangeObserverHearsEachRequestBeforeTheTransportHasIt) {
  struct Case {
    const char* name;
    void (CDataMgr::*sender)(std::shared_ptr<ParamReqInfo>);
    // The observer tells senders apart by DataMgrSender, so the synchronous GET has its own value
    // although it reaches the transport as kGet.
    DataMgrSender heard;
  } cases[] = {
      {"GET", &CDataMgr::CreateGetInterface, DataMgrSender::kGet},
      {"synchronous GET", &CDataMgr::CreateGetInterfaceSync, DataMgrSender::kGetSync},
      {"POST", &CDataMgr::CreatePostInterface, DataMgrSender::kPost},
      {"information-centre POST", &CDataMgr::CreatePostInfoCenter, DataMgrSender::kPostInfoCenter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto exchanges = std::make_shared<std::vector<Exchange>>();
    CDataMgr data_mgr(std::make_unique<RecordingTransport>("{}", exchanges));
    std::vector<std::pair<std::string, DataMgrSender>> heard;
    size_t sent_when_heard = 0;
    data_mgr.SetExchangeObserver([&](const ParamReqInfo& request, DataMgrSender sender) {
      heard.emplace_back(request.url, sender);
      // Counting exchanges inside the observer proves it runs before the transport's Send.
      sent_when_heard = exchanges->size();
    });
    std::vector<Answer> answers;
    (data_mgr.*c.sender)(RequestTo("http://127.0.0.1:1/x", &answers));
    (data_mgr.*c.sender)(nullptr);
    EXPECT_EQ(heard, (std::vector<std::pair<std::string, DataMgrSender>>{{"http://127.0.0.1:1/x", c.heard}}));
    EXPECT_EQ(sent_when_heard, 0u);
    EXPECT_EQ(exchanges->size(), 1u);
    EXPECT_EQ(answers.size(), 1u);
  }
}

// Fails every exchange with a cause and the status of the answer that came instead.
class FailingTransport : public Transport {
 public:
  void Send(const ParamReqInfo&, HttpMethod, Completion done) override {
    // The cause text and the status 500 must both reach the failure sink.
    done(ExchangeResult::Failed("HTTP status 500", 500));
  }
};

TEST(CDataMgrTest, AFailedExchangeIsHeardWithItsCauseThenAnswersWithNoBody) {
  CDataMgr data_mgr(std::make_unique<FailingTransport>());
  std::vector<std::string> heard;
  // The sink's line joins request type, url, cause and status, so one expected string checks all
  // four fields.
  data_mgr.SetExchangeFailureSink([&heard](const CDataMgr::ExchangeFailure& failure) {
    heard.push_back(std::to_string(failure.requestType) + " " + failure.url + " " + failure.cause + " " +
                    std::to_string(failure.httpStatus));
  });
  std::vector<Answer> answers;
  auto request = RequestTo("http://127.0.0.1:1/", &answers);
  request->requestType = 50039;
  // Replacing the callback lets the same heard list show the order: the sink hears the failure
  // first, then the callback runs with a null body.
  request->callback = [&](std::shared_ptr<ReqInfo>, const char* body, uint32_t) {
    heard.push_back(body ? "body" : "no body");
  };
  data_mgr.CreatePostInterface(request);
  EXPECT_EQ(heard, (std::vector<std::string>{"50039 http://127.0.0.1:1/ HTTP status 500 500", "no body"}));

  // Without a transport every exchange fails too; without a sink only the callback hears of it.
  CDataMgr offline(nullptr);
  // answers is still empty here, because the first request's callback was replaced and wrote to
  // heard instead.
  offline.CreateGetInterface(RequestTo("http://127.0.0.1:1/", &answers));
  ASSERT_EQ(answers.size(), 1u);
  // The offline failure reaches the callback as a null body, with no sink set.
  EXPECT_TRUE(answers[0].null_body);
}

TEST(CDataMgrTest, RequestsWithoutCallbackOrWithoutRequestAreHarmless) {
  auto exchanges = std::make_shared<std::vector<Exchange>>();
  CDataMgr data_mgr(std::make_unique<RecordingTransport>("{}", exchanges));
  // A request with no callback is still sent; its answer simply goes nowhere.
  data_mgr.CreateGetInterface(std::make_shared<ParamReqInfo>());
  data_mgr.CreateGetInterfaceSync(std::make_shared<ParamReqInfo>());
  EXPECT_EQ(exchanges->size(), 2u);
  // Null requests do not reach the transport, so the count stays at two.
  data_mgr.CreatePostInterface(nullptr);
  data_mgr.CreateGetInterfaceSync(nullptr);
  EXPECT_EQ(exchanges->size(), 2u);
}

TEST(CDataMgrTest, KeepsTheRequestUntilALaterAnswerArrives) {
  // Declared first, so that the data manager's transport has finished with it before it goes.
  std::promise<std::string> answered;
  CDataMgr data_mgr(std::make_unique<LaterTransport>());
  auto request = std::make_shared<ParamReqInfo>();
  request->url = "kept";
  request->callback = [&answered](std::shared_ptr<ReqInfo> self, const char* body, uint32_t length) {
    // The callback gets the request back as its base ReqInfo; the cast recovers the url to show
    // the object is still the one built here.
    auto* info = dynamic_cast<ParamReqInfo*>(self.get());
    answered.set_value(std::string(info ? info->url : "") + ":" + std::string(body, length));
  };
  // The data manager holds the only reference from here on.
  data_mgr.CreateGetInterface(std::move(request));
  std::future<std::string> answer = answered.get_future();
  // The wait is bounded so a lost answer fails the test instead of hanging it; LaterTransport
  // answers after about 50 ms.
  ASSERT_EQ(answer.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(answer.get(), "kept:later");
}

TEST(CDataMgrTest, SynchronousGetReturnsAfterTheCallbackRan) {
  CDataMgr data_mgr(std::make_unique<LaterTransport>());
  std::vector<Answer> answers;
  // The answer comes from another thread after 50 ms, yet it is already recorded when the call
  // returns.
  data_mgr.CreateGetInterfaceSync(RequestTo("x", &answers));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].body, "later");
}

TEST(CDataMgrTest, NotificationsGoToTheSinkTheHostSet) {
  CDataMgr data_mgr(nullptr);
  // Before a sink is set, a notification is dropped without fault.
  data_mgr.NotifyDataArrival(nullptr, 1, 50001, 2);
  std::vector<CDataMgr::DataArrival> arrivals;
  data_mgr.SetDataArrivalSink([&arrivals](const CDataMgr::DataArrival& arrival) { arrivals.push_back(arrival); });
  int window = 0;
  // Each field of the notification reaches the sink unchanged.
  data_mgr.NotifyDataArrival(&window, 0x8001, 50009, 42);
  ASSERT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(arrivals[0].window, &window);
  EXPECT_EQ(arrivals[0].message, 0x8001u);
  EXPECT_EQ(arrivals[0].requestType, 50009);
  EXPECT_EQ(arrivals[0].lparam, 42);
}

TEST(CDataMgrTest, NamedQueriesReachTheirLatestHandler) {
  CDataMgr data_mgr(nullptr);
  auto message = std::make_shared<QVAsyncMessage>();
  EXPECT_FALSE(data_mgr.SendSyncNotification("QVColumnDynaRequest", message));
  std::shared_ptr<QVAsyncMessage> received;
  // This handler returns false; if it were still in use the send would report false, so the true
  // result below shows the later registration replaced it.
  data_mgr.RegisterSyncNotification("QVColumnDynaRequest", [](std::shared_ptr<QVAsyncMessage>) { return false; });
  data_mgr.RegisterSyncNotification("QVColumnDynaRequest", [&received](std::shared_ptr<QVAsyncMessage> asked) {
    received = asked;
    return true;
  });
  EXPECT_TRUE(data_mgr.SendSyncNotification("QVColumnDynaRequest", message));
  EXPECT_EQ(received, message);
  // A name with no handler reports false.
  EXPECT_FALSE(data_mgr.SendSyncNotification("QVPcAdvDisplayRequest", message));
}

// The rights hold one with no expiry, one that the rights test expects to be held with an expiry,
// and one whose expiry has passed. 000001 sits in two watch lists and 600519 is both watched and
// ungrouped, so the all-stocks list must keep each stock once.
HostProfile SignedInProfile() {
  HostProfile profile;
  profile.userId = "10001";
  profile.userGroups = {{"VIP1", "course-301"}};
  profile.rights = {{"forever", std::nullopt}, {"until2100", 4102444800u}, {"until2000", 946684800u}};
  profile.markets = {{1, "SH", "", {}}, {2, "SZ", "", {}}};
  profile.allStocksGroup = L"全部";
  profile.watchLists = {
      {L"自选股", {{1, "600000"}, {2, "000001"}}}, {L"关注", {{2, "000001"}, {1, "600519"}}}, {L"空", {}}};
  profile.ungroupedStocks = {{1, "601398"}, {1, "600519"}};
  return profile;
}

TEST(CDataMgrTest, UserRightsFromTheProfile) {
  ScopedHostSession session(SignedInProfile());
  CDataMgr data_mgr(nullptr);
  struct Case {
    const char* right;
    bool held;
    bool record;
  } cases[] = {
      {"forever", true, false},
      {"until2100", true, true},
      {"until2000", false, true},
      {"unknown", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    std::shared_ptr<const QVUserPowerV2> power;
    // A right is held when it exists and has not expired; a record comes back only for rights with
    // an expiry, so forever is held without one and the expired right returns its record but
    // reports false.
    EXPECT_EQ(data_mgr.GetUserPower(c.right, &power), c.held);
    EXPECT_EQ(power != nullptr, c.record);
    if (power) {
      EXPECT_EQ(power->name, c.right);
    }
    // A null out-pointer still gives the same held answer.
    EXPECT_EQ(data_mgr.GetUserPower(c.right, nullptr), c.held);
  }
  std::shared_ptr<const QVUserPowerV2> power;
  ASSERT_TRUE(data_mgr.GetUserPower("until2100", &power));
  // The record carries the profile's expiry unchanged.
  EXPECT_EQ(power->expiry, 4102444800u);
}

TEST(CDataMgrTest, NobodySignedInHoldsNoRightAndHasNoWatchList) {
  HostProfile profile = SignedInProfile();
  // Clearing the user id keeps every other field, so each refusal below comes from nobody being
  // signed in.
  profile.userId.clear();
  ScopedHostSession session(profile);
  CDataMgr data_mgr(nullptr);
  EXPECT_FALSE(data_mgr.GetUserPower("forever", nullptr));
  std::vector<std::wstring> groups;
  EXPECT_FALSE(data_mgr.GetSelfGroups(groups, SELF_GROUP_TYPE::kUserGroups));
  std::wstring all;
  EXPECT_FALSE(data_mgr.GetAllSelfGroupName(all, SELF_GROUP_TYPE::kAllStocks));
  EXPECT_EQ(data_mgr.GetSelfStockInfo(L"自选股", SELF_GROUP_TYPE::kUserGroups), nullptr);
}

TEST(CDataMgrTest, UserGroupsInTheirServerForm) {
  ScopedHostSession session(SignedInProfile());
  CDataMgr data_mgr(nullptr);
  // A user group name maps to its server form; an unknown one gives nullopt.
  EXPECT_EQ(data_mgr.ConvertUserGroupID("VIP1"), "course-301");
  EXPECT_EQ(data_mgr.ConvertUserGroupID("VIP9"), std::nullopt);
}

TEST(CDataMgrTest, WatchListGroupsAndTheirStocks) {
  ScopedHostSession session(SignedInProfile());
  CDataMgr data_mgr(nullptr);
  std::vector<std::wstring> groups;
  ASSERT_TRUE(data_mgr.GetSelfGroups(groups, SELF_GROUP_TYPE::kUserGroups));
  // Groups come in profile order, the empty list included.
  EXPECT_EQ(groups, (std::vector<std::wstring>{L"自选股", L"关注", L"空"}));
  std::wstring all;
  ASSERT_TRUE(data_mgr.GetAllSelfGroupName(all, SELF_GROUP_TYPE::kAllStocks));
  EXPECT_EQ(all, L"全部");
  // The all-stocks name is given only for kAllStocks.
  EXPECT_FALSE(data_mgr.GetAllSelfGroupName(all, SELF_GROUP_TYPE::kUserGroups));
  groups.clear();
  ASSERT_TRUE(data_mgr.GetSelfGroups(groups, SELF_GROUP_TYPE::kAllStocks));
  EXPECT_EQ(groups, std::vector<std::wstring>{L"全部"});

  auto own = data_mgr.GetSelfStockInfo(L"关注", SELF_GROUP_TYPE::kUserGroups);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(own->entries.size(), 2u);
  EXPECT_EQ(own->entries[1].market, 1);
  EXPECT_EQ(own->entries[1].code, "600519");

  auto every = data_mgr.GetSelfStockInfo(L"全部", SELF_GROUP_TYPE::kAllStocks);
  ASSERT_NE(every, nullptr);
  std::vector<std::string> codes;
  for (const auto& entry : every->entries) codes.push_back(entry.code);
  // The all-stocks list walks the watch lists in order, then the ungrouped stocks, keeping each
  // stock at its first place: 600000 and 000001 from the first list, 600519 from the second, then
  // 601398, while the second 000001 and the ungrouped 600519 are dropped.
  EXPECT_EQ(codes, (std::vector<std::string>{"600000", "000001", "600519", "601398"}));

  // An empty list still has a record, with no entries.
  EXPECT_TRUE(data_mgr.GetSelfStockInfo(L"空", SELF_GROUP_TYPE::kUserGroups)->entries.empty());
  // A name looked up under the other list type, or an unknown name, gives nullptr.
  EXPECT_EQ(data_mgr.GetSelfStockInfo(L"全部", SELF_GROUP_TYPE::kUserGroups), nullptr);
  EXPECT_EQ(data_mgr.GetSelfStockInfo(L"关注", SELF_GROUP_TYPE::kAllStocks), nullptr);
  EXPECT_EQ(data_mgr.GetSelfStockInfo(L"其他", SELF_GROUP_TYPE::kUserGroups), nullptr);
}

TEST(CDataMgrTest, UserConfigIsKeptAcrossRunsPerUser) {
  TempFolder folder;
  {
    ScopedHostSession session(SignedInProfile(), folder.path());
    CDataMgr data_mgr(nullptr);
    EXPECT_TRUE(data_mgr.SetUserConfig("RenewNoticeRemind_12", "20240305"));
    // The second value replaces the first.
    EXPECT_TRUE(data_mgr.SetUserConfig("RenewNoticeRemind_12", "20240306"));
  }
  {
    ScopedHostSession session(SignedInProfile(), folder.path());
    CDataMgr data_mgr(nullptr);
    std::string value;
    // A new session and data manager over the same folder read the value back, so it was kept on
    // disk.
    ASSERT_TRUE(data_mgr.GetUserConfig("RenewNoticeRemind_12", value));
    EXPECT_EQ(value, "20240306");
    EXPECT_FALSE(data_mgr.GetUserConfig("RenewNoticeRemind_13", value));
  }
  HostProfile other = SignedInProfile();
  other.userId = "10002";
  ScopedHostSession session(other, folder.path());
  CDataMgr data_mgr(nullptr);
  std::string value;
  // Another user id in the same folder sees nothing, so config is kept apart per user.
  EXPECT_FALSE(data_mgr.GetUserConfig("RenewNoticeRemind_12", value));
}

TEST(CDataMgrTest, UserConfigNeedsADataFolderAUserAndAKeyThatStaysInside) {
  TempFolder folder;
  CDataMgr data_mgr(nullptr);
  {
    ScopedHostSession session(SignedInProfile());
    // Without a data folder even a valid user and key are refused.
    EXPECT_FALSE(data_mgr.SetUserConfig("key", "value"));
  }
  HostProfile profile = SignedInProfile();
  // User ids that are empty, climb out with .. or start with a dot are refused.
  for (const char* user : {"", "..", "../evil", ".hidden"}) {
    profile.userId = user;
    ScopedHostSession session(profile, folder.path());
    EXPECT_FALSE(data_mgr.SetUserConfig("key", "value")) << user;
  }
  ScopedHostSession session(SignedInProfile(), folder.path());
  // Keys are refused when empty, made of dots only, climbing out, holding a separator or starting
  // with a dot.
  for (const char* key : {"", ".", "..", "../../escaped", "a/b", ".key"}) {
    EXPECT_FALSE(data_mgr.SetUserConfig(key, "value")) << key;
  }
  // A key with a NUL inside is refused too.
  EXPECT_FALSE(data_mgr.SetUserConfig(std::string("a\0b", 3), "value"));
  // Neither the store root nor the users folder gained an escaped entry.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "escaped"));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "users" / "escaped"));
}

}  // namespace
}  // namespace zel
