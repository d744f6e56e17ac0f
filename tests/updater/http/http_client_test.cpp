/*
 * Tests HttpClient against a local server that runs once over plain HTTP and once over HTTPS, with
 * one route per kind of answer: a fixed body, chunked, slow, stalled, trickling, redirecting,
 * erroring, partial and falsely encoded. The fixture registers every route before starting the
 * server. For "/data" it also records the headers and client port of each request, so tests can
 * check what was sent and how many connections carried it. The tests cover headers, progress,
 * cancellation, both speed limits, redirect limits and schemes, and the target file, which a
 * failed transfer leaves empty or untouched. Two standalone tests check that the client starts no
 * threads and verifies TLS against the system store by default.
 */
#include "updater/http/http_client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

using namespace std::chrono_literals;
using Scheme = LocalHttpServer::Scheme;

// Deterministic bytes from 'a' to 'z': i = 0 gives 'a', i = 1 gives 'h' (7), and i = 4 gives 'c'
// (28 % 26 = 2). The i / 251 term shifts the sequence every 251 bytes, so the pattern does not
// repeat every 26 bytes.
std::string Pattern(size_t size) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  return bytes;
}

// Keeps every (done, total) pair. The callback captures this, so the Progress must outlive the
// download it is passed to.
struct Progress {
  std::vector<std::pair<double, double>> calls;
  ProgressCallback callback() {
    return [this](double done, double total) { calls.emplace_back(done, total); };
  }
};

class HttpClientTest : public ::testing::TestWithParam<Scheme> {
 protected:
  // Every route must be registered before server_.Start(). The handlers capture this and read
  // data_ only when a request arrives.
  HttpClientTest() : server_(GetParam()), data_(Pattern(5000)) {
    auto& http = server_.server();
    // Only "/data" records its requests. Its headers check that names keep their case and that the
    // leading spaces of a value are trimmed.
    http.Get("/data", [this](const httplib::Request& request, httplib::Response& response) {
      Remember(request);
      response.set_header("EagleId", "0b2f1a");
      response.set_header("X-Spaced", "  padded value");
      response.set_content(data_, "application/zip");
    });
    http.Get("/chunked", [](const httplib::Request&, httplib::Response& response) {
      // Writes 1000-byte pieces until the offset reaches 3000, so 3000 bytes arrive chunked with
      // no Content-Length.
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
    // Declares 1 MiB but sends at most 4096 bytes per call, pausing 5 ms after the first. That is
    // 256 pieces and about 1.3 s, long enough to cancel mid-transfer. release_ cuts it short.
    http.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(1 << 20, "application/zip",
                                    [this](size_t offset, size_t length, httplib::DataSink& sink) {
                                      std::string piece(std::min<size_t>(length, 4096), 's');
                                      if (offset > 0) std::this_thread::sleep_for(5ms);
                                      return !release_ && sink.write(piece.data(), piece.size());
                                    });
    });
    http.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
      // Sends nothing and fails once release_ is set or 10 s have passed, so the client sees a
      // connection that stays silent.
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
      // 10 bytes every 100 ms, that is 100 bytes/s: above the 1 byte/s silence limit, far below
      // the 1024 bytes/s average.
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
      // Counts every request. A client allowed five redirects makes six requests, so it never
      // reaches the escape at the 51st.
      if (++loop_requests_ <= 50) {
        response.set_redirect("/loop");
      } else {
        response.set_content("escaped", "text/plain");
      }
    });
    // These headers come only on the first hop: X-First-Only must survive into the result, while
    // X-Hop must take the final hop's value.
    http.Get("/redirect", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("X-Hop", "first");
      response.set_header("X-First-Only", "yes");
      response.set_redirect("/final");
    });
    http.Get("/final", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("X-Hop", "second");
      response.set_content("arrived", "text/plain");
    });
    http.Get("/cookie", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Set-Cookie", "session=a1b2; Path=/");
      response.set_content("with cookie", "text/plain");
    });
    // HEAD gets the real size, so the size query passes. The GET then gets a 404 with a 2 MiB
    // page, which must not reach the file.
    http.Get("/missing-large", [this](const httplib::Request& request, httplib::Response& response) {
      if (request.method == "HEAD") {
        response.set_content(data_, "application/zip");
        return;
      }
      response.status = 404;
      response.set_content(std::string(2 << 20, 'e'), "text/html");
    });
    http.Get("/missing", [](const httplib::Request&, httplib::Response& response) {
      response.status = 404;
      response.set_content("<html>not found</html>", "text/html");
    });
    // Part of the resource: its first 1000 bytes, as the answer to a range it was never asked for.
    http.Get("/partial", [this](const httplib::Request& request, httplib::Response& response) {
      // HEAD reports all 5000 bytes; the GET then answers 206 with only bytes 0 to 999, although
      // no range was requested.
      if (request.method == "HEAD") {
        response.set_content(data_, "application/zip");
        return;
      }
      response.status = 206;
      response.set_header("Content-Range", "bytes 0-999/5000");
      response.set_content(data_.substr(0, 1000), "application/zip");
    });
    // The word in the path becomes the Content-Encoding header while the body stays raw;
    // "/encoded/gzip" labels plain bytes as gzip.
    http.Get(R"(/encoded/(\w+))", [this](const httplib::Request& request, httplib::Response& response) {
      response.set_header("Content-Encoding", request.matches[1]);
      response.set_content(data_, "application/zip");
    });
    // Answers with the status named in the path; "/answer/410" gives 410.
    http.Get(R"(/answer/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
      response.status = std::stoi(request.matches[1]);
      response.set_content("<html>error page</html>", "text/html");
    });
    server_.Start();
    client_ = std::make_shared<HttpClient>();
    // Over HTTPS the client is pointed at the local server's CA; without it, default verification
    // fails, as HttpClientTlsTest shows.
    if (GetParam() == Scheme::kHttps) client_->options().caFile = server_.CaCertPath();
  }

  // The destructor body runs before members are destroyed, so the slow, stall and trickle
  // providers return before server_ shuts down, without waiting out their deadlines.
  ~HttpClientTest() override { release_ = true; }

  std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }

  // Runs on server threads, hence the lock. remote_port tells the connections apart.
  void Remember(const httplib::Request& request) {
    std::lock_guard lock(mutex_);
    requests_.push_back(request.headers);
    ++requests_by_port_[request.remote_port];
  }

  // Requests for "/data" by the client's port: one port is one connection.
  std::map<int, int> RequestsByPort() {
    std::lock_guard lock(mutex_);
    return requests_by_port_;
  }

  httplib::Headers LastRequest() {
    std::lock_guard lock(mutex_);
    return requests_.empty() ? httplib::Headers() : requests_.back();
  }

  // "(none)" marks a header that was not sent, so it differs from an empty value.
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
  std::map<int, int> requests_by_port_;
  TempFolder folder_;
  std::shared_ptr<HttpClient> client_;
};

TEST_P(HttpClientTest, DownloadsIntoTheFileWithHeadersAndProgress) {
  EXPECT_EQ(*client_->QueryRemoteSize(Url("/data")), 5000);
  Progress progress;
  std::string path = (folder_.path() / "data.zip").string();
  // A progress callback and no cancel token.
  StatusOr<HttpHeaders> headers = client_->DownloadFile(Url("/data"), path, progress.callback(), nullptr);

  ASSERT_TRUE(headers.ok()) << headers.status().cause();
  EXPECT_EQ(folder_.Read("data.zip"), data_);
  EXPECT_EQ(headers->at("EagleId"), "0b2f1a");
  EXPECT_EQ(headers->at("X-Spaced"), "padded value");
  // Lookup is case-sensitive: the name is kept as the server sent it.
  EXPECT_EQ(headers->count("eagleid"), 0u);
  ASSERT_FALSE(progress.calls.empty());
  // The last progress call reports the full 5000 of 5000 bytes.
  EXPECT_EQ(progress.calls.back(), std::make_pair(5000.0, 5000.0));

  httplib::Headers sent = LastRequest();
  EXPECT_EQ(Header(sent, "User-Agent"), "HttpClient/1.0");
  EXPECT_EQ(Header(sent, "Cache-Control"), "no-cache");
  EXPECT_EQ(Header(sent, "Pragma"), "no-cache");
  // A plain download sends no Range header.
  EXPECT_EQ(Header(sent, "Range"), "(none)");
}

TEST_P(HttpClientTest, SizeQueriesAndDownloadsShareOneConnection) {
  EXPECT_EQ(*client_->QueryRemoteSize(Url("/data")), 5000);
  for (const char* name : {"first", "second"}) {
    EXPECT_TRUE(client_->DownloadFile(Url("/data"), (folder_.path() / name).string(), nullptr, nullptr).ok());
    EXPECT_EQ(folder_.Read(name), data_);
  }
  // One size query, plus a size query and a GET for each download, makes 1 + 2 + 2 = 5 requests,
  // all on one client port.
  EXPECT_EQ(RequestsByPort().size(), 1u) << "five requests, one connection";
  EXPECT_EQ(RequestsByPort().begin()->second, 5);

  // An aborted transfer gives its connection up; the next exchange opens another and succeeds.
  auto cancel = std::make_shared<std::atomic<bool>>(true);
  // The token is already set, so the slow transfer is aborted and its cause begins with curl's
  // abort text.
  EXPECT_EQ(client_->DownloadFile(Url("/slow"), (folder_.path() / "slow").string(), nullptr, cancel)
                .status()
                .cause()
                .rfind(curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK), 0),
            0u);
  EXPECT_TRUE(client_->DownloadFile(Url("/data"), (folder_.path() / "third").string(), nullptr, nullptr).ok());
  EXPECT_EQ(folder_.Read("third"), data_);
}

TEST_P(HttpClientTest, CookiesReachTheJarAfterEachExchange) {
  client_->options().cookieFile = (folder_.path() / "cookies.txt").string();
  EXPECT_TRUE(client_->DownloadFile(Url("/cookie"), (folder_.path() / "c").string(), nullptr, nullptr).ok());
  // The jar is written in curl's tab-separated cookie-file format, so name and value stand
  // separated by a tab.
  EXPECT_NE(folder_.Read("cookies.txt").find("session\ta1b2"), std::string::npos) << folder_.Read("cookies.txt");
}

TEST_P(HttpClientTest, WithoutContentLengthNothingIsTouched) {
  // Without Content-Length the size query fails, and the download stops before touching the
  // target.
  EXPECT_EQ(client_->QueryRemoteSize(Url("/chunked")).status().cause(), "HTTP 200, no content length");
  folder_.Write("old.zip", "previous");
  StatusOr<HttpHeaders> headers =
      client_->DownloadFile(Url("/chunked"), (folder_.path() / "old.zip").string(), nullptr, nullptr);
  EXPECT_EQ(headers.status().cause(), "cannot get remote file size: HTTP 200, no content length");
  EXPECT_EQ(headers.status().code(), StatusCode::kIoError);
  // old.zip keeps its earlier content, and new.zip below is never created.
  EXPECT_EQ(folder_.Read("old.zip"), "previous");
  EXPECT_FALSE(client_->DownloadFile(Url("/chunked"), (folder_.path() / "new.zip").string(), nullptr, nullptr).ok());
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "new.zip"));
}

TEST_P(HttpClientTest, CancelTokenAbortsTheTransfer) {
  auto cancel = std::make_shared<std::atomic<bool>>(false);
  Progress progress;
  auto on_progress = [&](double done, double total) {
    progress.calls.emplace_back(done, total);
    // The token is set at the first report with bytes done, so the download stops well short of
    // the declared 1 MiB.
    if (done > 0) cancel->store(true);
  };
  StatusOr<HttpHeaders> headers =
      client_->DownloadFile(Url("/slow"), (folder_.path() / "slow.zip").string(), on_progress, cancel);
  EXPECT_EQ(headers.status().cause(),
            std::string(curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK)) + ": Callback aborted, HTTP 200");
  ASSERT_FALSE(progress.calls.empty());
  EXPECT_LT(progress.calls.back().first, 1 << 20);
}

TEST_P(HttpClientTest, RedirectLoopEndsAfterFiveHops) {
  EXPECT_EQ(client_->options().maxRedirects, 5);
  StatusOr<HttpHeaders> headers =
      client_->DownloadFile(Url("/loop"), (folder_.path() / "loop").string(), nullptr, nullptr);
  EXPECT_EQ(headers.status().cause(), std::string("cannot get remote file size: ") +
                                          curl_easy_strerror(CURLE_TOO_MANY_REDIRECTS) +
                                          ": Maximum (5) redirects followed, HTTP 302");
  // The counter confirms the client stopped at the limit rather than running until the server let
  // it out.
  EXPECT_EQ(loop_requests_, 6) << "the first request and five hops";
  EXPECT_FALSE(std::filesystem::exists(folder_.path() / "loop"));
}

TEST_P(HttpClientTest, RedirectsAreFollowedAndTheirHeadersCollected) {
  StatusOr<HttpHeaders> headers =
      client_->DownloadFile(Url("/redirect"), (folder_.path() / "final").string(), nullptr, nullptr);
  ASSERT_TRUE(headers.ok()) << headers.status().cause();
  EXPECT_EQ(folder_.Read("final"), "arrived");
  EXPECT_EQ(headers->at("X-Hop"), "second");
  // Headers from both hops are merged; where both set one, the later hop wins.
  EXPECT_EQ(headers->at("X-First-Only"), "yes");
}

TEST_P(HttpClientTest, ErrorAnswerHasItsStatusForCauseAndNeverReachesTheFile) {
  // Whatever the body-less request said, and however large the error page. Only a resource that is not there
  // (404, 410) is kNotFound.
  struct Case {
    const char* path;
    const char* cause;
    StatusCode code;
  } cases[] = {
      {"/missing", "HTTP 404", StatusCode::kNotFound},    {"/missing-large", "HTTP 404", StatusCode::kNotFound},
      {"/answer/410", "HTTP 410", StatusCode::kNotFound}, {"/answer/403", "HTTP 403", StatusCode::kIoError},
      {"/answer/500", "HTTP 500", StatusCode::kIoError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    // Refilled each time, so an empty file afterwards shows that the target was truncated and the
    // error page never written.
    folder_.Write("missing", "previous");
    Progress progress;
    StatusOr<HttpHeaders> headers =
        client_->DownloadFile(Url(c.path), (folder_.path() / "missing").string(), progress.callback(), nullptr);
    EXPECT_EQ(headers.status().cause(), c.cause);
    EXPECT_EQ(headers.status().code(), c.code);
    EXPECT_EQ(folder_.Read("missing"), "");
    // Progress never counts bytes of an error page.
    for (auto [done, total] : progress.calls) EXPECT_EQ(done, 0.0);
  }
  // After all the errors the same client still downloads normally.
  EXPECT_TRUE(client_->DownloadFile(Url("/data"), (folder_.path() / "data").string(), nullptr, nullptr).ok());
}

TEST_P(HttpClientTest, OnlyTheWholeResourceAsItIsReachesTheFile) {
  struct Case {
    const char* path;
    const char* cause;  // empty: the resource arrives
  } cases[] = {
      {"/partial", "HTTP 206"},
      {"/encoded/gzip", "HTTP 200, Content-Encoding gzip not decoded"},
      {"/encoded/br", "HTTP 200, Content-Encoding br not decoded"},
      {"/encoded/identity", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Progress progress;
    StatusOr<HttpHeaders> headers =
        client_->DownloadFile(Url(c.path), (folder_.path() / "list").string(), progress.callback(), nullptr);
    EXPECT_EQ(headers.status().cause(), c.cause);
    // An empty cause stands for success, with the whole resource in the file.
    EXPECT_EQ(headers.status().code(), *c.cause ? StatusCode::kIoError : StatusCode::kOk);
    EXPECT_EQ(folder_.Read("list"), *c.cause ? "" : data_);
    if (*c.cause) {
      // A rejected answer reports no bytes done at any point.
      for (auto [done, total] : progress.calls) EXPECT_EQ(done, 0.0);
    }
  }
}

TEST_P(HttpClientTest, LinkAtTheFilesNameIsReplacedNeverWrittenThrough) {
  folder_.Write("document", "the user's own");
  std::filesystem::create_symlink(folder_.path() / "document", folder_.path() / "linked");
  std::filesystem::create_hard_link(folder_.path() / "document", folder_.path() / "hard-linked");
  for (const char* name : {"linked", "hard-linked"}) {
    SCOPED_TRACE(name);
    StatusOr<HttpHeaders> headers =
        client_->DownloadFile(Url("/data"), (folder_.path() / name).string(), nullptr, nullptr);
    ASSERT_TRUE(headers.ok()) << headers.status().cause();
    // symlink_status looks at the name itself, so the link must have been replaced by a regular
    // file.
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder_.path() / name)));
    // A link count of 1 shows a new file, not a write into the shared inode.
    EXPECT_EQ(std::filesystem::hard_link_count(folder_.path() / name), 1u);
    EXPECT_EQ(folder_.Read(name), data_);
  }
  // The file both links pointed to is unchanged.
  EXPECT_EQ(folder_.Read("document"), "the user's own");
}

TEST_P(HttpClientTest, FileThatCannotBeOpenedIsReportedWithErrno) {
  std::string path = (folder_.path() / "no/such/folder/x").string();
  // The cause carries the path and the errno text.
  EXPECT_EQ(client_->DownloadFile(Url("/data"), path, nullptr, nullptr).status().cause(),
            "failed to open file " + path + ": No such file or directory");
}

TEST_P(HttpClientTest, SilentTransferIsAbandonedAfterTheSilenceWindow) {
  EXPECT_EQ(client_->options().lowSpeedBytesPerSecond, 1);
  EXPECT_EQ(client_->options().lowSpeedWindowSeconds, 20);
  // The window is cut from 20 s to 1 s, so /stall, which sends nothing, is given up after about a
  // second.
  client_->options().lowSpeedWindowSeconds = 1;
  StatusOr<HttpHeaders> headers =
      client_->DownloadFile(Url("/stall"), (folder_.path() / "stall").string(), nullptr, nullptr);
  EXPECT_EQ(headers.status().cause(),
            std::string(curl_easy_strerror(CURLE_OPERATION_TIMEDOUT)) +
                ": Operation too slow. Less than 1 bytes/sec transferred the last 1 seconds, HTTP 200");
  EXPECT_EQ(folder_.Read("stall"), "");
}

TEST_P(HttpClientTest, TrickleBelowOneKilobyteASecondOnAverageIsTooSlow) {
  EXPECT_EQ(client_->options().minAverageBytesPerSecond, 1024);
  EXPECT_EQ(client_->options().averageRateWindowSeconds, 60);
  // The average window is cut from 60 s to 2 s.
  client_->options().averageRateWindowSeconds = 2;
  // The silence rule alone never ends it: a few bytes arrive every second.
  client_->options().lowSpeedWindowSeconds = 2;
  auto started = std::chrono::steady_clock::now();
  StatusOr<HttpHeaders> headers =
      client_->DownloadFile(Url("/trickle"), (folder_.path() / "trickle").string(), nullptr, nullptr);
  auto taken = std::chrono::steady_clock::now() - started;
  EXPECT_EQ(headers.status().cause(),
            "Operation too slow: less than 1024 bytes/sec on average over 2 seconds, HTTP 200");
  // Must end well before 10 s, far short of the trickle's own 20 s deadline.
  EXPECT_LT(taken, 10s) << "given up only when the server stopped";
}

TEST_P(HttpClientTest, RedirectsKeepToTheSchemeOfTheAddress) {
  LocalHttpServer plain(Scheme::kHttp);
  LocalHttpServer secure(Scheme::kHttps);
  for (LocalHttpServer* target : {&plain, &secure}) {
    target->server().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("moved here", "text/plain");
    });
    target->Start();
  }
  std::string to_plain = plain.BaseUrl() + "/moved";
  std::string to_secure = secure.BaseUrl() + "/moved";
  std::string to_file = "file://" + (folder_.path() / "secret").string();
  folder_.Write("secret", "local file");
  // Redirects to whatever address the "where" parameter holds.
  server_.server().Get("/to", [&](const httplib::Request& request, httplib::Response& response) {
    response.set_redirect(request.get_param_value("where"));
  });
  // Only the schemes are under test here; the two servers have certificates of their own.
  client_->options().verifyTls = false;
  bool from_https = GetParam() == Scheme::kHttps;
  struct Case {
    std::string target;
    bool followed;
  } cases[] = {
      {to_plain, !from_https},
      {to_secure, true},
      {to_file, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    httplib::Params params{{"where", c.target}};
    // The target travels URL-encoded in the query.
    std::string url = Url("/to?" + httplib::detail::params_to_query_str(params));
    StatusOr<HttpHeaders> headers = client_->DownloadFile(url, (folder_.path() / "got").string(), nullptr, nullptr);
    if (c.followed) {
      EXPECT_TRUE(headers.ok()) << headers.status().cause();
      EXPECT_EQ(folder_.Read("got"), "moved here");
    } else {
      // A refused redirect fails already at the size query, with curl's unsupported-protocol
      // error.
      EXPECT_EQ(headers.status().cause().rfind(
                    std::string("cannot get remote file size: ") + curl_easy_strerror(CURLE_UNSUPPORTED_PROTOCOL), 0),
                0u)
          << headers.status().cause();
    }
  }
  // Its kept connections would hold the servers' ends for their keep-alive time.
  client_.reset();
}
// Names the two instances Http and Https in the test names.
INSTANTIATE_TEST_SUITE_P(Schemes, HttpClientTest, ::testing::Values(Scheme::kHttp, Scheme::kHttps),
                         [](const auto& info) { return info.param == Scheme::kHttp ? "Http" : "Https"; });

TEST(HttpClientThreadsTest, ClientStartsNoThreadOfItsOwn) {
  auto threads = [] {
    // Counts the entries in /proc/self/task, one per thread of the process.
    return std::distance(std::filesystem::directory_iterator("/proc/self/task"), std::filesystem::directory_iterator());
  };
  const auto before = threads();
  auto client = std::make_shared<HttpClient>();
  EXPECT_EQ(threads(), before) << "every exchange runs on the caller's thread";
}

TEST(HttpClientTlsTest, VerifiesTheServerAgainstTheSystemStoreByDefault) {
  LocalHttpServer server(Scheme::kHttps);
  server.server().Get("/data", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("secret", "text/plain");
  });
  server.Start();
  TempFolder folder;
  std::string path = (folder.path() / "data").string();
  auto client = std::make_shared<HttpClient>();

  // Without caFile, the local server's certificate fails against the system store, and both the
  // size query and the download are refused.
  EXPECT_FALSE(client->QueryRemoteSize(server.BaseUrl() + "/data").ok());
  StatusOr<HttpHeaders> refused = client->DownloadFile(server.BaseUrl() + "/data", path, nullptr, nullptr);
  EXPECT_EQ(
      refused.status().cause().rfind(
          std::string("cannot get remote file size: ") + curl_easy_strerror(CURLE_PEER_FAILED_VERIFICATION) + ": ", 0),
      0u)
      << refused.status().cause();

  // With verification off, the same download succeeds.
  client->options().verifyTls = false;
  EXPECT_TRUE(client->DownloadFile(server.BaseUrl() + "/data", path, nullptr, nullptr).ok());
  EXPECT_EQ(folder.Read("data"), "secret");
}

}  // namespace
}  // namespace zel
