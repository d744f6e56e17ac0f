// The sample feature server, run as the demo and the READMEs run it, with the host program and the built data
// component.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "datacom/records/request_catalogue.h"
#include "tests/platform/process/child_process.h"
#include "tests/support/host_run.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

constexpr auto kServerStart = std::chrono::seconds(20);

// The server on `samples`, writing its address table beside a copy of ZelHost in `host_folder`; ended and
// collected when destroyed.
class SampleServer {
 public:
  SampleServer(const std::filesystem::path& samples, const std::filesystem::path& host_folder)
      : port_file_((host_folder / "port").string()),
        process_(ZEL_FEATURE_SERVER, {"--samples", samples.string(), "--address-table",
                                      (host_folder / "Config/urlcom.xml").string(), "--port-file", port_file_}) {
    started_ = WaitForFile(port_file_, kServerStart);
    std::ifstream(port_file_) >> port_;
  }

  bool started() const { return started_ && port_ > 0; }
  int port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::string port_file_;
  ChildProcess process_;
  bool started_ = false;
  int port_ = 0;
};

TEST(FeatureServerTest, ServesEachAnswerAndNamesEveryEntryInTheAddressTable) {
  TempFolder samples;
  samples.Write("answers/earnscan/top.json", R"({"data": [{"symbol": "600000"}]})");
  samples.Write("files/quantplan/list.json", R"({"list": []})");
  samples.Write("texts/renewnotice/renewalScanPage.txt", "https://renew.test/scan?g=%s&a=%s&b=%s\n");
  TempFolder host;
  SampleServer server(samples.path(), host.path());
  ASSERT_TRUE(server.started());

  pugi::xml_document table;
  ASSERT_TRUE(table.load_file((host.path() / "Config/urlcom.xml").c_str()));
  EXPECT_EQ(std::string(table.child("root").child("earnscan").child_value("top")), server.BaseUrl() + "/earnscan/top");
  EXPECT_EQ(std::filesystem::path(table.child("root").child("quantplan").child_value("list")),
            samples.path() / "files/quantplan/list.json");
  EXPECT_EQ(std::string(table.child("root").child("renewnotice").child_value("renewalScanPage")),
            "https://renew.test/scan?g=%s&a=%s&b=%s");

  httplib::Client client("127.0.0.1", server.port());
  for (bool post : {false, true}) {
    auto answer = post ? client.Post("/earnscan/top", "{}", "application/json") : client.Get("/earnscan/top?x=1");
    ASSERT_TRUE(answer) << post;
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, R"({"data": [{"symbol": "600000"}]})");
  }
  // Only plain names under answers/ are served: nothing else of the folder, nothing outside it.
  for (const char* path : {"/earnscan/stockDetail", "/earnscan/top.json", "/files/quantplan", "/earnscan/..%2Ftop",
                           "/..%2F..%2Fetc/passwd", "/earnscan", "/answers/earnscan/top.json"}) {
    auto answer = client.Get(path);
    ASSERT_TRUE(answer) << path;
    EXPECT_EQ(answer->status, 404) << path;
  }
}

TEST(FeatureServerTest, RefusesAFolderItCannotServe) {
  TempFolder samples;
  samples.Write("answers/earn-scan/top.json", "{}");
  struct Case {
    std::string folder;
    const char* reason;
  } cases[] = {
      {(samples.path() / "missing").string(), "not a folder"},
      {samples.path().string(), "earn-scan/top.json"},
  };
  for (const Case& c : cases) {
    HostRun run = RunHost("--samples " + c.folder, ZEL_FEATURE_SERVER);
    EXPECT_EQ(run.exit_code, 2) << run.output;
    EXPECT_NE(run.output.find(c.reason), std::string::npos) << run.output;
  }
}

TEST(FeatureServerTest, HelpGoesToStandardOutputAndAMistakeToTheErrorOutput) {
  ExpectOptionAnswers(ZEL_FEATURE_SERVER, {
                                              {"--help", 0, "usage: zel_feature_server --samples DIR", ""},
                                              {"-h", 0, "usage: zel_feature_server --samples DIR", ""},
                                              {"--samples " + std::string(ZEL_SAMPLES) + " --help", 0,
                                               "usage: zel_feature_server --samples DIR", ""},
                                              {"", 2, "", "usage: zel_feature_server --samples DIR"},
                                              {"--samples", 2, "", "unexpected argument: --samples\nusage:"},
                                              {"--verbose yes", 2, "", "unexpected argument: --verbose\nusage:"},
                                          });
}

// What each window received ("record: ...") by request type, and each query's answer by name.
std::map<std::string, std::string> ReceivedByKey(const std::string& output) {
  std::map<std::string, std::string> received;
  std::istringstream lines(output);
  std::string line;
  std::string key;
  std::string* collecting = nullptr;
  while (std::getline(lines, line)) {
    if (collecting) {
      *collecting += line + "\n";
      if (line == "}") collecting = nullptr;
    } else if (line.starts_with("notification: type ")) {
      key = line.substr(19, line.find(',') - 19);
    } else if (line.starts_with("query ")) {
      key = line.substr(6, line.find(':') - 6);
    } else if (line.starts_with("record: ") || line.starts_with("answer: ")) {
      std::string& text = received[key];
      text = line.substr(8) + "\n";
      if (line.back() == '{') collecting = &text;
    }
  }
  return received;
}

// The parameters that a handler needs before it sends anything.
const std::map<int32_t, std::string> kNeededParameters = {
    {50010, R"({"stock": {"market": 1, "code": "600519"}})"},
    {50024, R"({"groupId": "G1"})"},
    {50025, R"({"groupId": "G1"})"},
    {50026, R"({"groupId": "G1"})"},
    {50027, R"({"groupId": "G1"})"},
    {50028, R"({"groupId": "G1", "tradingDay": {"seconds": 1796918400}})"},
    {50058, R"({"stock": {"market": 1, "code": "510300"}})"},
};

constexpr const char* kQueries[] = {
    "QVQuantPlanRequest",  R"(QVQuantPlanRequestDetail={"power": "quant.stock"})",
    "QVTierPlanRequest",   "QVPcAdvDisplayRequest",
    "QVColumnDynaRequest",
};

// ZelHost asks every request type and every named query of samples served from `samples`; what it received.
std::map<std::string, std::string> AskEverything(const std::filesystem::path& samples, std::string& output) {
  TempFolder host;
  std::filesystem::copy_file(ZEL_HOST_PROGRAM, host.path() / "ZelHost");
  std::filesystem::create_directory(host.path() / "data");
  SampleServer server(samples, host.path());
  EXPECT_TRUE(server.started());
  std::string arguments = "--profile " + std::string(ZEL_SAMPLES) + "/profile.json --data-folder " +
                          (host.path() / "data").string() + " --print-records";
  for (const RequestRecords& records : AllRequestRecords()) {
    auto needed = kNeededParameters.find(records.requestType);
    arguments += " --request '" + std::to_string(records.requestType) +
                 (needed == kNeededParameters.end() ? "" : "=" + needed->second) + "'";
  }
  for (const char* query : kQueries) arguments += std::string(" --query '") + query + "'";
  HostRun run = RunHost(arguments + " " + ZEL_DATACOM_PLUGIN, (host.path() / "ZelHost").string());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  output = run.output;
  return ReceivedByKey(run.output);
}

TEST(FeatureServerTest, EverySampleAnswerReachesItsWindowAndEveryQueryIsAnswered) {
  std::string output;
  std::map<std::string, std::string> sampled = AskEverything(ZEL_SAMPLES, output);
  // The same questions answered with empty objects: every sample must tell its window more than that.
  TempFolder empty;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::filesystem::path(ZEL_SAMPLES) / "answers")) {
    if (entry.is_regular_file()) {
      empty.Write(std::filesystem::relative(entry.path(), ZEL_SAMPLES).string(), "{}");
    }
  }
  std::string empty_output;
  std::map<std::string, std::string> defaults = AskEverything(empty.path(), empty_output);

  for (const RequestRecords& records : AllRequestRecords()) {
    const std::string type = std::to_string(records.requestType);
    SCOPED_TRACE(type);
    EXPECT_NE(output.find("request " + type + ": taken\n"), std::string::npos);
    ASSERT_TRUE(sampled.contains(type)) << output;
    EXPECT_NE(sampled[type], defaults[type]);
  }
  for (const char* query : kQueries) {
    const std::string name = std::string(query).substr(0, std::string(query).find('='));
    SCOPED_TRACE(name);
    EXPECT_NE(output.find("query " + name + ": true\n"), std::string::npos) << output;
    EXPECT_NE(sampled[name], defaults[name]);
  }
}

}  // namespace
}  // namespace zel
