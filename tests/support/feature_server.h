// A feature server on 127.0.0.1 for the data component's manager tests, and the fixture that asks it through the
// stand-in host as a window would: the host dispatches the request, the data manager sends it over HTTP through
// a transport that records what reached it (option words, body, parameters), and the test takes the response from
// the one package the window receives. Tests call the fixture on their own thread; the server answers on its own.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "datacom/include/qv_post_struct.h"
#include "host/datamgr/c_data_mgr.h"
#include "host/datamgr/data_arrival_queue.h"
#include "host/datamgr/host_profile.h"
#include "host/datamgr/transport.h"
#include "tests/support/local_http_server.h"
#include "tests/support/received_package.h"
#include "tests/support/temp_folder.h"
#include "tests/support/test_host.h"

namespace zel {

using Params = std::vector<std::pair<std::string, std::string>>;

// The pairs of a query or of a form body ("a=1&b=2"), in order, decoded ("+" stays a plus: the transport writes
// spaces as "%20").
Params DecodedPairs(const std::string& text);

// One request as the feature server received it.
struct ReceivedRequest {
  std::string method;
  std::string path;
  // The query's pairs in the order sent, decoded.
  Params query;
  std::string body;
  std::multimap<std::string, std::string> headers;
};

// One interface request as the data manager's transport received it.
struct SentRequest {
  std::string url;
  HttpMethod method = HttpMethod::kGet;
  Params params;
  std::string body;
  bool optionFlag = true;
  int32_t firstOption = 0;
  int32_t secondOption = 0;
};

// The interfaces a test program's server answers, module by module.
struct ServedModule {
  std::string module;
  std::vector<std::string> interfaces;
};

// An entry of the address table that is not the server's: a local file's path, a page address.
struct ConfiguredEntry {
  std::string module;
  std::string name;
  std::string value;
};

class FeatureServer {
 public:
  // The process's one server: the address table is read once per process, so the first call writes it (each
  // interface at "/module/interface" of the server) into a program folder that lives until the process exits.
  static FeatureServer& Get(const std::vector<ServedModule>& modules, const std::vector<ConfiguredEntry>& entries);

  // What the interface answers from now on ("{}" until set), with HTTP status 200.
  void SetAnswer(const std::string& module, const std::string& name, std::string body);
  // Every request that reached the interface, oldest first.
  std::vector<ReceivedRequest> Received(const std::string& module, const std::string& name);
  void ClearReceived();
  // The program folder, where tests put the local files that entries name.
  TempFolder& folder() { return folder_; }

 private:
  FeatureServer(const std::vector<ServedModule>& modules, const std::vector<ConfiguredEntry>& entries);

  TempFolder folder_;
  LocalHttpServer http_;
  std::mutex mutex_;
  std::map<std::string, std::string> answers_;
  std::map<std::string, std::vector<ReceivedRequest>> received_;
};

// Hands each exchange on to libcurl after recording the request as the data manager gave it.
class RecordingTransport : public Transport {
 public:
  RecordingTransport();
  ~RecordingTransport() override;

  void Send(const ParamReqInfo& request, HttpMethod method, Completion done) override;
  void SendAndWait(const ParamReqInfo& request, HttpMethod method, Completion done) override;

  std::vector<SentRequest> Sent();

 private:
  void Record(const ParamReqInfo& request, HttpMethod method);

  std::unique_ptr<Transport> curl_;
  std::mutex mutex_;
  std::vector<SentRequest> sent_;
};

class FeatureServerTest : public ::testing::Test {
 protected:
  explicit FeatureServerTest(std::vector<ServedModule> modules, std::vector<ConfiguredEntry> entries = {});

  void SetUp() override;
  void TearDown() override;

  FeatureServer& server() { return *server_; }
  // Signs `profile` in in place of the market profile, with `data_folder` as the host's data folder (none: the
  // host keeps nothing), until the test ends.
  void UseProfile(const HostProfile& profile, const std::filesystem::path& data_folder = {});
  // The market profile with a user.
  void SignIn(const std::string& user_id = "10001");

  // Dispatches a request of `type` with `parameters` (null: the defaults) as the host does, with the interface
  // answering `body`, and returns the response the window finds in its one package.
  template <class Resp>
  Resp Ask(int32_t type, const void* parameters, const std::string& module, const std::string& name,
           const std::string& body = "{}") {
    server_->SetAnswer(module, name, body);
    Dispatch(type, parameters);
    return TakeOnePackagedResponse<Resp>(arrivals_, env_->env(), &window_, type);
  }

  // Dispatches as Ask does and expects that the handler declines: nothing reaches the transport and no
  // notification follows.
  void ExpectDeclined(int32_t type, const void* parameters);

  // Dispatches a request and waits until it is answered; true when a handler took it.
  bool Dispatch(int32_t type, const void* parameters);
  // What reached the data manager's transport since the test began, oldest first.
  std::vector<SentRequest> Sent() { return transport_->Sent(); }

  // The named query `name` as the host asks it, with `request` (null: a message without a question); expects the
  // answer to agree with the message's result.
  template <class Req, class Resp>
  std::shared_ptr<QVPostStruct<Req, Resp>> Query(const char* name, const Req* request) {
    auto message = std::make_shared<QVPostStruct<Req, Resp>>();
    message->request = request;
    bool answered = data_mgr_->SendSyncNotification(name, message);
    EXPECT_EQ(answered, message->result);
    return message;
  }

  DataArrivalQueue& arrivals() { return arrivals_; }
  CGlobalEnv& env() { return env_->env(); }
  // The data manager through which the host asks named queries.
  CDataMgr& dataMgr() { return *data_mgr_; }
  const void* window() const { return &window_; }

 private:
  std::vector<ServedModule> modules_;
  std::vector<ConfiguredEntry> entries_;
  FeatureServer* server_ = nullptr;
  std::optional<ScopedHostSession> session_;
  DataArrivalQueue arrivals_;
  RecordingTransport* transport_ = nullptr;
  ComPtr<CDataMgr> data_mgr_;
  std::unique_ptr<ScopedGlobalEnv> env_;
  int window_ = 0;
};

}  // namespace zel
