#include "updater/http/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

using namespace std::chrono_literals;
using Scheme = LocalHttpServer::Scheme;

std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return bytes;
}

struct Progress {
  std::vector<std::pair<double, double>> calls;
  ProgressCallback callback() {
    return [this](double done, double total) { calls.emplace_back(done, total); };
  }
};

class HttpClientTest : public ::testing::TestWithParam<Scheme> {
 protected:
  HttpClientTest() : server_(GetParam()), data_(Pattern(5000)) {
    auto& http = server_.server();
    http.Get("/data", [this](const httplib::Request& request, httplib::Response& response) {
      Remember(request);
      response.set_header("EagleId", "0b2f1a");
      response.set_header("X-Spaced", "  padded value");
      response.set_content(data_, "application/zip");
    });
    http.Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/zip", [](size_t offset, httplib::DataSink& sink) {
        if (offset >= 3000) {
          sink.done();
          return true;
        }
        std::string piece(1000, 'c');
        sink.write(piece.data(), piece.size());
        return true;
      });
    });
    http.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(1 << 20, "application/zip",
                                    [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                      std::string piece(std::min<size_t>(length, 4096), 's');
                                      if (offset > 0) std::this_thread::sleep_for(5ms);
                                      return !release_ && sink.write(piece.data(), piece.size());
                                    });
    });
    http.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(1000, "application/zip", [this](size_t, size_t, httplib::DataSink&) {
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!release_ && std::chrono::steady_clock::now() < deadline) {
          std::this_thread::sleep_for(10ms);
        }
        return false;
      });
    });
    // A few bytes a second for at most 20 s: far below 1 KiB/s, but never silent for a whole second.
    http.Get("/trickle", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(1 << 20, "application/zip", [this](size_t, size_t, httplib::DataSink& sink) {
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!release_ && std::chrono::steady_clock::now() < deadline) {
          if (!sink.write("trickle...", 10)) return false;
          std::this_thread::sleep_for(100ms);
        }
        return false;
      });
    });
    // Redirects to itself; a client that never gives up is let out after 50 hops, so the test stays bounded.
    http.Get("/loop", [this](const httplib::Request&, httplib::Response& response) {
      if (++loop_requests_ <= 50) {
        response.set_redirect("/loop");
      } else {
        response.set_content("escaped", "text/plain");
      }
    });
    http.Get("/redirect", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("X-Hop", "first");
      response.set_header("X-First-Only", "yes");
      response.set_redirect("/final");
    });
    http.Get("/final", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("X-Hop", "second");
      response.set_content("arrived", "text/plain");
    });
    http.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("<html>not found</html>", "text/html");
    });
    server_.Start();
    client_ = std::make_shared<HttpClient>();
    if (GetParam() == Scheme::kHttps) client_->options().caFile = server_.CaCertPath();
  }

  ~HttpClientTest() override { release_ = true; }

  std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }

  void Remember(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(request.headers);
  }

  httplib::Headers LastRequest() {
    std::lock_guard lock(mutex_);
    return requests_.empty() ? httplib::Headers() : requests_.back();
  }

  static std::string Header(const httplib::Headers& headers, const std::string& name) {
    auto found = headers.find(name);
    return found == headers.end() ? std::string("(none)") : found->second;
  }

  LocalHttpServer server_;
  std::string data_;
  std::atomic<bool> release_{false};
  std::atomic<int> loop_requests_{0};
  std::mutex mutex_;
  std::vector<httplib::Headers> requests_;
  TempFolder folder_;
  std::shared_ptr<HttpClient> client_;
};

TEST_P(HttpClientTest, DownloadsIntoTheFileWithHeadersAndProgress) {
  EXPECT_EQ(client_->GetRemoteFileSize(Url("/data")), 5000);
  Progress progress;
  std::string path = (folder_.path() / "data.zip").string();
  HttpResponse response = client_->DownloadFile(Url("/data"), path, false, progress.callback(), nullptr);

  EXPECT_EQ(response.error, "");
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "");
  EXPECT_EQ(folder_.Read("data.zip"), data_);
  EXPECT_EQ(response.headers["EagleId"], "0b2f1a");
  EXPECT_EQ(response.headers["X-Spaced"], "padded value");
  EXPECT_EQ(response.headers.count("eagleid"), 0u);
  ASSERT_FALSE(progress.calls.empty());
  EXPECT_EQ(progress.calls.back(), std::make_pair(5000.0, 5000.0));

  httplib::Headers sent = LastRequest();
  EXPECT_EQ(Header(sent, "User-Agent"), "HttpClient/1.0");
  EXPECT_EQ(Header(sent, "Cache-Control"), "no-cache");
  EXPECT_EQ(Header(sent, "Pragma"), "no-cache");
  EXPECT_EQ(Header(sent, "Range"), "(none)");
}

TEST_P(HttpClientTest, ResumesAfterTheBytesAlreadyThere) {
  folder_.Write("data.zip", data_.substr(0, 1000));
  Progress progress;
  HttpResponse response =
      client_->DownloadFile(Url("/data"), (folder_.path() / "data.zip").string(), true, progress.callback(), nullptr);

  EXPECT_EQ(response.error, "");
  EXPECT_EQ(response.status, 206);
  EXPECT_EQ(Header(LastRequest(), "Range"), "bytes=1000-");
  EXPECT_EQ(folder_.Read("data.zip"), data_);
  ASSERT_FALSE(progress.calls.empty());
  for (auto [done, total] : progress.calls) {
    if (total < 0) continue;
    EXPECT_GE(done, 1000.0);
    EXPECT_EQ(total, 5000.0);
  }
  EXPECT_EQ(progress.calls.back(), std::make_pair(5000.0, 5000.0));
}

TEST_P(HttpClientTest, ResumeOfAnEmptyFileStartsFromTheBeginning) {
  folder_.Write("data.zip", "");
  HttpResponse response =
      client_->DownloadFile(Url("/data"), (folder_.path() / "data.zip").string(), true, nullptr, nullptr);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(Header(LastRequest(), "Range"), "(none)");
  EXPECT_EQ(folder_.Read("data.zip"), data_);
}

TEST_P(HttpClientTest, WithoutContentLengthNothingIsTouched) {
  EXPECT_EQ(client_->GetRemoteFileSize(Url("/chunked")), -1);
  EXPECT_EQ(client_->QueryRemoteSize(Url("/chunked")).cause.cause(), "HTTP 200, no content length");
  folder_.Write("old.zip", "previous");
  HttpResponse response =
      client_->DownloadFile(Url("/chunked"), (folder_.path() / "old.zip").string(), false, nullptr, nullptr);
  EXPECT_EQ(response.error, "cannot get remote file size");
  EXPECT_EQ(response.status, 0);
  EXPECT_EQ(folder_.Read("old.zip"), "previous");
  client_->DownloadFile(Url("/chunked"), (folder_.path() / "new.zip").string(), false, nullptr, nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "new.zip"));
}

TEST_P(HttpClientTest, CancelTokenAbortsTheTransfer) {
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  Progress progress;
  auto on_progress = [&](double done, double total) {
    progress.calls.emplace_back(done, total);
    if (done > 0) cancel->store(true);
  };
  HttpResponse response =
      client_->DownloadFile(Url("/slow"), (folder_.path() / "slow.zip").string(), false, on_progress, cancel);
  EXPECT_EQ(response.error, curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK));
  EXPECT_EQ(response.status, 0);
  EXPECT_TRUE(response.headers.empty());
  ASSERT_FALSE(progress.calls.empty());
  EXPECT_LT(progress.calls.back().first, 1 << 20);
}

TEST_P(HttpClientTest, RedirectLoopEndsAfterFiveHops) {
  EXPECT_EQ(client_->options().maxRedirects, 5);
  HttpResponse response =
      client_->DownloadFile(Url("/loop"), (folder_.path() / "loop").string(), false, nullptr, nullptr);
  EXPECT_EQ(response.error, "cannot get remote file size");
  EXPECT_EQ(response.cause.cause(), std::string("cannot get remote file size: ") +
                                        curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS) +
                                        ": Maximum (5) redirects followed, HTTP 302");
  EXPECT_EQ(loop_requests_, 6) << "the first request and five hops";
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "loop"));
}

TEST_P(HttpClientTest, RedirectsAreFollowedAndTheirHeadersCollected) {
  HttpResponse response =
      client_->DownloadFile(Url("/redirect"), (folder_.path() / "final").string(), false, nullptr, nullptr);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(folder_.Read("final"), "arrived");
  EXPECT_EQ(response.headers["X-Hop"], "second");
  EXPECT_EQ(response.headers["X-First-Only"], "yes");
}

TEST_P(HttpClientTest, HttpErrorStatusIsNoTransferErrorButHasItsCause) {
  HttpResponse response =
      client_->DownloadFile(Url("/missing"), (folder_.path() / "missing").string(), false, nullptr, nullptr);
  EXPECT_EQ(response.error, "");
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.cause.cause(), "HTTP 404");
  EXPECT_TRUE(
      client_->DownloadFile(Url("/data"), (folder_.path() / "data").string(), false, nullptr, nullptr).cause.ok());
}

TEST_P(HttpClientTest, FileThatCannotBeOpenedIsReportedWithErrno) {
  std::string path = (folder_.path() / "no/such/folder/x").string();
  HttpResponse response = client_->DownloadFile(Url("/data"), path, false, nullptr, nullptr);
  EXPECT_EQ(response.error, "failed to open file");
  EXPECT_EQ(response.cause.cause(), "failed to open file " + path + ": No such file or directory");
}

TEST_P(HttpClientTest, StalledTransferIsAbandonedAfterTheLowSpeedWindow) {
  EXPECT_EQ(client_->options().lowSpeedWindowSeconds, 60);
  client_->options().lowSpeedWindowSeconds = 1;
  auto started = std::chrono::steady_clock::now();
  HttpResponse response =
      client_->DownloadFile(Url("/stall"), (folder_.path() / "stall").string(), false, nullptr, nullptr);
  EXPECT_EQ(response.error, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
  EXPECT_LT(std::chrono::steady_clock::now() - started, 8s);
  EXPECT_EQ(folder_.Read("stall"), "");
}

TEST_P(HttpClientTest, TrickleBelowOneKilobyteASecondIsAStall) {
  EXPECT_EQ(client_->options().lowSpeedBytesPerSecond, 1024);
  client_->options().lowSpeedWindowSeconds = 2;
  auto started = std::chrono::steady_clock::now();
  HttpResponse response =
      client_->DownloadFile(Url("/trickle"), (folder_.path() / "trickle").string(), false, nullptr, nullptr);
  auto taken = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(response.error, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
  EXPECT_NE(response.cause.cause().find("Operation too slow. Less than 1024 bytes/sec transferred the last 2 seconds"),
            std::string::npos)
      << response.cause.cause();
  EXPECT_NE(response.cause.cause().find(", HTTP 200"), std::string::npos) << response.cause.cause();
  EXPECT_GE(taken, 2s);
  EXPECT_LT(taken, 10s) << "given up only when the server stopped";
}

INSTANTIATE_TEST_SUITE_P(Schemes, HttpClientTest, ::testing::Values(Scheme::kHttp, Scheme::kHttps),
                         [](const auto& info) { return info.param == Scheme::kHttp ? "Http" : "Https"; });

TEST(HttpClientTlsTest, VerifiesTheServerAgainstTheSystemStoreByDefault) {
  LocalHttpServer server(Scheme::kHttps);
  server.server().Get("/data", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("secret", "text/plain");
  });
  server.Start();
  TempFolder folder;
  std::string path = (folder.path() / "data").string();
  auto client = std::make_shared<HttpClient>();

  EXPECT_EQ(client->GetRemoteFileSize(server.BaseUrl() + "/data"), -1);
  HttpResponse refused = client->DownloadFile(server.BaseUrl() + "/data", path, false, nullptr, nullptr);
  EXPECT_EQ(refused.error, "cannot get remote file size");
  EXPECT_EQ(
      refused.cause.cause().rfind(
          std::string("cannot get remote file size: ") + curl_easy_strerror(CURLE_PEER_FAILED_VERIFICATION) + ": ", 0),
      0u)
      << refused.cause.cause();

  client->options().verifyTls = false;
  EXPECT_EQ(client->DownloadFile(server.BaseUrl() + "/data", path, false, nullptr, nullptr).status, 200);
  EXPECT_EQ(folder.Read("data"), "secret");
}

}  // namespace
}  // namespace zel
