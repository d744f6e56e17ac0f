#include "host/datamgr/curl_transport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/datamgr/c_data_mgr.h"
#include "platform/com/com_ptr.h"
#include "tests/support/local_http_server.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

struct Answer {
  std::string body;
  std::thread::id thread;
};

// Collects the answers of a transport's exchanges, from whatever threads they come.
class Answers {
 public:
  Transport::Completion Completion() {
    return [this](std::string body) {
      std::lock_guard lock(mutex_);
      answers_.push_back({std::move(body), std::this_thread::get_id()});
    };
  }
  std::vector<Answer> Get() {
    std::lock_guard lock(mutex_);
    return answers_;
  }

 private:
  std::mutex mutex_;
  std::vector<Answer> answers_;
};

ParamReqInfo RequestTo(const std::string& url) {
  ParamReqInfo request;
  request.url = url;
  return request;
}

TEST(CurlTransportTest, SendCompletesOnAWorkerAndSendAndWaitOnTheCaller) {
  LocalHttpServer server;
  server.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("hello", "text/plain");
  });
  server.Start();
  ParamReqInfo request = RequestTo(server.BaseUrl() + "/hello");
  Answers answers;
  {
    CurlTransport transport;
    auto answered = std::make_shared<std::promise<void>>();
    transport.Send(request, HttpMethod::kGet, [&answers, answered](std::string body) {
      answers.Completion()(std::move(body));
      answered->set_value();
    });
    ASSERT_EQ(answered->get_future().wait_for(20s), std::future_status::ready);
    transport.SendAndWait(request, HttpMethod::kGet, answers.Completion());
    ASSERT_EQ(answers.Get().size(), 2u);
  }
  std::vector<Answer> got = answers.Get();
  EXPECT_EQ(got[0].body, "hello");
  EXPECT_NE(got[0].thread, std::this_thread::get_id());
  EXPECT_EQ(got[1].body, "hello");
  EXPECT_EQ(got[1].thread, std::this_thread::get_id());
}

TEST(CurlTransportTest, FollowsRedirectsAndRefusesAnswersPastTheLimit) {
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
  } cases[] = {{1000, 1000}, {999, 0}};
  for (const Case& c : cases) {
    CurlTransportOptions options;
    options.maxBodyBytes = c.limit;
    CurlTransport transport(options);
    Answers answers;
    transport.SendAndWait(RequestTo(server.BaseUrl() + "/moved"), HttpMethod::kGet, answers.Completion());
    ASSERT_EQ(answers.Get().size(), 1u);
    EXPECT_EQ(answers.Get()[0].body.size(), c.expected) << c.limit;
  }
}

TEST(CurlTransportTest, GoingAwayCutsExchangesShortAndStillAnswersEachOnce) {
  std::atomic<bool> release{false};
  std::atomic<int> started{0};
  LocalHttpServer server;
  server.server().Get("/slow", [&](const httplib::Request&, httplib::Response& response) {
    ++started;
    for (auto deadline = std::chrono::steady_clock::now() + 20s;
         !release && std::chrono::steady_clock::now() < deadline;)
      std::this_thread::sleep_for(10ms);
    response.set_content("late", "text/plain");
  });
  server.Start();
  ParamReqInfo request = RequestTo(server.BaseUrl() + "/slow");
  Answers answers;
  auto began = std::chrono::steady_clock::now();
  {
    CurlTransportOptions options;
    options.workerCount = 1;
    CurlTransport transport(options);
    // One exchange under way, two waiting behind it.
    for (int i = 0; i < 3; ++i) transport.Send(request, HttpMethod::kGet, answers.Completion());
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         started == 0 && std::chrono::steady_clock::now() < deadline;)
      std::this_thread::sleep_for(10ms);
    ASSERT_EQ(started, 1);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
  release = true;
  std::vector<Answer> got = answers.Get();
  ASSERT_EQ(got.size(), 3u);
  for (const Answer& answer : got) EXPECT_EQ(answer.body, "");
  EXPECT_EQ(started, 1);
}

TEST(CurlTransportTest, AnExchangeThatCannotConnectAnswersEmpty) {
  LocalHttpServer stopped;
  stopped.Start();
  std::string url = stopped.BaseUrl() + "/x";
  stopped.Stop();
  CurlTransport transport;
  Answers answers;
  transport.SendAndWait(RequestTo(url), HttpMethod::kPost, answers.Completion());
  ASSERT_EQ(answers.Get().size(), 1u);
  EXPECT_EQ(answers.Get()[0].body, "");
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
