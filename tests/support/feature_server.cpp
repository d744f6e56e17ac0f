/*
 * Serves a local HTTP feature server that records each request under its "module/interface" path
 * and answers the body set for it. It writes an address table, Config/urlcom.xml, that points each
 * served interface at itself, and makes its folder the program folder. RecordingTransport records
 * what the data manager sends and then hands it on to libcurl. FeatureServerTest builds a host
 * session, a data manager with that transport, the global environment and the business manager in
 * SetUp, and takes them down in reverse order in TearDown. Because the server is one per process,
 * each test begins by clearing what earlier tests left recorded.
 */
#include "tests/support/feature_server.h"

#include "datacom/plugin/qv_business_manager.h"
#include "host/datamgr/curl_transport.h"
#include "host/datamgr/qv_data_mgr_object.h"
#include "platform/app/program_folder.h"

namespace zel {

namespace {

using namespace std::chrono_literals;

// Module "quote" with interface "list" gives "quote/list", which is served at "/quote/list".
std::string Key(const std::string& module, const std::string& name) { return module + "/" + name; }

// The target's query pairs in the order sent, decoded.
Params QueryOf(const std::string& target) {
  // Everything after the first '?' is the query; a target without one has no pairs.
  size_t start = target.find('?');
  return start == std::string::npos ? Params() : DecodedPairs(target.substr(start + 1));
}

}  // namespace

Params DecodedPairs(const std::string& text) {
  Params params;
  // Empty text gives no pairs rather than one empty pair.
  if (text.empty()) return params;
  size_t begin = 0;
  // The `<=` lets a trailing '&' give a last empty pair: "a=1&" gives ("a","1") and then ("","").
  // A pair without '=' such as "a" gives ("a","").
  while (begin <= text.size()) {
    size_t end = text.find('&', begin);
    if (end == std::string::npos) end = text.size();
    std::string pair = text.substr(begin, end - begin);
    size_t equals = pair.find('=');
    std::string value = equals == std::string::npos ? "" : pair.substr(equals + 1);
    // The false keeps '+' as a plus instead of turning it into a space.
    params.emplace_back(httplib::detail::decode_url(pair.substr(0, equals), false),
                        httplib::detail::decode_url(value, false));
    begin = end + 1;
  }
  return params;
}

FeatureServer& FeatureServer::Get(const std::vector<ServedModule>& modules,
                                  const std::vector<ConfiguredEntry>& entries) {
  // Built on the first call only; the modules and entries of any later call are ignored.
  static FeatureServer server(modules, entries);
  return server;
}

FeatureServer::FeatureServer(const std::vector<ServedModule>& modules, const std::vector<ConfiguredEntry>& entries) {
  // Runs on the server's threads, which is why it takes the lock that the test's thread also
  // takes.
  auto answer = [this](const httplib::Request& request, httplib::Response& response) {
    ReceivedRequest received{request.method, request.path, QueryOf(request.target), request.body, {}};
    for (const auto& [name, value] : request.headers) received.headers.emplace(name, value);
    // The path without its leading '/', so it matches Key().
    std::string key = request.path.substr(1);
    std::lock_guard lock(mutex_);
    received_[key].push_back(std::move(received));
    auto found = answers_.find(key);
    // An interface with no answer set gets "{}".
    response.set_content(found == answers_.end() ? "{}" : found->second, "application/json");
  };
  // Any non-empty path is taken for GET and POST.
  http_.server().Get(R"(/.+)", answer);
  http_.server().Post(R"(/.+)", answer);
  // Started before the table is built, because the addresses in the table come from BaseUrl().
  http_.Start();
  // The std::map writes modules in name order; within a module, served interfaces come before
  // configured entries.
  std::map<std::string, std::string> table;
  for (const ServedModule& module : modules) {
    for (const std::string& name : module.interfaces) {
      // Gives, for example, "<list>BASE/quote/list</list>" inside the module's element, where BASE
      // is BaseUrl().
      table[module.module] += "<" + name + ">" + http_.BaseUrl() + "/" + Key(module.module, name) + "</" + name + ">";
    }
  }
  for (const ConfiguredEntry& entry : entries) {
    table[entry.module] += "<" + entry.name + ">" + entry.value + "</" + entry.name + ">";
  }
  std::string config = "<root>";
  for (const auto& [module, interfaces] : table) config += "<" + module + ">" + interfaces + "</" + module + ">";
  folder_.Write("Config/urlcom.xml", config + "</root>");
  // From here on, the host reads the address table from this folder.
  OverrideProgramFolder(folder_.Path());
}

void FeatureServer::SetAnswer(const std::string& module, const std::string& name, std::string body) {
  std::lock_guard lock(mutex_);
  answers_[Key(module, name)] = std::move(body);
}

std::vector<ReceivedRequest> FeatureServer::Received(const std::string& module, const std::string& name) {
  std::lock_guard lock(mutex_);
  // An interface that received nothing gives an empty list (and is given an empty entry); the
  // caller gets a copy.
  return received_[Key(module, name)];
}

void FeatureServer::ClearReceived() {
  std::lock_guard lock(mutex_);
  // Only the records are cleared; the answers set earlier stay.
  received_.clear();
}

RecordingTransport::RecordingTransport() : curl_(std::make_unique<CurlTransport>()) {}

RecordingTransport::~RecordingTransport() = default;

void RecordingTransport::Send(const ParamReqInfo& request, HttpMethod method, Completion done) {
  // Recorded before sending, so Sent() lists a request even when the exchange then fails.
  Record(request, method);
  curl_->Send(request, method, std::move(done));
}

void RecordingTransport::SendAndWait(const ParamReqInfo& request, HttpMethod method, Completion done) {
  Record(request, method);
  curl_->SendAndWait(request, method, std::move(done));
}

std::vector<SentRequest> RecordingTransport::Sent() {
  std::lock_guard lock(mutex_);
  return sent_;
}

void RecordingTransport::Record(const ParamReqInfo& request, HttpMethod method) {
  std::lock_guard lock(mutex_);
  sent_.push_back({request.url, method, request.params, request.body, request.optionFlag, request.firstOption,
                   request.secondOption});
}

FeatureServerTest::FeatureServerTest(std::vector<ServedModule> modules, std::vector<ConfiguredEntry> entries)
    : modules_(std::move(modules)), entries_(std::move(entries)) {}

void FeatureServerTest::SetUp() {
  // Only the first fixture's modules and entries shape the server; later tests share it.
  server_ = &FeatureServer::Get(modules_, entries_);
  // Drops requests left over from earlier tests on the shared server.
  server_->ClearReceived();
  // The session exists before the data manager is made.
  session_.emplace(MarketProfile());
  auto transport = std::make_unique<RecordingTransport>();
  // A raw pointer is kept while ownership moves into CDataMgr; it stays valid only as long as
  // data_mgr_ lives.
  transport_ = transport.get();
  data_mgr_ = ComPtr<CDataMgr>(new CDataMgr(std::move(transport)));
  data_mgr_->SetDataArrivalSink(arrivals_.Sink());
  env_ = std::make_unique<ScopedGlobalEnv>(data_mgr_.get());
  // Called after the global environment exists.
  QVBusinessManager::GetInstance().Init();
}

void FeatureServerTest::TearDown() {
  // The sink is detached first so that no late arrival reaches the queue while the rest is taken
  // down.
  data_mgr_->SetDataArrivalSink(nullptr);
  env_.reset();
  data_mgr_ = nullptr;
  session_.reset();
}

void FeatureServerTest::UseProfile(const HostProfile& profile, const std::filesystem::path& data_folder) {
  // The old session ends before the new one starts, so the two never exist at once.
  session_.reset();
  session_.emplace(profile, data_folder);
}

void FeatureServerTest::SignIn(const std::string& user_id) {
  HostProfile profile = MarketProfile();
  profile.userId = user_id;
  UseProfile(profile);
}

bool FeatureServerTest::Dispatch(int32_t type, const void* parameters) {
  QvRequest request;
  request.window = &window_;
  request.requestType = type;
  request.parameters = parameters;
  bool taken = data_mgr_->DispatchRequest(QVManagerType::kDataCom, &request);
  // A request left unanswered after 30 s fails the test, but whether a handler took it is still
  // returned.
  EXPECT_TRUE(data_mgr_->WaitUntilAnswered(30s));
  return taken;
}

void FeatureServerTest::ExpectDeclined(int32_t type, const void* parameters) {
  // The count before dispatch, so that only sends caused by this request are compared.
  size_t sent_before = transport_->Sent().size();
  EXPECT_TRUE(Dispatch(type, parameters)) << "no handler took the request";
  EXPECT_EQ(transport_->Sent().size(), sent_before) << "the request was sent";
  // Waits 100 ms for a notification that must not come.
  EXPECT_FALSE(arrivals_.Take(100ms)) << "the window was notified";
}

}  // namespace zel
