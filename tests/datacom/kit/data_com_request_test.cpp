/*
 * Checks DataComRequest, the typed request that copies the host request's words and parameter
 * block, and its completion. The completion caches the raw answer, parses it under a memory budget
 * and runs the parser. It then notifies the window through the data manager, either with a package
 * holding the response or directly with a code. The fixture builds a signed-in session over a
 * temporary folder, a data manager with no transport, a global environment pointing at it, and a
 * queue of arrivals. Tests take notifications from that queue and packages from the environment.
 * The EchoResponse count, checked in the destructor, shows each package was freed.
 */
#include "datacom/kit/data_com_request.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <future>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "datacom/kit/data_com_senders.h"
#include "host/datamgr/c_data_com_fun.h"
#include "host/datamgr/data_arrival_queue.h"
#include "host/datamgr/store_writer.h"
#include "tests/support/allocation_count.h"
#include "tests/support/hand_over_transport.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

// The defaults -5 and 20 show that the request was built without a parameter block.
struct EchoRequest {
  int32_t id = -5;
  uint32_t pageSize = 20;
};

// Counts the responses alive, so that tests see every package freed.
struct EchoResponse {
  EchoResponse() { ++alive; }
  // Copies are counted too, because TakeResponse returns a copy of the packaged response.
  EchoResponse(const EchoResponse& other) : request(other.request), text(other.text), parses(other.parses) { ++alive; }
  EchoResponse& operator=(const EchoResponse&) = default;
  ~EchoResponse() { --alive; }

  std::shared_ptr<EchoRequest> request;
  std::string text = "default";
  int parses = 0;
  static inline std::atomic<int> alive{0};
};

using EchoDataComRequest = DataComRequest<EchoRequest, EchoResponse>;

// Takes the request, then "text"; throws half-way when the answer holds "boom".
void ParseEcho(std::shared_ptr<EchoRequest>& request, EchoResponse& response, const Json::Value& root) {
  // The request is stored before anything can fail, so even a root that is no object leaves it
  // set, with parses at 1.
  response.request = request;
  ++response.parses;
  if (!root.isObject()) return;
  response.text = root["text"].asString();
  // The throw comes after text was set, so the response shows how far the parser got.
  if (root.isMember("boom")) throw std::runtime_error("half-way");
}

class DataComRequestTest : public ::testing::Test {
 protected:
  // Members are built in declaration order: the folder before the session that uses its path, and
  // the data manager before env_, which holds it.
  DataComRequestTest() : session_(SignedIn(), data_folder_.path()), env_(data_mgr_.get()) {
    data_mgr_->SetDataArrivalSink(arrivals_.Sink());
    // Each word is distinct, so the test can tell exactly which ones the request copied.
    source_.hostWord1 = 11;
    source_.hostWord2 = 12;
    source_.window = &window_;
    source_.hostWord3 = 13;
    source_.hostWord4 = 14;
    source_.requestType = 50009;
    source_.parameters = &parameters_;
    source_.hostWord5 = 15;
    source_.message = 0x8001;
  }
  ~DataComRequestTest() override {
    // The destructor body runs before any member is destroyed, so every package must already have
    // been taken.
    data_mgr_->SetDataArrivalSink(nullptr);
    EXPECT_EQ(EchoResponse::alive, 0);
  }

  static HostProfile SignedIn() {
    HostProfile profile;
    profile.userId = "10001";
    return profile;
  }

  std::shared_ptr<EchoDataComRequest> MakeRequest(NotifyMode mode = NotifyMode::NotifyPackaged) {
    return std::make_shared<EchoDataComRequest>(ParseEcho, &source_, mode);
  }

  // The one notification of a completion, with the response of its package. Fails when there is none, or more.
  EchoResponse TakeResponse() {
    auto arrival = arrivals_.Take();
    EXPECT_TRUE(arrival);
    // A second Take catches a duplicate notification.
    EXPECT_FALSE(arrivals_.Take()) << "a second notification";
    if (!arrival) return {};
    EXPECT_EQ(arrival->window, &window_);
    EXPECT_EQ(arrival->message, 0x8001u);
    EXPECT_EQ(arrival->requestType, 50009);
    // Taking the package hands it over; it is released when package leaves scope, after the
    // response was copied out.
    ComPtr<IUnknown> package = env_.env().TakePackage(arrival->lparam);
    auto* packager = dynamic_cast<CPackager<EchoResponse>*>(package.get());
    EXPECT_NE(packager, nullptr);
    return packager ? packager->response : EchoResponse();
  }

  static void Complete(const std::shared_ptr<EchoDataComRequest>& request, const std::string& body) {
    request->callback(request, body.data(), static_cast<uint32_t>(body.size()));
  }

  TempFolder data_folder_;
  ScopedHostSession session_;
  ComPtr<CDataMgr> data_mgr_{new CDataMgr(nullptr)};
  ScopedGlobalEnv env_;
  DataArrivalQueue arrivals_;
  int window_ = 0;
  EchoRequest parameters_{42, 50};
  QvRequest source_;
};

TEST_F(DataComRequestTest, IntegerParametersGoOutAsDecimalText) {
  ParamReqInfo request;
  // Parameters keep their order and duplicates. Integers of any width, including the minimum
  // int64, become decimal text, and text goes in as given.
  request.AddParam("minusOne", -1);
  request.AddParam("unsignedMax", std::numeric_limits<uint32_t>::max());
  request.AddParam("int32Min", std::numeric_limits<int32_t>::min());
  request.AddParam("int64Min", std::numeric_limits<int64_t>::min());
  request.AddParam("zero", 0);
  request.AddParam("text", std::string("a b&c=中"));
  request.AddParam("zero", 7);
  EXPECT_EQ(request.params, (std::vector<std::pair<std::string, std::string>>{{"minusOne", "-1"},
                                                                              {"unsignedMax", "4294967295"},
                                                                              {"int32Min", "-2147483648"},
                                                                              {"int64Min", "-9223372036854775808"},
                                                                              {"zero", "0"},
                                                                              {"text", "a b&c=中"},
                                                                              {"zero", "7"}}));
}

TEST_F(DataComRequestTest, ARequestStartsWithTheSharedDefaults) {
  ParamReqInfo request;
  EXPECT_TRUE(request.url.empty());
  EXPECT_TRUE(request.params.empty());
  EXPECT_FALSE(request.callback);
  EXPECT_TRUE(request.optionFlag);
  EXPECT_EQ(request.firstOption, 4);
  EXPECT_EQ(request.secondOption, 0);
  EXPECT_TRUE(request.body.empty());
}

TEST_F(DataComRequestTest, TakesTheWindowWordsAndACopyOfTheParameterBlock) {
  auto request = MakeRequest();
  EXPECT_EQ(request->hostWord1, 11u);
  EXPECT_EQ(request->hostWord2, 12u);
  EXPECT_EQ(request->window, &window_);
  EXPECT_EQ(request->hostWord3, 13u);
  EXPECT_EQ(request->hostWord4, 14u);
  EXPECT_EQ(request->requestType, 50009);
  EXPECT_EQ(request->message, 0x8001u);
  ASSERT_NE(request->request, nullptr);
  // The typed request holds its own copy, so changing parameters_ afterwards does not reach it.
  EXPECT_NE(request->request.get(), &parameters_);
  parameters_.id = 43;
  EXPECT_EQ(request->request->id, 42);
  EXPECT_EQ(request->request->pageSize, 50u);
  EXPECT_EQ(request->cacheMode, CacheMode::CacheNone);
  EXPECT_TRUE(request->cacheKey.empty());
  EXPECT_TRUE(request->callback);

  // Without a parameter block, the typed request is built with its defaults.
  source_.parameters = nullptr;
  auto defaults = MakeRequest();
  ASSERT_NE(defaults->request, nullptr);
  EXPECT_EQ(defaults->request->id, -5);
  EXPECT_EQ(defaults->request->pageSize, 20u);
}

TEST_F(DataComRequestTest, WithoutAHostRequestThereIsNoTypedRequestAndNoCompletion) {
  // With no host request there is no window to notify, so no callback is made, but the parser is
  // kept.
  auto request = std::make_shared<EchoDataComRequest>(ParseEcho, nullptr, NotifyMode::NotifyPackaged);
  EXPECT_EQ(request->request, nullptr);
  EXPECT_FALSE(request->callback);
  EXPECT_TRUE(request->parser);
  EXPECT_EQ(request->window, nullptr);
  EXPECT_EQ(request->requestType, 0);
}

TEST_F(DataComRequestTest, TheNotifyModeChoosesTheCompletion) {
  struct Case {
    int32_t mode;
    bool has_completion;
    bool packaged;
  } cases[] = {{0, true, true}, {1, true, false}, {2, true, false}, {5, false, false}, {-1, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    auto request = MakeRequest(static_cast<NotifyMode>(c.mode));
    ASSERT_EQ(static_cast<bool>(request->callback), c.has_completion);
    if (!c.has_completion) continue;
    Complete(request, R"({"text": "x"})");
    auto arrival = arrivals_.Take();
    ASSERT_TRUE(arrival);
    EXPECT_FALSE(arrivals_.Take());
    ComPtr<IUnknown> package = env_.env().TakePackage(arrival->lparam);
    EXPECT_EQ(static_cast<bool>(package), c.packaged);
    if (!c.packaged) {
      EXPECT_EQ(arrival->lparam, 0);
    }
  }
}

TEST_F(DataComRequestTest, EveryCompletionNotifiesOnceWhateverTheBody) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string body;
    CacheMode cache;
    std::string text;
    int parses;
  } cases[] = {
      {"a JSON answer", R"({"text": "hello"})", CacheMode::CacheNone, "hello", 1},
      {"a NUL ends the text that is parsed", "{\"text\": \"cut\"}\0{\"more"s, CacheMode::CacheInternal, "cut", 1},
      {"what lies before a NUL is no JSON", "{\"text\": \0\"x\"}"s, CacheMode::CacheInternal, "default", 0},
      {"not JSON", "<html>busy</html>", CacheMode::CacheInternal, "default", 0},
      {"a root that is no object", "[1, 2]", CacheMode::CacheNone, "default", 1},
      {"a parser that throws half-way", R"({"text": "half", "boom": 1})", CacheMode::CacheNone, "half", 1},
      {"an empty body", "", CacheMode::CacheInternal, "default", 0},
      {"a byte-order mark before the JSON", "\xEF\xBB\xBF{\"text\": \"marked\"}", CacheMode::CacheInternal, "marked",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = MakeRequest();
    request->cacheMode = c.cache;
    request->cacheKey = L"Answer.data";
    // Flushing pending writes and removing the internal folder keeps the answer cached by an
    // earlier case from being read back as this one's.
    FlushStoreEntries();
    std::filesystem::remove_all(data_folder_.path() / "internal");
    Complete(request, c.body);
    EchoResponse response = TakeResponse();
    EXPECT_EQ(response.text, c.text);
    EXPECT_EQ(response.parses, c.parses);
    if (c.parses > 0) {
      EXPECT_EQ(response.request, request->request);
    }
    std::string cached;
    bool stored = CDataComFun::GetInternalData(L"Answer.data", cached);
    // An empty body is never stored, even under CacheInternal.
    EXPECT_EQ(stored, c.cache == CacheMode::CacheInternal && !c.body.empty());
    if (stored) {
      EXPECT_EQ(cached, c.body);
    }
  }
}

// An answer kept only once read whole replaces the one kept before only when it parsed and the parser got through.
TEST_F(DataComRequestTest, AnAnswerKeptOnceReadWholeNeverReplacesAGoodOneWithOneThatCannotBeRead) {
  struct Case {
    const char* name;
    std::string body;
    bool replaces;
  } cases[] = {
      {"a JSON answer", R"({"text": "new"})", true},
      {"a root that is no object", "[1, 2]", true},
      {"an answer that breaks off", R"({"text": "cut)", false},
      {"not JSON", "<html>busy</html>", false},
      {"a parser that throws half-way", R"({"text": "half", "boom": 1})", false},
      {"an empty body", "", false},
  };
  const std::string good = R"({"text": "good"})";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The good answer is written first. The new body replaces it only if it parsed and the parser
    // did not throw; a root that is no object still counts as read.
    CDataComFun::SetInternalData(L"Whole.data", good.data(), static_cast<uint32_t>(good.size()));
    auto request = MakeRequest();
    request->cacheMode = CacheMode::CacheInternal;
    request->cacheKey = L"Whole.data";
    request->cacheWhen = CacheWhen::kReadWhole;
    Complete(request, c.body);
    TakeResponse();
    std::string cached;
    ASSERT_TRUE(CDataComFun::GetInternalData(L"Whole.data", cached));
    EXPECT_EQ(cached, c.replaces ? c.body : good);
  }
}

TEST_F(DataComRequestTest, ANullBodyCachesNothingAndParsesNothing) {
  // A null body is treated as no body whatever the length: nothing is parsed or stored.
  for (uint32_t length : {0u, 17u}) {
    auto request = MakeRequest();
    request->cacheMode = CacheMode::CacheInternal;
    request->cacheKey = L"Null.data";
    request->callback(request, nullptr, length);
    EchoResponse response = TakeResponse();
    EXPECT_EQ(response.parses, 0);
    EXPECT_EQ(response.text, "default");
    std::string cached;
    EXPECT_FALSE(CDataComFun::GetInternalData(L"Null.data", cached));
  }
}

TEST_F(DataComRequestTest, TheUserCacheKeepsTheAnswerInTheUsersStore) {
  auto request = MakeRequest();
  request->cacheMode = CacheMode::CacheUser;
  request->cacheKey = L"Mine.data";
  Complete(request, "not json");
  EXPECT_EQ(TakeResponse().parses, 0);
  FlushStoreEntries();
  // The user cache writes under the folder of user 10001 from SignedIn, once FlushStoreEntries has
  // pushed the write out.
  EXPECT_EQ(data_folder_.Read("users/10001/data/Mine.data"), "not json");
}

TEST_F(DataComRequestTest, ParserFailuresOfAnyKindAreSwallowed) {
  auto throws_anything = std::make_shared<EchoDataComRequest>(
      [](std::shared_ptr<EchoRequest>&, EchoResponse& response, const Json::Value&) {
        response.text = "before";
        // A thrown value that is not an exception is caught too, and what the parser wrote before
        // it stays.
        throw 7;
      },
      &source_, NotifyMode::NotifyPackaged);
  Complete(throws_anything, "{}");
  EXPECT_EQ(TakeResponse().text, "before");

  // A null parser leaves the response at its defaults, but the window is still notified.
  auto no_parser = std::make_shared<EchoDataComRequest>(nullptr, &source_, NotifyMode::NotifyPackaged);
  Complete(no_parser, R"({"text": "x"})");
  EXPECT_EQ(TakeResponse().text, "default");
}

// `count` copies of `element` as a JSON array.
std::string ListOf(const std::string& element, size_t count) {
  std::string list = "[";
  // Reserving the full length at once keeps the multi-megabyte bodies from regrowing.
  list.reserve(count * (element.size() + 1) + 2);
  for (size_t i = 0; i < count; ++i) list += (i ? "," : "") + element;
  return list + "]";
}

// A short answer that parses into a tree larger than an answer may take is refused before it is parsed, however its
// text hides its elements; the window gets the defaults and the host hears why.
TEST_F(DataComRequestTest, AnAnswerWhoseTreeWouldPassItsBoundIsRefusedUnparsed) {
  std::vector<CDataMgr::ExchangeFailure> failures;
  data_mgr_->SetExchangeFailureSink([&](const CDataMgr::ExchangeFailure& failure) { failures.push_back(failure); });
  // The body is about 12 MB: one character for each zero plus a comma between them.
  const std::string zeros = ListOf("0", 6'000'000);
  struct Case {
    const char* name;
    std::string body;
  } cases[] = {
      {"six million numbers", zeros},
      {"four million empty objects", ListOf("{}", 4'000'000)},
      {"two million objects of one member", ListOf(R"({"a":0})", 2'000'000)},
      {"numbers under a member", R"({"text": "x", "list": )" + zeros + "}"},
      {"numbers behind comments that hold quotes", "/* \" */ // \"\n" + zeros + " /* \" */"},
      {"numbers after a text that holds brackets and escaped quotes", R"([" ] } \" [ ", )" + zeros.substr(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    failures.clear();
    auto request = MakeRequest();
    const size_t before = BytesAllocatedOnThisThread();
    Complete(request, c.body);
    // Less than 1 MB was allocated on this thread, so the tree was never built.
    EXPECT_LT(BytesAllocatedOnThisThread() - before, size_t{1} << 20);
    EchoResponse response = TakeResponse();
    EXPECT_EQ(response.parses, 0);
    EXPECT_EQ(response.text, "default");
    ASSERT_EQ(failures.size(), 1u);
    // The failure sink gets exactly one failure, with this cause.
    EXPECT_EQ(failures[0].cause, "answer too large for its records");
  }
  data_mgr_->SetExchangeFailureSink(nullptr);
}

// Memory that runs out while the answer is parsed, before any record is made, is said as such.
TEST_F(DataComRequestTest, MemoryThatRunsOutInTheParseIsSaidSo) {
  std::vector<CDataMgr::ExchangeFailure> failures;
  data_mgr_->SetExchangeFailureSink([&](const CDataMgr::ExchangeFailure& failure) { failures.push_back(failure); });
  // The body holds one string of 40 MB.
  const std::string body = R"({"text": ")" + std::string(size_t{40} << 20, 'x') + R"("})";
  auto request = MakeRequest();
  {
    // The reader decodes the text into a block of its length: the one block over 32 MB.
    ScopedLargeBlockRefusal memory_limit(size_t{32} << 20);
    // The refusal covers only this completion; its notification is taken after the limit ends.
    Complete(request, body);
  }
  EchoResponse response = TakeResponse();
  EXPECT_EQ(response.parses, 0);
  EXPECT_EQ(response.text, "default");
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].cause, "out of memory while parsing the answer");
  data_mgr_->SetExchangeFailureSink(nullptr);
}

// One answer's tree is bounded, and so is what all answers read at once take: a charge that would pass the bound
// of all waits until another answer's budget ends, and is refused, for that cause, only when none ends in time.
TEST(AnswerBudgetTest, AnswersReadAtOnceShareOneBoundAndWaitForItsRoom) {
  {
    // One answer alone may not charge more than kMaxAnswerTreeBytes; a single byte over throws
    // AnswerTooLarge.
    AnswerBudget alone(1000);
    EXPECT_THROW(ChargeTree(kMaxAnswerTreeBytes + 1), AnswerTooLarge);
  }
  std::promise<void> charged;
  std::promise<void> release;
  // The first thread holds a full tree's charge until release is set.
  std::thread first([&] {
    AnswerBudget budget(1000);
    ChargeTree(kMaxAnswerTreeBytes);
    charged.set_value();
    release.get_future().wait();
  });
  charged.get_future().wait();
  // What a charge of `tree_bytes` on another thread came to: its refusal's cause, or empty when it was taken.
  auto charge_elsewhere = [](size_t tree_bytes, std::chrono::milliseconds wait) {
    return std::async(std::launch::async, [tree_bytes, wait] {
      // Each budget gets its own wait, after which a charge that finds no room is refused.
      AnswerBudget budget(1000, wait);
      try {
        ChargeTree(tree_bytes);
        return std::string();
      } catch (const AnswerRefused& refused) {
        return std::string(refused.what());
      }
    });
  };
  {
    AnswerBudget second(1000, std::chrono::milliseconds(100));
    // Together with the first thread this fills kMaxAnswerBytesInFlight, so any further charge has
    // no room, whether for records here or for a tree elsewhere.
    ChargeTree(kMaxAnswerBytesInFlight - kMaxAnswerTreeBytes);
    EXPECT_THROW(ChargeRecords(1, 1), NoRoomForAnswer);
    EXPECT_EQ(charge_elsewhere(1, std::chrono::milliseconds(100)).get(),
              "no room for its records: the answers read beside it held their shared bound of 1 GiB");
    // Waits for the first answer's budget, which ends well within the wait.
    std::future<std::string> waiting = charge_elsewhere(kMaxAnswerTreeBytes, std::chrono::seconds(60));
    // After 200 ms the charge still waits. Releasing the first thread ends its budget and gives
    // the waiting charge room.
    EXPECT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    release.set_value();
    first.join();
    EXPECT_EQ(waiting.get(), "");
  }
  // With both budgets ended, a full tree is taken even with no wait.
  EXPECT_EQ(charge_elsewhere(kMaxAnswerTreeBytes, std::chrono::milliseconds(0)).get(), "");
}

TEST_F(DataComRequestTest, TheDirectCompletionSendsThePlainResponsesCode) {
  QVDataComRequest no_parameters;
  source_.parameters = &no_parameters;
  auto plain = std::make_shared<DataComRequest<QVDataComRequest, QVDataComResponse>>(
      [](std::shared_ptr<QVDataComRequest>& request, QVDataComResponse& response, const Json::Value& root) {
        EXPECT_NE(request, nullptr);
        // With NotifyDirect, the plain response's code goes into lparam; a body that is not parsed
        // leaves it 0.
        response.code = root["code"].asInt();
      },
      &source_, NotifyMode::NotifyDirect);
  struct Case {
    const char* body;
    intptr_t lparam;
  } cases[] = {{R"({"code": 7})", 7}, {R"({"code": -3})", -3}, {"not json", 0}, {"", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    plain->callback(plain, c.body, static_cast<uint32_t>(std::strlen(c.body)));
    auto arrival = arrivals_.Take();
    ASSERT_TRUE(arrival);
    EXPECT_EQ(arrival->lparam, c.lparam);
    EXPECT_EQ(arrival->window, &window_);
    EXPECT_FALSE(arrivals_.Take());
  }

  source_.parameters = &parameters_;
  // A typed response is no plain one, so direct notification sends 0 and keeps no package.
  auto typed = MakeRequest(NotifyMode::NotifyDirect);
  Complete(typed, R"({"text": "kept inside"})");
  auto arrival = arrivals_.Take();
  ASSERT_TRUE(arrival);
  EXPECT_EQ(arrival->lparam, 0);
  EXPECT_FALSE(env_.env().TakePackage(1));
}

TEST_F(DataComRequestTest, ACompletionWithoutItsRequestDoesNothing) {
  for (NotifyMode mode : {NotifyMode::NotifyPackaged, NotifyMode::NotifyDirect}) {
    auto request = MakeRequest(mode);
    // A null request makes the completion return without notifying.
    request->callback(nullptr, "{}", 2);
    EXPECT_FALSE(arrivals_.Take());
  }
}

TEST_F(DataComRequestTest, WithoutEnvironmentOrDataManagerNobodyIsNotifiedAndThePackageIsFreed) {
  auto request = MakeRequest();
  {
    // With an environment but no data manager, the package is freed at once and none is kept.
    ScopedGlobalEnv no_data_mgr;
    Complete(request, R"({"text": "x"})");
    EXPECT_EQ(EchoResponse::alive, 0);
    EXPECT_FALSE(no_data_mgr.env().TakePackage(1));
  }
  // With no global environment at all, the completion still frees its response and notifies
  // nobody.
  CGlobalEnv::SetGlobalEnv(nullptr);
  Complete(request, R"({"text": "x"})");
  EXPECT_EQ(EchoResponse::alive, 0);
  EXPECT_FALSE(arrivals_.Take());
}

TEST_F(DataComRequestTest, APackageLivesUntilTheWindowLetsGoOfIt) {
  Complete(MakeRequest(), R"({"text": "kept"})");
  auto arrival = arrivals_.Take();
  ASSERT_TRUE(arrival);
  // The package holds the only live response until the pointer from TakePackage goes.
  EXPECT_EQ(EchoResponse::alive, 1);
  {
    ComPtr<IUnknown> package = env_.env().TakePackage(arrival->lparam);
    EXPECT_EQ(dynamic_cast<CPackager<EchoResponse>*>(package.get())->response.text, "kept");
  }
  EXPECT_EQ(EchoResponse::alive, 0);
}

TEST_F(DataComRequestTest, SendersGoThroughTheDataManagerOrDropTheRequest) {
  using Sender = void (*)(std::shared_ptr<ParamReqInfo>);
  // Each of the four senders must lead to exactly one notification.
  for (Sender send : {&CreateGetInterface, &CreateGetInterfaceSync, &CreatePostInterface, &CreatePostInfoCenter}) {
    // The data manager without network answers every exchange with nothing.
    send(MakeRequest());
    EXPECT_EQ(TakeResponse().parses, 0);
  }
  CGlobalEnv::SetGlobalEnv(nullptr);
  for (Sender send : {&CreateGetInterface, &CreateGetInterfaceSync, &CreatePostInterface, &CreatePostInfoCenter}) {
    auto request = MakeRequest();
    send(request);
    // Without an environment, the sender drops the request and keeps no reference to it.
    EXPECT_EQ(request.use_count(), 1);
  }
  EXPECT_FALSE(arrivals_.Take());
}

TEST(AnswerCopiesTest, ALongAnswerIsNeitherCopiedOnItsWayToTheWindowNorKept) {
  TempFolder data_folder;
  ScopedHostSession session(HostProfile(), data_folder.path());
  std::string next_body;
  // The transport is given next_body's address, which each case fills before sending.
  ComPtr<CDataMgr> data_mgr(new CDataMgr(std::make_unique<HandOverTransport>(&next_body)));
  ScopedGlobalEnv env(data_mgr.get());
  DataArrivalQueue arrivals;
  data_mgr->SetDataArrivalSink(arrivals.Sink());
  // 8 MB of spaces makes any copy of the body stand out against the 1 MB allowance below.
  const std::string filler(8 << 20, ' ');
  struct Case {
    const char* name;
    std::string body;
    CacheMode cache;
  } cases[] = {
      {"kept in the store", R"({"text": "x")" + filler + "}", CacheMode::CacheInternal},
      {"with a long comment", R"({"text": "x"} /*)" + filler + "*/", CacheMode::CacheNone},
  };
  QvRequest source;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = std::make_shared<EchoDataComRequest>(ParseEcho, &source, NotifyMode::NotifyPackaged);
    request->cacheMode = c.cache;
    request->cacheKey = L"Long.data";
    next_body = c.body;
    const size_t before = BytesAllocatedOnThisThread();
    CreateGetInterface(std::move(request));
    // Across sending, caching and parsing, less than 1 MB was allocated on this thread, so no copy
    // of the 8 MB body was made here.
    EXPECT_LT(BytesAllocatedOnThisThread() - before, 1u << 20);
    auto arrival = arrivals.Take();
    ASSERT_TRUE(arrival);
    ComPtr<IUnknown> package = env.env().TakePackage(arrival->lparam);
    auto* packager = dynamic_cast<CPackager<EchoResponse>*>(package.get());
    ASSERT_NE(packager, nullptr);
    EXPECT_EQ(packager->response.text, "x");
  }
  FlushStoreEntries();
  // The stored answer is the whole body, filler included.
  EXPECT_EQ(data_folder.Read("internal/Long.data"), cases[0].body);
  data_mgr->SetDataArrivalSink(nullptr);
}

}  // namespace
}  // namespace zel
