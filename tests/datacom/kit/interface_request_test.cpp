// The shared handler steps against a real feature server: declines before and after the address lookup, option
// words, bodies, the cache and the interface chosen from the typed request. The handlers are the test's own,
// registered under numbers no manager uses.
#include "datacom/kit/interface_request.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "host/datamgr/store_writer.h"
#include "tests/support/feature_server.h"

namespace zel {
namespace {

// Type numbers the handlers below are dispatched under; each one drives the shared steps through a
// different optional argument of SendInterfaceRequest.
constexpr int32_t kNeedsUser = 60001;
constexpr int32_t kDeclinesEmptyCode = 60002;
constexpr int32_t kSetsOptions = 60003;
constexpr int32_t kPostsBody = 60004;
constexpr int32_t kCaches = 60005;
constexpr int32_t kChoosesInterface = 60006;

// The typed request the handlers read: kind picks the interface in ChooseByKind, and code becomes
// the symbol query or a member of the body.
struct TestAsk {
  int32_t kind = 0;
  std::string code;
};

struct TestAnswer {
  std::shared_ptr<TestAsk> request;
  std::shared_ptr<std::string> data;
};

// The parse step handed to every handler; it keeps the request and prints the parsed root, so a
// test can find a member such as "ok" in the text.
void ParseText(std::shared_ptr<TestAsk>& request, TestAnswer& response, const Json::Value& root) {
  response.request = request;
  response.data = std::make_shared<std::string>(root.toStyledString());
}

// Kind 201 picks "etfhome" and any other kind picks "home", both in "testmod"; the test sends one
// of each and expects one call on each interface.
InterfaceCall ChooseByKind(const TestAsk& asked) { return {"testmod", asked.kind == 201 ? "etfhome" : "home"}; }

// Runs in every SetUp once the server is up; each handler passes its source with ParseText and
// varies only the interface call and the last argument.
void RegisterTestHandlers() {
  QVBusinessManager& dispatcher = QVBusinessManager::GetInstance();
  dispatcher.RegisterHandler(kNeedsUser, [](QvRequest* source) {
    // With needsUser set, the handler declines while nobody is signed in and goes once SignIn has
    // run.
    SendInterfaceRequest(source, &ParseText, {.module = "testmod", .name = "home", .needsUser = true});
  });
  dispatcher.RegisterHandler(kDeclinesEmptyCode, [](QvRequest* source) {
    SendInterfaceRequest(source, &ParseText, {"testmod", "home"}, [](TestAsk& asked) -> std::optional<QueryParams> {
      // Returning nullopt declines the request after the address lookup; a code such as "600000"
      // becomes the query symbol=600000.
      if (asked.code.empty()) return std::nullopt;
      return QueryParams{{"symbol", asked.code}};
    });
  });
  dispatcher.RegisterHandler(kSetsOptions, [](QvRequest* source) {
    SendInterfaceRequest(source, &ParseText, {"testmod", "home"},
                         [](TestAsk&, RequestSetup<TestAsk, TestAnswer>& setup) {
                           // The test expects these words with optionFlag set; a handler that sets
                           // none sends 4 and 0.
                           setup.SetFirstOption(6);
                           setup.SetSecondOption(2);
                         });
  });
  dispatcher.RegisterHandler(kPostsBody, [](QvRequest* source) {
    // A POST sends the setup body as compact JSON with a Content-Type of application/json.
    SendInterfaceRequest(source, &ParseText, {"testmod", "home", SendMethod::kPost},
                         [](TestAsk& asked, RequestSetup<TestAsk, TestAnswer>& setup) {
                           Json::Value body;
                           body["code"] = asked.code;
                           body["tradingDay"] = 1700000000;
                           setup.SetBody(body);
                         });
  });
  dispatcher.RegisterHandler(kCaches, [](QvRequest* source) {
    SendInterfaceRequest(source, &ParseText, {"testmod", "home"},
                         [](TestAsk&, RequestSetup<TestAsk, TestAnswer>& setup) {
                           // The test expects the raw answer text, even when it is no JSON, under
                           // internal/Test.data in the profile's data folder.
                           setup.SetCache(CacheMode::CacheInternal, L"Test.data");
                         });
  });
  dispatcher.RegisterHandler(kChoosesInterface, [](QvRequest* source) {
    // Passing a function in place of a fixed interface call lets the typed request pick the
    // interface; the empty QueryParams sends no query.
    SendInterfaceRequest(source, &ParseText, &ChooseByKind, [](TestAsk&) { return QueryParams{}; });
  });
}

class InterfaceRequestTest : public FeatureServerTest {
 protected:
  InterfaceRequestTest() : FeatureServerTest({{"testmod", {"home", "etfhome"}}}) {}

  void SetUp() override {
    FeatureServerTest::SetUp();
    RegisterTestHandlers();
  }

  // The server answers interface name with {"ok": 1}; pass "etfhome" when the request will pick
  // that interface.
  TestAnswer AskHome(int32_t type, const TestAsk* asked, const std::string& name = "home") {
    return Ask<TestAnswer>(type, asked, "testmod", name, R"({"ok": 1})");
  }
};

TEST_F(InterfaceRequestTest, HandlersDeclineWithoutSendingOrNotifying) {
  struct Case {
    const char* name;
    int32_t type;
    const TestAsk* asked;
  } cases[] = {
      {"nobody signed in", kNeedsUser, nullptr},
      {"an empty code, after the address lookup", kDeclinesEmptyCode, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case must neither reach the server nor notify the caller.
    ExpectDeclined(c.type, c.asked);
  }
  EXPECT_TRUE(server().Received("testmod", "home").empty());
}

TEST_F(InterfaceRequestTest, HandlersThatMayGoAreSent) {
  const TestAsk with_code{0, "600000"};
  AskHome(kDeclinesEmptyCode, &with_code);
  // The handler that needs a user may go only after signing in.
  SignIn();
  TestAnswer answer = AskHome(kNeedsUser, nullptr);
  ASSERT_TRUE(answer.data);
  EXPECT_NE(answer.data->find("\"ok\""), std::string::npos);
  auto received = server().Received("testmod", "home");
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].query, (Params{{"symbol", "600000"}}));
}

TEST_F(InterfaceRequestTest, OptionWordsReachTheDataManager) {
  struct Case {
    const char* name;
    int32_t type;
    int32_t first;
    int32_t second;
  } cases[] = {
      {"defaults", kChoosesInterface, 4, 0},
      {"set", kSetsOptions, 6, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Sent() lists what reached the data manager, newest last, so back() is this case's request.
    AskHome(c.type, nullptr);
    ASSERT_FALSE(Sent().empty());
    EXPECT_TRUE(Sent().back().optionFlag);
    EXPECT_EQ(Sent().back().firstOption, c.first);
    EXPECT_EQ(Sent().back().secondOption, c.second);
  }
}

TEST_F(InterfaceRequestTest, APostSendsItsBodyAsJson) {
  // The code holds multibyte bytes and a quote, so the body must escape the quote and keep the
  // other bytes as they are.
  const TestAsk asked{0, "\xE4\xB8\xAD\"1"};
  AskHome(kPostsBody, &asked);
  auto received = server().Received("testmod", "home");
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].method, "POST");
  EXPECT_EQ(received[0].body, "{\"code\":\"\xE4\xB8\xAD\\\"1\",\"tradingDay\":1700000000}");
  auto type = received[0].headers.find("Content-Type");
  ASSERT_NE(type, received[0].headers.end());
  EXPECT_EQ(type->second, "application/json");
}

TEST_F(InterfaceRequestTest, TheCacheKeepsTheRawAnswer) {
  TempFolder data_folder;
  UseProfile(MarketProfile(), data_folder.Path());
  server().SetAnswer("testmod", "home", "not json");
  // Taking the one packaged response finishes the request, and flushing the store then writes the
  // cache file before it is read.
  Dispatch(kCaches, nullptr);
  TakeOnePackagedResponse<TestAnswer>(arrivals(), env(), window(), kCaches);
  FlushStoreEntries();
  EXPECT_EQ(data_folder.Read("internal/Test.data"), "not json");
}

TEST_F(InterfaceRequestTest, TheTypedRequestChoosesTheInterface) {
  const TestAsk etf{201, ""};
  const TestAsk stock{200, ""};
  AskHome(kChoosesInterface, &etf, "etfhome");
  AskHome(kChoosesInterface, &stock);
  EXPECT_EQ(server().Received("testmod", "etfhome").size(), 1u);
  EXPECT_EQ(server().Received("testmod", "home").size(), 1u);
}

}  // namespace
}  // namespace zel
