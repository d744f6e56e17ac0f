// Typed requests sent through the stand-in host's data manager to a real HTTP(S) server on 127.0.0.1, answered
// to the window through the notification queue and the environment's packages.
#include <gtest/gtest.h>
#include <json/json.h>

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "datacom/kit/data_com_request.h"
#include "datacom/kit/data_com_senders.h"
#include "host/datamgr/curl_transport.h"
#include "host/datamgr/data_arrival_queue.h"
#include "tests/support/local_http_server.h"
#include "tests/support/received_package.h"
#include "tests/support/test_host.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

// parsed and partial start at values that show whether the parser ran and how far it got.
struct AnswerResponse {
  bool parsed = false;
  Json::Value root;
  std::string partial = "none";
};

using AnswerRequest = DataComRequest<QVDataComRequest, AnswerResponse>;
using Sender = void (*)(std::shared_ptr<ParamReqInfo>);

// Marks the response parsed and keeps the root. A root holding "boom" also sets partial and then
// throws, which shows what reaches the window when parsing stops half-way.
void ParseAnswer(std::shared_ptr<QVDataComRequest>&, AnswerResponse& response, const Json::Value& root) {
  response.parsed = true;
  response.root = root;
  if (root.isObject() && root.isMember("boom")) {
    response.partial = "half";
    throw std::runtime_error("stopped half-way");
  }
}

// Tells what the server received: method, raw target, decoded parameters, content type and body.
void Echo(const httplib::Request& request, httplib::Response& response) {
  Json::Value answer;
  answer["method"] = request.method;
  answer["target"] = request.target;
  answer["contentType"] = request.get_header_value("Content-Type");
  answer["body"] = request.body;
  for (const auto& [key, value] : request.params) answer["params"][key] = value;
  response.set_content(Json::FastWriter().write(answer), "application/json");
}

// Routes: the echo for both methods, an empty 200 body, HTML, JSON that makes ParseAnswer throw,
// and a 500 with a JSON body.
void ServeTestRoutes(httplib::Server& server) {
  server.Get("/echo", Echo);
  server.Post("/echo", Echo);
  server.Get("/empty", [](const httplib::Request&, httplib::Response& response) { response.status = 200; });
  server.Get("/notjson", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("<html>busy</html>", "text/html");
  });
  server.Get("/half", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"text": "half", "boom": 1})", "application/json");
  });
  server.Get("/failed", [](const httplib::Request&, httplib::Response& response) {
    response.status = 500;
    response.set_content(R"({"text": "failed"})", "application/json");
  });
}

class TypedRequestHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServeTestRoutes(server_.server());
    server_.Start();
    UseTransport({});
  }
  // Clears the sink so that the data manager keeps no route into arrivals_ after the test ends.
  void TearDown() override { data_mgr_->SetDataArrivalSink(nullptr); }

  void UseTransport(CurlTransportOptions options) {
    // The transport gives up after 20 s, before the 30 s wait in SendAndReceive, so a request that
    // hangs still ends in a notification instead of a failed wait.
    options.timeoutMs = 20000;
    data_mgr_ = ComPtr<CDataMgr>(new CDataMgr(std::make_unique<CurlTransport>(options)));
    data_mgr_->SetDataArrivalSink(arrivals_.Sink());
    // env_ is rebuilt so that the global environment names the data manager just made.
    env_ = std::make_unique<ScopedGlobalEnv>(data_mgr_.get());
  }

  std::shared_ptr<AnswerRequest> MakeRequest(const std::string& url) {
    QvRequest source;
    source.window = &window_;
    // SendAndReceive looks for the answer by &window_ and 50030, so these values must match what
    // it expects.
    source.requestType = 50030;
    source.message = 0x8001;
    auto request = std::make_shared<AnswerRequest>(ParseAnswer, &source, NotifyPackaged);
    request->url = url;
    return request;
  }

  // Sends and waits for the answer; the window must have exactly one notification with a package.
  AnswerResponse SendAndReceive(Sender send, std::shared_ptr<AnswerRequest> request) {
    // The request is moved into the sender, so the test holds no reference while the request is in
    // flight.
    send(std::move(request));
    EXPECT_TRUE(data_mgr_->WaitUntilAnswered(30s));
    return TakeOnePackagedResponse<AnswerResponse>(arrivals_, env_->env(), &window_, 50030);
  }

  LocalHttpServer server_;
  DataArrivalQueue arrivals_;
  ComPtr<CDataMgr> data_mgr_;
  std::unique_ptr<ScopedGlobalEnv> env_;
  // Only the address of window_ is used, as the window that notifications name.
  int window_ = 0;
};

TEST_F(TypedRequestHttpTest, ParametersGoAsAQueryOrAFormAndARawBodyAsJson) {
  // The name parameter in UTF-8, percent-encoded: the space becomes %20 rather than +, and &, =
  // and ? are escaped so they can neither end nor split the parameter.
  const std::string encoded_name = "%E4%B8%AD%E6%96%87%20%26%20%3D%3F";
  // GET puts the parameters in the query, adding them after "&" when the address already has a
  // query. Both POST senders send them as a form body. A non-empty body replaces the form and goes
  // out as application/json.
  struct Case {
    const char* name;
    Sender send;
    std::string path;
    std::string body;
    std::string method;
    std::string target;
    std::string content_type;
    std::string received_body;
  } cases[] = {
      {"GET", &CreateGetInterface, "/echo", "", "GET", "/echo?code=600000&name=" + encoded_name, "", ""},
      {"GET on an address with a query", &CreateGetInterface, "/echo?fixed=1", "", "GET",
       "/echo?fixed=1&code=600000&name=" + encoded_name, "", ""},
      {"synchronous GET", &CreateGetInterfaceSync, "/echo", "", "GET", "/echo?code=600000&name=" + encoded_name, "",
       ""},
      {"POST", &CreatePostInterface, "/echo", "", "POST", "/echo", "application/x-www-form-urlencoded",
       "code=600000&name=" + encoded_name},
      {"information-centre POST", &CreatePostInfoCenter, "/echo", "", "POST", "/echo",
       "application/x-www-form-urlencoded", "code=600000&name=" + encoded_name},
      {"POST with a raw body", &CreatePostInterface, "/echo", R"({"tradingDay":1700000000})", "POST", "/echo",
       "application/json", R"({"tradingDay":1700000000})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto request = MakeRequest(server_.BaseUrl() + c.path);
    request->AddParam("code", "600000");
    request->AddParam("name", std::string("中文 & =?"));
    request->body = c.body;
    AnswerResponse response = SendAndReceive(c.send, request);
    ASSERT_TRUE(response.parsed);
    EXPECT_EQ(response.root["method"].asString(), c.method);
    EXPECT_EQ(response.root["target"].asString(), c.target);
    EXPECT_EQ(response.root["contentType"].asString(), c.content_type);
    EXPECT_EQ(response.root["body"].asString(), c.received_body);
    // The decoded name is checked only in the GET cases.
    if (c.method == "GET") {
      EXPECT_EQ(response.root["params"]["name"].asString(), "中文 & =?");
    }
  }
}

TEST_F(TypedRequestHttpTest, TheSynchronousGetReturnsAfterTheWindowWasNotified) {
  // The test calls Take without first waiting on the data manager, so the notification must
  // already be queued when the synchronous send returns.
  CreateGetInterfaceSync(MakeRequest(server_.BaseUrl() + "/echo"));
  EXPECT_TRUE(arrivals_.Take());
}

TEST_F(TypedRequestHttpTest, TheWindowHearsOnceAlsoWhenTheAnswerIsOfNoUse) {
  // Starting and then stopping a server leaves an address where nothing listens.
  LocalHttpServer stopped;
  stopped.Start();
  const std::string down = stopped.BaseUrl() + "/echo";
  stopped.Stop();
  // In every case the window still gets exactly one packaged notification. Only the /half body
  // reaches ParseAnswer, and what it wrote before throwing is kept. The 500 answer is not parsed
  // even though its body is valid JSON.
  struct Case {
    const char* name;
    std::string url;
    bool parsed;
    std::string text;
    std::string partial;
  } cases[] = {
      {"an empty body", server_.BaseUrl() + "/empty", false, "", "none"},
      {"a body that is not JSON", server_.BaseUrl() + "/notjson", false, "", "none"},
      {"a parser that throws half-way", server_.BaseUrl() + "/half", true, "half", "half"},
      {"a server that is down", down, false, "", "none"},
      {"a 500 answer, whose body is no answer", server_.BaseUrl() + "/failed", false, "", "none"},
      {"no address", "", false, "", "none"},
      {"an address that is not HTTP", "file:///etc/hostname", false, "", "none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AnswerResponse response = SendAndReceive(&CreateGetInterface, MakeRequest(c.url));
    EXPECT_EQ(response.parsed, c.parsed);
    EXPECT_EQ(response.root["text"].asString(), c.text);
    EXPECT_EQ(response.partial, c.partial);
  }
}

// Each round builds its own data manager. Only when caFile names the server's CA certificate does
// the connection succeed and the parser run; otherwise the window is still told, but with an
// unparsed response.
TEST(TypedRequestHttpsTest, TrustsOnlyTheCertificateAuthoritiesItIsGiven) {
  LocalHttpServer server(LocalHttpServer::Scheme::kHttps);
  ServeTestRoutes(server.server());
  server.Start();
  for (bool trusted : {true, false}) {
    SCOPED_TRACE(trusted ? "trusted" : "untrusted");
    CurlTransportOptions options;
    if (trusted) options.caFile = server.CaCertPath();
    ComPtr<CDataMgr> data_mgr(new CDataMgr(std::make_unique<CurlTransport>(options)));
    DataArrivalQueue arrivals;
    data_mgr->SetDataArrivalSink(arrivals.Sink());
    ScopedGlobalEnv env(data_mgr.get());
    QvRequest source;
    auto request = std::make_shared<AnswerRequest>(ParseAnswer, &source, NotifyPackaged);
    request->url = server.BaseUrl() + "/echo";
    CreateGetInterface(request);
    request = nullptr;
    ASSERT_TRUE(data_mgr->WaitUntilAnswered(30s));
    auto arrival = arrivals.Take();
    ASSERT_TRUE(arrival);
    // The notification's lparam is the key under which the environment holds the packaged
    // response.
    ComPtr<IUnknown> package = env.env().TakePackage(arrival->lparam);
    ASSERT_TRUE(package);
    // The package is expected to be a CPackager<AnswerResponse>, which dynamic_cast checks.
    EXPECT_EQ(dynamic_cast<CPackager<AnswerResponse>*>(package.get())->response.parsed, trusted);
    // Cleared in each round, because data_mgr and arrivals both end with the loop body.
    data_mgr->SetDataArrivalSink(nullptr);
  }
}

}  // namespace
}  // namespace zel
