// DRAFT harness until the shared fixture lands.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "datacom/core/qv_business_manager.h"
#include "host/datamgr/curl_transport.h"
#include "host/datamgr/data_arrival_queue.h"
#include "platform/app/program_folder.h"
#include "tests/support/local_http_server.h"
#include "tests/support/received_package.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_host.h"

namespace zel {

using Params = std::vector<std::pair<std::string, std::string>>;

// Only the last request seen on a path. The handler fills both options, so -1 appears only for a
// path that never received a request.
struct Received {
  std::string method;
  Params params;
  std::string body;
  int secondOption = -1;
  int firstOption = -1;
};

class DraftServer {
 public:
  // One server and one written address table for the whole test process, created on first use.
  static DraftServer& Get() {
    static DraftServer server;
    return server;
  }
  // A path with no answer set is served an empty body.
  void SetAnswer(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(body);
  }
  // A path not requested yet returns a default Received, and is inserted into the map.
  Received Last(const std::string& path) {
    std::lock_guard lock(mutex_);
    return received_[path];
  }
  // Keyed by full URL. The handler looks it up as base URL plus request path, and unrecorded URLs
  // read as {0, 0}.
  void Options(const std::string& url, int first, int second) {
    std::lock_guard lock(mutex_);
    options_[url] = {first, second};
  }
  std::string Url(const std::string& path) { return http_.BaseUrl() + path; }

 private:
  DraftServer() {
    auto handle = [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex_);
      Received r;
      r.method = request.method;
      // A GET is parsed from the query after '?'; other methods are parsed from the body as form
      // pairs.
      std::string text = request.method == "GET" ? (request.target.find('?') == std::string::npos
                                                        ? ""
                                                        : request.target.substr(request.target.find('?') + 1))
                                                 : request.body;
      r.body = request.body;
      size_t begin = 0;
      // Example: "a=1&" gives ("a","1") then ("",""), because begin may equal the size. A pair
      // with no '=' gets an empty value. Both halves are URL-decoded with '+' as a space.
      while (!text.empty() && begin <= text.size()) {
        size_t end = text.find('&', begin);
        if (end == std::string::npos) end = text.size();
        std::string pair = text.substr(begin, end - begin);
        size_t eq = pair.find('=');
        r.params.emplace_back(httplib::detail::decode_url(pair.substr(0, eq), true),
                              eq == std::string::npos ? "" : httplib::detail::decode_url(pair.substr(eq + 1), true));
        begin = end + 1;
      }
      auto o = options_[http_.BaseUrl() + request.path];
      r.firstOption = o.first;
      r.secondOption = o.second;
      // Each request replaces the path's previous record.
      received_[request.path] = r;
      response.set_content(answers_[request.path], "application/json");
    };
    http_.server().Get(R"(/.*)", handle);
    http_.server().Post(R"(/.*)", handle);
    http_.Start();
    // Writes Config/urlcom.xml with one element per module and name, each holding the local URL
    // /module/name. It then points the program folder at it.
    std::string config = "<root>";
    std::map<std::string, std::vector<std::string>> modules = {{"multiscreen", {"filterOptions", "stockPool"}},
                                                               {"stratpool", {"poolQuery", "poolList"}},
                                                               {"clubvip", {"powerme", "unreadCount", "redDot"}}};
    for (auto& [m, names] : modules) {
      config += "<" + m + ">";
      for (auto& n : names) config += "<" + n + ">" + http_.BaseUrl() + "/" + m + "/" + n + "</" + n + ">";
      config += "</" + m + ">";
    }
    folder_.Write("Config/urlcom.xml", config + "</root>");
    OverrideProgramFolder(folder_.Path());
  }
  TempFolder folder_;
  LocalHttpServer http_;
  std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::map<std::string, Received> received_;
  std::map<std::string, std::pair<int, int>> options_;
};

// Notes each request's options against its URL before handing it to the curl transport.
class RecordingTransport : public Transport {
 public:
  RecordingTransport() : inner_(CurlTransportOptions{}) {}
  void Send(const ParamReqInfo& request, HttpMethod method, Completion done) override {
    DraftServer::Get().Options(request.url, request.firstOption, request.secondOption);
    inner_.Send(request, method, std::move(done));
  }
  CurlTransport inner_;
};

template <class Resp>
struct AnswerCase {
  const char* name;
  std::string body;
  // Runs on the response after the shared checks.
  std::function<void(const Resp&)> check;
};

class DraftManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The server and address table are set up before the data manager and business manager.
    DraftServer::Get();
    data_mgr_ = ComPtr<CDataMgr>(new CDataMgr(std::make_unique<RecordingTransport>()));
    data_mgr_->SetDataArrivalSink(arrivals_.Sink());
    env_ = std::make_unique<ScopedGlobalEnv>(data_mgr_.get());
    QVBusinessManager::GetInstance().Init();
  }
  // Detaches the arrival queue so the data manager no longer delivers into it.
  void TearDown() override { data_mgr_->SetDataArrivalSink(nullptr); }

  template <class Resp>
  Resp Ask(int32_t type, const void* parameters, const std::string& path, const std::string& body = "{}") {
    DraftServer::Get().SetAnswer(path, body);
    QvRequest request;
    request.window = &window_;
    request.requestType = type;
    request.parameters = parameters;
    EXPECT_TRUE(data_mgr_->DispatchRequest(QVManagerType::kDataCom, &request));
    EXPECT_TRUE(data_mgr_->WaitUntilAnswered(std::chrono::seconds(30)));
    return TakeOnePackagedResponse<Resp>(arrivals_, env_->env(), &window_, type);
  }
  template <class Resp>
  void ExpectAnswers(int32_t type, const void* parameters, const std::string& path,
                     std::span<const AnswerCase<Resp>> cases, const std::function<void(const Resp&)>& each) {
    for (const AnswerCase<Resp>& c : cases) {
      SCOPED_TRACE(c.name);
      Resp response = Ask<Resp>(type, parameters, path, c.body);
      each(response);
      c.check(response);
    }
  }

  // Markets 1 and 2 are named SH and SZ. The token holds '&' and '=' so any encoding of it shows.
  HostProfile profile_ = [] {
    HostProfile p;
    p.markets = {{1, "SH", "", {}}, {2, "SZ", "", {}}};
    p.userId = "10001";
    p.userToken = "t0k3n&x=1";
    return p;
  }();
  // Declared after profile_, so it is built from the finished profile.
  ScopedHostSession session_{profile_};
  DataArrivalQueue arrivals_;
  ComPtr<CDataMgr> data_mgr_;
  std::unique_ptr<ScopedGlobalEnv> env_;
  // Only its address is used, as the window that receives answers.
  int window_ = 0;
};

}  // namespace zel
