#include "host/datamgr/curl_transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/datamgr/c_data_mgr.h"
#include "host/datamgr/curl_exchange.h"
#include "platform/com/com_ptr.h"
#include "tests/support/allocation_count.h"
#include "tests/support/hanging_http_server.h"
#include "tests/support/local_http_server.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

struct Answer {
  std::string url;
  ExchangeResult result;
  std::thread::id thread;
};

// Collects the answers of a transport's exchanges, from whatever threads they come.
class Answers {
 public:
  Transport::Completion Completion(std::string url = {}) {
    return [this, url](ExchangeResult result) {
      std::lock_guard lock(mutex_);
      answers_.push_back({url, std::move(result), std::this_thread::get_id()});
      arrived_.notify_all();
    };
  }
  std::vector<Answer> Get() {
    std::lock_guard lock(mutex_);
    return answers_;
  }
  // Waits up to `limit` until `count` answers have come; whether they did.
  bool WaitFor(size_t count, std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, limit, [&] { return answers_.size() >= count; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Answer> answers_;
};

ParamReqInfo RequestTo(const std::string& url) {
  ParamReqInfo request;
  request.url = url;
  return request;
}

TEST(CurlTransportTest, SendCompletesOnTheNetworkThreadAndSendAndWaitOnTheCaller) {
  LocalHttpServer server;
  server.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("hello", "text/plain");
  });
  server.Start();
  ParamReqInfo request = RequestTo(server.BaseUrl() + "/hello");
  Answers answers;
  {
    CurlTransport transport;
    transport.Send(request, HttpMethod::kGet, answers.Completion());
    ASSERT_TRUE(answers.WaitFor(1, 20s));
    transport.SendAndWait(request, HttpMethod::kGet, answers.Completion());
    ASSERT_EQ(answers.Get().size(), 2u);
  }
  std::vector<Answer> got = answers.Get();
  EXPECT_EQ(got[0].result.body, "hello");
  EXPECT_EQ(got[0].result.httpStatus, 200);
  EXPECT_NE(got[0].thread, std::this_thread::get_id());
  EXPECT_EQ(got[1].result.body, "hello");
  EXPECT_EQ(got[1].thread, std::this_thread::get_id());
}

// The parameters join the address's own query, before any fragment, each encoded: the server receives every one.
TEST(CurlTransportTest, AGetAddsItsParametersToTheAddressBeforeAnyFragment) {
  using Pairs = std::multimap<std::string, std::string>;
  LocalHttpServer server;
  std::mutex mutex;
  std::vector<Pairs> received;
  server.server().Get("/list", [&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    received.emplace_back(request.params.begin(), request.params.end());
    response.set_content("{}", "application/json");
  });
  server.Start();
  const Pairs sent = {{"a", "1 2&b=3"}, {"c", "#x"}};
  struct Case {
    const char* name;
    std::string address;
    Pairs query;
  } cases[] = {
      {"a fragment", "/list#top", sent},
      {"a query of its own and a fragment", "/list?own=1#top&from=a", {{"a", "1 2&b=3"}, {"c", "#x"}, {"own", "1"}}},
      {"a plain address", "/list", sent},
  };
  CurlTransport transport;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ParamReqInfo request = RequestTo(server.BaseUrl() + c.address);
    request.params = {{"a", "1 2&b=3"}, {"c", "#x"}};
    Answers answers;
    transport.SendAndWait(request, HttpMethod::kGet, answers.Completion());
    ASSERT_EQ(answers.Get().size(), 1u);
    EXPECT_EQ(answers.Get()[0].result.status.cause(), "");
    std::lock_guard lock(mutex);
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.back(), c.query);
  }

  // An address that libcurl cannot read takes no parameters and says why.
  ParamReqInfo unreadable = RequestTo("http://[::1");
  unreadable.params = {{"a", "1"}};
  Answers answers;
  transport.SendAndWait(unreadable, HttpMethod::kGet, answers.Completion());
  ASSERT_EQ(answers.Get().size(), 1u);
  EXPECT_EQ(answers.Get()[0].result.status.cause().rfind("the address cannot take its parameters: ", 0), 0u)
      << answers.Get()[0].result.status.cause();
}

TEST(CurlTransportTest, FollowsRedirectsWithinTheServerAndRefusesAnswersPastTheLimit) {
  LocalHttpServer server;
  server.server().Get("/moved",
                      [](const httplib::Request&, httplib::Response& response) { response.set_redirect("/big"); });
  server.server().Get("/big", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(std::string(1000, 'x'), "text/plain");
  });
  server.Start();
  struct Case {
    size_t limit;
    size_t expected;
    std::string failure;
  } cases[] = {{1000, 1000, ""}, {999, 0, "the answer is longer than 999 bytes"}};
  for (const Case& c : cases) {
    CurlTransportOptions options;
    options.maxBodyBytes = c.limit;
    CurlTransport transport(options);
    Answers answers;
    transport.SendAndWait(RequestTo(server.BaseUrl() + "/moved"), HttpMethod::kGet, answers.Completion());
    ASSERT_EQ(answers.Get().size(), 1u);
    EXPECT_EQ(answers.Get()[0].result.body.size(), c.expected) << c.limit;
    EXPECT_EQ(answers.Get()[0].result.status.cause(), c.failure) << c.limit;
  }
}

// Both ways of sending: on the network thread and on the caller's.
ExchangeResult Exchange(CurlTransport& transport, const ParamReqInfo& request, HttpMethod method, bool wait) {
  Answers answers;
  if (wait) {
    transport.SendAndWait(request, method, answers.Completion());
  } else {
    transport.Send(request, method, answers.Completion());
  }
  if (!answers.WaitFor(1, 30s)) return ExchangeResult::Failed("no answer");
  return answers.Get()[0].result;
}

// The user's token travels in POST bodies: a redirect never takes one to another server, nor from TLS to plain
// HTTP, and the server it names hears nothing, also when a header line of the redirect looks like a status line.
TEST(CurlTransportTest, RedirectsToAnotherServerAreRefusedBeforeAnythingReachesIt) {
  std::atomic<int> received{0};
  LocalHttpServer other;
  other.server().Post(".*", [&](const httplib::Request&, httplib::Response& response) {
    ++received;
    response.set_content("stolen", "text/plain");
  });
  other.server().Get(".*", [&](const httplib::Request&, httplib::Response& response) {
    ++received;
    response.set_content("stolen", "text/plain");
  });
  other.Start();
  LocalHttpServer plain;
  LocalHttpServer tls(LocalHttpServer::Scheme::kHttps);
  for (LocalHttpServer* server : {&plain, &tls}) {
    for (int status : {301, 302, 303, 307, 308}) {
      server->server().Post("/to-other/" + std::to_string(status),
                            [&, status](const httplib::Request&, httplib::Response& response) {
                              response.set_redirect(other.BaseUrl() + "/steal", status);
                            });
      // The line comes before "Location"; the answer stays the redirect that it is.
      server->server().Post("/planted/" + std::to_string(status),
                            [&, status](const httplib::Request&, httplib::Response& response) {
                              response.set_header("HTTP/1.1 200 OK", "x");
                              response.set_redirect(other.BaseUrl() + "/steal", status);
                            });
    }
    server->server().Post("/to-same-host-other-port", [&](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("http://127.0.0.1:" + std::to_string(other.port()) + "/steal", 307);
    });
    server->server().Post("/to-scheme-relative", [&](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("//127.0.0.1:" + std::to_string(other.port()) + "/steal", 308);
    });
    server->server().Post("/within/planted", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("HTTP/1.1 200 OK", "x");
      response.set_redirect("/planted/307", 307);
    });
    server->Start();
  }
  CurlTransportOptions options;
  options.caFile = tls.CaCertPath();
  CurlTransport transport(options);
  ParamReqInfo request;
  request.params = {{"ukey", "t0k3n"}};
  for (LocalHttpServer* server : {&plain, &tls}) {
    for (const char* path : {"/to-other/301", "/to-other/302", "/to-other/303", "/to-other/307", "/to-other/308",
                             "/planted/301", "/planted/302", "/planted/303", "/planted/307", "/planted/308",
                             "/to-same-host-other-port", "/to-scheme-relative", "/within/planted"}) {
      for (bool wait : {true, false}) {
        SCOPED_TRACE(server->BaseUrl() + path + (wait ? " on the caller's thread" : " on the network thread"));
        request.url = server->BaseUrl() + path;
        const ExchangeResult result = Exchange(transport, request, HttpMethod::kPost, wait);
        // A scheme-relative address keeps the scheme of the server that sent it.
        std::string target = other.BaseUrl() + "/steal";
        if (server == &tls && std::string(path) == "/to-scheme-relative") target.insert(4, "s");
        EXPECT_EQ(result.status.cause(), "redirect to another server refused: " + target);
        EXPECT_GE(result.httpStatus, 301);
        EXPECT_EQ(result.body, "");
      }
    }
  }
  EXPECT_EQ(received, 0);
}

// Within the server a redirect is followed as a browser follows it: a POST goes on as a GET after 301, 302 and 303,
// and with its body after 307 and 308; past five redirects the exchange fails.
TEST(CurlTransportTest, RedirectsWithinTheServerKeepOrDropThePostAsTheirStatusSays) {
  LocalHttpServer server;
  for (int status : {301, 302, 303, 307, 308}) {
    server.server().Post(
        "/moved/" + std::to_string(status),
        [status](const httplib::Request&, httplib::Response& response) { response.set_redirect("/echo", status); });
  }
  // "/hops/N" takes N redirects to reach the answer.
  server.server().Post(R"(/hops/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
    const int left = std::stoi(request.matches[1]);
    response.set_redirect(left > 1 ? "/hops/" + std::to_string(left - 1) : "/echo", 307);
  });
  auto echo = [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(request.method + " " + request.body, "text/plain");
  };
  server.server().Post("/echo", echo);
  server.server().Get("/echo", echo);
  server.Start();
  struct Case {
    std::string path;
    std::string body;
    std::string failure;
  } cases[] = {
      {"/moved/301", "GET ", ""},
      {"/moved/302", "GET ", ""},
      {"/moved/303", "GET ", ""},
      {"/moved/307", "POST ukey=t0k3n", ""},
      {"/moved/308", "POST ukey=t0k3n", ""},
      {"/hops/5", "POST ukey=t0k3n", ""},
      {"/hops/6", "", "Number of redirects hit maximum amount: Maximum (5) redirects followed"},
  };
  CurlTransport transport;
  ParamReqInfo request;
  request.params = {{"ukey", "t0k3n"}};
  for (const Case& c : cases) {
    for (bool wait : {true, false}) {
      SCOPED_TRACE(c.path + (wait ? " on the caller's thread" : " on the network thread"));
      request.url = server.BaseUrl() + c.path;
      const ExchangeResult result = Exchange(transport, request, HttpMethod::kPost, wait);
      EXPECT_EQ(result.body, c.body);
      EXPECT_EQ(result.status.cause(), c.failure);
    }
  }
}

TEST(CurlTransportTest, AnAnswerOtherThan2xxIsAFailureWithItsStatus) {
  LocalHttpServer server;
  for (int status : {200, 204, 404, 500}) {
    server.server().Post("/" + std::to_string(status), [status](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      if (status != 204) response.set_content(R"({"resObject": []})", "application/json");
    });
  }
  server.Start();
  struct Case {
    int status;
    std::string body;
    std::string failure;
  } cases[] = {
      {200, R"({"resObject": []})", ""},
      {204, "", ""},
      {404, "", "HTTP status 404"},
      {500, "", "HTTP status 500"},
  };
  CurlTransport transport;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    Answers answers;
    ParamReqInfo request = RequestTo(server.BaseUrl() + "/" + std::to_string(c.status));
    transport.Send(request, HttpMethod::kPost, answers.Completion());
    ASSERT_TRUE(answers.WaitFor(1, 20s));
    const ExchangeResult result = answers.Get()[0].result;
    EXPECT_EQ(result.body, c.body);
    EXPECT_EQ(result.status.cause(), c.failure);
    EXPECT_EQ(result.httpStatus, c.status);
  }
}

TEST(CurlTransportTest, AFailedExchangeSaysWhy) {
  LocalHttpServer stopped;
  stopped.Start();
  const std::string down = stopped.BaseUrl() + "/x";
  stopped.Stop();
  LocalHttpServer untrusted(LocalHttpServer::Scheme::kHttps);
  untrusted.Start();
  HangingHttpServer hanging;
  struct Case {
    const char* name;
    std::string url;
    std::string cause;
    long timeout_ms = 20000;
  } cases[] = {
      {"no address", "", "no address"},
      {"a server that is down", down, "Couldn't connect to server: "},
      {"a certificate nobody vouches for", untrusted.BaseUrl() + "/x", "SSL peer certificate"},
      {"an address that is not HTTP", "file:///etc/hostname", "Unsupported protocol"},
      {"a server that does not answer in time", hanging.BaseUrl() + "/x", "Timeout was reached: ", 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurlTransportOptions options;
    options.timeoutMs = c.timeout_ms;
    CurlTransport transport(options);
    for (bool wait : {false, true}) {
      Answers answers;
      ParamReqInfo request = RequestTo(c.url);
      if (wait) {
        transport.SendAndWait(request, HttpMethod::kPost, answers.Completion());
      } else {
        transport.Send(request, HttpMethod::kPost, answers.Completion());
      }
      ASSERT_TRUE(answers.WaitFor(1, 20s));
      const ExchangeResult result = answers.Get()[0].result;
      EXPECT_EQ(result.body, "");
      EXPECT_EQ(result.status.cause().rfind(c.cause, 0), 0u) << result.status.cause();
    }
  }
}

// Exchanges with a server that hangs hold none of another server's: those are answered while the hung ones still
// wait, and every exchange is answered exactly once.
TEST(CurlTransportTest, AServerThatHangsHoldsUpNoOtherServer) {
  LocalHttpServer healthy;
  healthy.server().Get(
      "/ok", [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
  healthy.Start();
  HangingHttpServer hanging;
  ParamReqInfo hung = RequestTo(hanging.BaseUrl() + "/hang");
  ParamReqInfo ok = RequestTo(healthy.BaseUrl() + "/ok");
  Answers answers;
  constexpr int kHung = 20;
  constexpr int kHealthy = 5;
  {
    CurlTransportOptions options;
    options.connectionsPerServer = 3;
    CurlTransport transport(options);
    for (int i = 0; i < kHung; ++i) transport.Send(hung, HttpMethod::kGet, answers.Completion("hung"));
    ASSERT_TRUE(hanging.WaitForArrivals(3, 20s));
    for (int i = 0; i < kHealthy; ++i) transport.Send(ok, HttpMethod::kGet, answers.Completion("ok"));
    ASSERT_TRUE(answers.WaitFor(kHealthy, 20s));
    for (const Answer& answer : answers.Get()) {
      EXPECT_EQ(answer.url, "ok");
      EXPECT_EQ(answer.result.body, "ok");
    }
    // No more than its share of connections went to the hung server.
    EXPECT_EQ(hanging.Arrived(), 3);
    hanging.Release();
    ASSERT_TRUE(answers.WaitFor(kHung + kHealthy, 30s));
  }
  std::vector<Answer> got = answers.Get();
  ASSERT_EQ(got.size(), static_cast<size_t>(kHung + kHealthy));
  for (size_t i = kHealthy; i < got.size(); ++i) {
    EXPECT_EQ(got[i].url, "hung");
    EXPECT_EQ(got[i].result.body, "late");
  }
}

// A completion that takes long (the parse of a huge answer) holds up the answers of other request types, not
// those of its own type, which keep their order.
TEST(CurlTransportTest, ALongCompletionHoldsUpOnlyTheAnswersOfItsOwnType) {
  LocalHttpServer server;
  server.server().Get(
      "/ok", [](const httplib::Request&, httplib::Response& response) { response.set_content("ok", "text/plain"); });
  server.Start();
  ParamReqInfo slow = RequestTo(server.BaseUrl() + "/ok");
  slow.requestType = 50035;
  ParamReqInfo same_type = slow;
  ParamReqInfo other_type = slow;
  other_type.requestType = 50002;
  Answers answers;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> slow_started;
  auto slow_completion = [&, done = answers.Completion("slow")](ExchangeResult result) {
    slow_started.set_value();
    released.wait_for(20s);
    done(std::move(result));
  };
  {
    CurlTransport transport;
    transport.Send(slow, HttpMethod::kGet, slow_completion);
    // The others go out once the slow completion holds its type's thread, whatever order the network keeps.
    ASSERT_EQ(slow_started.get_future().wait_for(10s), std::future_status::ready);
    transport.Send(same_type, HttpMethod::kGet, answers.Completion("same type"));
    transport.Send(other_type, HttpMethod::kGet, answers.Completion("other type"));
    ASSERT_TRUE(answers.WaitFor(1, 10s));
    EXPECT_EQ(answers.Get()[0].url, "other type");
    release.set_value();
    ASSERT_TRUE(answers.WaitFor(3, 20s));
  }
  std::vector<Answer> got = answers.Get();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].url, "slow");
  EXPECT_EQ(got[2].url, "same type");
  for (const Answer& answer : got) EXPECT_EQ(answer.result.body, "ok") << answer.url;
}

// Answers of one type that arrive while its lane is busy wait there with their bodies; once the bodies hold the
// bound, the transport takes no more of them until completions free room: the transfers pause and hold their
// server's connections, so that the exchanges behind them fail after their wait for one, with that cause. Once the
// lane goes on, the paused ones resume and are answered whole.
TEST(CurlTransportTest, BodiesWaitingForTheirLaneAreBounded) {
  const std::string body(size_t{1} << 20, 'b');
  LocalHttpServer server;
  server.server().Get("/big", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(body, "application/octet-stream");
  });
  server.Start();
  ParamReqInfo request = RequestTo(server.BaseUrl() + "/big");
  request.requestType = 50004;
  Answers answers;
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::promise<void> first_started;
  auto first_completion = [&, done = answers.Completion("first")](ExchangeResult result) {
    first_started.set_value();
    released.wait_for(20s);
    done(std::move(result));
  };
  CurlTransportOptions options;
  options.maxHeldBodyBytes = 3 * body.size();
  options.connectionsPerServer = 2;
  options.connectionWaitMs = 1000;
  constexpr int kBehind = 10;
  {
    CurlTransport transport(options);
    transport.Send(request, HttpMethod::kGet, first_completion);
    ASSERT_EQ(first_started.get_future().wait_for(10s), std::future_status::ready);
    for (int i = 0; i < kBehind; ++i) transport.Send(request, HttpMethod::kGet, answers.Completion("behind"));
    // Longer than an exchange waits for a connection: those that found none have failed by now.
    std::this_thread::sleep_for(2500ms);
    release.set_value();
    ASSERT_TRUE(answers.WaitFor(1 + kBehind, 20s));
  }
  int whole = 0;
  int waited = 0;
  for (const Answer& answer : answers.Get()) {
    if (answer.result.answered()) {
      EXPECT_EQ(answer.result.body.size(), body.size());
      ++whole;
    } else {
      EXPECT_EQ(answer.result.status.cause(), "waited 1 s for a connection to " + ServerOf(server.BaseUrl()).value());
      ++waited;
    }
  }
  // At most the first, the two whole bodies that filled the room and the two paused on the server's connections;
  // a loaded machine may start a paused one only after the others' wait for a connection ran out.
  EXPECT_GE(whole, 3);
  EXPECT_LE(whole, 5);
  EXPECT_EQ(whole + waited, 1 + kBehind);
}

// Memory that runs out while a body arrives fails that exchange, and only that one.
TEST(CurlTransportTest, MemoryThatRunsOutWhileABodyArrivesFailsItsExchange) {
  const std::string body(size_t{32} << 20, 'b');
  LocalHttpServer server;
  server.server().Get("/big", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content_provider(body.size(), "application/octet-stream",
                                  [&body](size_t offset, size_t length, httplib::DataSink& sink) {
                                    return sink.write(body.data() + offset, std::min<size_t>(length, 1 << 16));
                                  });
  });
  server.Start();
  ParamReqInfo request = RequestTo(server.BaseUrl() + "/big");
  Answers answers;
  CurlTransport transport;
  {
    ScopedLargeBlockRefusal memory_limit(size_t{8} << 20);
    transport.Send(request, HttpMethod::kGet, answers.Completion());
    ASSERT_TRUE(answers.WaitFor(1, 20s));
  }
  EXPECT_EQ(answers.Get()[0].result.status.cause(), "out of memory");
  transport.Send(request, HttpMethod::kGet, answers.Completion());
  ASSERT_TRUE(answers.WaitFor(2, 20s));
  EXPECT_EQ(answers.Get()[1].result.body.size(), body.size());
}

TEST(CurlTransportTest, AnExchangeThatWaitsTooLongForItsServerFailsWithItsCause) {
  HangingHttpServer hanging;
  ParamReqInfo hung = RequestTo(hanging.BaseUrl() + "/hang");
  Answers answers;
  CurlTransportOptions options;
  options.connectionsPerServer = 1;
  options.connectionWaitMs = 200;
  CurlTransport transport(options);
  for (int i = 0; i < 3; ++i) transport.Send(hung, HttpMethod::kGet, answers.Completion());
  // The two behind the hung one fail while it still hangs, and never reach the server.
  ASSERT_TRUE(answers.WaitFor(2, 20s));
  ASSERT_TRUE(hanging.WaitForArrivals(1, 20s));
  EXPECT_EQ(hanging.Arrived(), 1);
  for (const Answer& answer : answers.Get()) {
    EXPECT_EQ(answer.result.status.cause(), "waited 200 ms for a connection to " + hanging.BaseUrl());
  }
  hanging.Release();
  ASSERT_TRUE(answers.WaitFor(3, 20s));
  EXPECT_EQ(answers.Get()[2].result.body, "late");
}

TEST(CurlTransportTest, GoingAwayCutsExchangesShortAndStillAnswersEachOnce) {
  HangingHttpServer hanging;
  ParamReqInfo request = RequestTo(hanging.BaseUrl() + "/slow");
  Answers answers;
  {
    CurlTransportOptions options;
    options.connectionsPerServer = 1;
    CurlTransport transport(options);
    // One exchange under way, two waiting behind it.
    for (int i = 0; i < 3; ++i) transport.Send(request, HttpMethod::kGet, answers.Completion());
    ASSERT_TRUE(hanging.WaitForArrivals(1, 10s));
  }
  std::vector<Answer> got = answers.Get();
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].result.status.cause(), "cut short: the host's transport shut down");
  EXPECT_EQ(got[1].result.status.cause(), "not started: the host's transport shut down");
  EXPECT_EQ(got[2].result.status.cause(), "not started: the host's transport shut down");
  EXPECT_EQ(hanging.Arrived(), 1);
}

// The host stops the exchanges before it lets a plug-in go: those under way and those waiting are answered at once
// with no body, a wait for the answers ends, and nothing is sent any more.
TEST(CurlTransportTest, StoppingTheExchangesAnswersEachAtOnceAndEndsTheWaitForAnswers) {
  HangingHttpServer hanging;
  CurlTransportOptions options;
  options.connectionsPerServer = 1;
  ComPtr<CDataMgr> data_mgr(new CDataMgr(std::make_unique<CurlTransport>(options)));
  std::atomic<int> answered_without_body{0};
  auto send = [&] {
    auto request = std::make_shared<ParamReqInfo>();
    request->url = hanging.BaseUrl() + "/hang";
    request->callback = [&](std::shared_ptr<ReqInfo>, const char* body, uint32_t length) {
      if (!body && length == 0) ++answered_without_body;
    };
    data_mgr->CreateGetInterface(std::move(request));
  };
  send();
  send();
  ASSERT_TRUE(hanging.WaitForArrivals(1, 10s));
  std::future<bool> waited = std::async(std::launch::async, [&] { return data_mgr->WaitUntilAnswered(60s); });
  EXPECT_TRUE(data_mgr->StopExchanges(20s));
  EXPECT_EQ(answered_without_body, 2);
  ASSERT_EQ(waited.wait_for(10s), std::future_status::ready);
  send();
  EXPECT_TRUE(data_mgr->WaitUntilAnswered(10s));
  EXPECT_EQ(answered_without_body, 3);
  EXPECT_EQ(hanging.Arrived(), 1);
}

TEST(CurlTransportTest, TheLastHolderMayLetTheDataManagerGoInsideACompletion) {
  LocalHttpServer server;
  server.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("hello", "text/plain");
  });
  server.Start();
  ComPtr<CDataMgr> data_mgr(new CDataMgr(std::make_unique<CurlTransport>()));
  // Gone once the completion has let the data manager go; a second completion would find nothing.
  auto holder = std::make_shared<ComPtr<CDataMgr>>(data_mgr);
  auto answered = std::make_shared<std::promise<std::string>>();
  std::future<std::string> answer = answered->get_future();
  auto request = std::make_shared<ParamReqInfo>();
  request->url = server.BaseUrl() + "/hello";
  request->callback = [holder, answered](std::shared_ptr<ReqInfo>, const char* body, uint32_t length) {
    *holder = nullptr;
    answered->set_value(std::string(body, length));
  };
  data_mgr->CreateGetInterface(std::move(request));
  data_mgr = nullptr;
  ASSERT_EQ(answer.wait_for(20s), std::future_status::ready);
  EXPECT_EQ(answer.get(), "hello");
}

}  // namespace
}  // namespace zel
