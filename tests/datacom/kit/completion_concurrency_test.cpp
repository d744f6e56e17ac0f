// Many completions at once on several threads: every one reaches its window exactly once, with its own answer,
// and every package is freed once the window lets go of it.
#include <gtest/gtest.h>
#include <json/json.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "datacom/kit/data_com_request.h"
#include "datacom/kit/data_com_senders.h"
#include "host/datamgr/curl_transport.h"
#include "host/datamgr/data_arrival_queue.h"
#include "tests/support/local_http_server.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

struct IdRequest {};

// The deleted copy constructor keeps a response from being copied on its way to the window, so
// alive counts exactly the responses held in packages.
struct IdResponse {
  IdResponse() { ++alive; }
  IdResponse(const IdResponse&) = delete;
  ~IdResponse() { --alive; }

  int64_t id = -1;
  static inline std::atomic<int> alive{0};
};

using IdDataComRequest = DataComRequest<IdRequest, IdResponse>;

void ParseId(std::shared_ptr<IdRequest>&, IdResponse& response, const Json::Value& root) {
  response.id = root["id"].asInt64();
}

// Each request's window is its number + 1, so that a notification names the request it answers.
std::shared_ptr<IdDataComRequest> RequestNumber(size_t number) {
  QvRequest source;
  // Adding one keeps request 0 from having a null window; ReceiveAll subtracts it again.
  source.window = reinterpret_cast<void*>(number + 1);
  source.requestType = 50001;
  auto request = std::make_shared<IdDataComRequest>(ParseId, &source, NotifyPackaged);
  return request;
}

class CompletionConcurrencyTest : public ::testing::Test {
 protected:
  void Install(std::unique_ptr<Transport> transport) {
    // Arrivals from the data manager go into arrivals_, and the global environment is pointed at
    // the manager so completions can reach it. A null transport leaves it with no network.
    data_mgr_ = ComPtr<CDataMgr>(new CDataMgr(std::move(transport)));
    data_mgr_->SetDataArrivalSink(arrivals_.Sink());
    env_ = std::make_unique<ScopedGlobalEnv>(data_mgr_.get());
  }

  void TearDown() override {
    // The sink is cleared before the environment and manager go. The response count is checked
    // last, after every package was taken.
    if (data_mgr_) data_mgr_->SetDataArrivalSink(nullptr);
    env_ = nullptr;
    data_mgr_ = nullptr;
    EXPECT_EQ(IdResponse::alive, 0);
  }

  // The window's thread: takes `count` notifications as they come, and each package once.
  void ReceiveAll(size_t count) {
    std::vector<int> seen(count, 0);
    for (size_t received = 0; received < count; ++received) {
      auto arrival = arrivals_.Take(60s);
      ASSERT_TRUE(arrival) << "only " << received << " of " << count << " notifications";
      size_t number = reinterpret_cast<uintptr_t>(arrival->window) - 1;
      ASSERT_LT(number, count);
      ++seen[number];
      // Taking the package hands it over; it is released at the end of each pass, and this brings
      // alive back to zero.
      ComPtr<IUnknown> package = env_->env().TakePackage(arrival->lparam);
      auto* packager = dynamic_cast<CPackager<IdResponse>*>(package.get());
      ASSERT_NE(packager, nullptr);
      EXPECT_EQ(packager->response.id, static_cast<int64_t>(number));
    }
    for (size_t number = 0; number < count; ++number) EXPECT_EQ(seen[number], 1) << "request " << number;
    // One short extra wait catches a duplicate notification.
    EXPECT_FALSE(arrivals_.Take(10ms)) << "a notification too many";
  }

  // Goes last: the server waits for the connections that the transport keeps open.
  LocalHttpServer server_;
  // Members are destroyed in reverse order, so env_ goes before the data manager it refers to, and
  // the server goes last.
  DataArrivalQueue arrivals_;
  ComPtr<CDataMgr> data_mgr_;
  std::unique_ptr<ScopedGlobalEnv> env_;
};

TEST_F(CompletionConcurrencyTest, ThousandsOfCompletionsOnSeveralThreadsNotifyEachWindowOnce) {
  Install(nullptr);
  constexpr size_t kThreads = 8;
  constexpr size_t kPerThread = 1000;
  std::atomic<bool> go{false};
  std::vector<std::thread> threads;
  for (size_t t = 0; t < kThreads; ++t) {
    // The threads spin on go so that all of them start completing at about the same time.
    threads.emplace_back([&go, t] {
      while (!go) std::this_thread::yield();
      for (size_t i = 0; i < kPerThread; ++i) {
        size_t number = t * kPerThread + i;
        auto request = RequestNumber(number);
        std::string body = R"({"id": )" + std::to_string(number) + "}";
        // The completion is called directly with a body naming its request, without any transport.
        request->callback(request, body.data(), static_cast<uint32_t>(body.size()));
      }
    });
  }
  go = true;
  ReceiveAll(kThreads * kPerThread);
  for (auto& thread : threads) thread.join();
}

TEST_F(CompletionConcurrencyTest, ThousandsOfExchangesThroughTheTransportNotifyEachWindowOnce) {
  // Without it every answer written in two parts waits for the client's delayed acknowledgement.
  server_.server().set_tcp_nodelay(true);
  // The server echoes the id query parameter back as the JSON answer, so each answer names its
  // request.
  server_.server().Get("/id", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(R"({"id": )" + request.get_param_value("id") + "}", "application/json");
  });
  server_.Start();
  Install(std::make_unique<CurlTransport>());

  constexpr size_t kSenders = 4;
  constexpr size_t kPerSender = 500;
  std::vector<std::thread> senders;
  for (size_t t = 0; t < kSenders; ++t) {
    senders.emplace_back([this, t] {
      for (size_t i = 0; i < kPerSender; ++i) {
        size_t number = t * kPerSender + i;
        auto request = RequestNumber(number);
        request->url = server_.BaseUrl() + "/id";
        request->AddParam("id", static_cast<int64_t>(number));
        // Each request is handed to the data manager, which sends it through the curl transport
        // and completes it.
        CreateGetInterface(request);
      }
    });
  }
  ReceiveAll(kSenders * kPerSender);
  for (auto& sender : senders) sender.join();
  // After all notifications arrived, the data manager must also report no exchange left
  // unanswered.
  EXPECT_TRUE(data_mgr_->WaitUntilAnswered(30s));
}

}  // namespace
}  // namespace zel
