// The host program, run as the client would be, with the built data component.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <json/json.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/wide_text.h"
#include "tests/platform/process/child_process.h"
#include "tests/support/encrypted_fixtures.h"
#include "tests/support/gif_writer.h"
#include "tests/support/gzip_text.h"
#include "tests/support/hanging_http_server.h"
#include "tests/support/host_run.h"
#include "tests/support/local_http_server.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_for.h"

namespace zel {
namespace {

// Two frames of `width` x `height` that fill the screen in red, then blue.
std::string TwoFrameGif(int width, int height) {
  GifWriter writer(width, height, {{0, 0, 0}, {255, 0, 0}, {0, 0, 255}});
  for (uint8_t color : {1, 2}) {
    GifWriterFrame frame = SolidFrame(0, 0, std::min(width, 8), std::min(height, 4), color);
    frame.delay_centiseconds = 10;
    writer.AddFrame(frame);
  }
  return writer.Finish();
}

using zel::RunHost;
// The built ZelHost.
HostRun RunHost(const std::string& arguments) { return RunHost(arguments, ZEL_HOST_PROGRAM); }

TEST(ZelHostTest, LoadsThePluginAndDispatchesRequests) {
  TempFolder folder;
  folder.Write("profile.json", R"({"user": {"id": "10001"}, "markets": [{"code": 1, "name": "SH"}]})");
  HostRun run = RunHost("--profile " + folder.path().string() + "/profile.json --data-folder " +
                        folder.path().string() + " --request 50001 " + ZEL_DATACOM_PLUGIN);
  EXPECT_NE(run.output.find("class object: S_OK (0x00000000)\n"), std::string::npos) << run.output;
  // The earnings-scan picks are served; without an address table their window still hears once, with a package,
  // and the host says why no answer came.
  EXPECT_NE(run.output.find("request 50001: taken\n"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("notification: type 50001, message 32769, lparam 1, with a package\n"), std::string::npos)
      << run.output;
  EXPECT_EQ(run.errors, "request 50001 failed: no address for earnscan/top\n");
  EXPECT_EQ(run.exit_code, 0) << run.output;
}

TEST(ZelHostTest, ATypeThatNoRecordDescribesIsAnErrorAndAKnownTypeNobodyTakesIsDeclined) {
  for (const char* request : {"50040", "99999", "'99999={}'", "50040={}"}) {
    // Nothing is sent, also for the requests before it.
    HostRun run = RunHost("--request 50001 --request " + std::string(request) + " " + ZEL_DATACOM_PLUGIN);
    EXPECT_EQ(run.exit_code, 1) << request << "\n" << run.output;
    EXPECT_NE(run.output.find("no records known for request type "), std::string::npos) << request << "\n"
                                                                                        << run.output;
    EXPECT_EQ(run.output.find("request 50001: "), std::string::npos) << request << "\n" << run.output;
  }
  // The banner plug-in registers no observer: a request of the data component's finds nobody to take it.
  HostRun declined = RunHost("--class-id {gifplayer} --request 50001 " + std::string(ZEL_BANNER_PLUGIN));
  EXPECT_EQ(declined.exit_code, 0) << declined.output;
  EXPECT_NE(declined.output.find("request 50001: declined\n"), std::string::npos) << declined.output;
}

// A copy of the host program in `folder`, whose address table names the earnings-scan interfaces of `server`.
std::string HostBesideAddressTable(TempFolder& folder, const LocalHttpServer& server) {
  std::filesystem::copy_file(ZEL_HOST_PROGRAM, folder.path() / "ZelHost");
  std::string table = "<root><earnscan>";
  for (const char* name : {"top", "stockDetail"}) {
    table += std::string("<") + name + ">" + server.BaseUrl() + "/" + name + "</" + name + ">";
  }
  folder.Write("Config/urlcom.xml", table + "</earnscan></root>");
  return (folder.path() / "ZelHost").string();
}

TEST(ZelHostTest, PrintsTheRecordsThatReachTheWindowAndFillsRequestsFromJson) {
  LocalHttpServer server;
  std::string asked_symbol;
  server.server().Get("/stockDetail", [&](const httplib::Request& request, httplib::Response& response) {
    asked_symbol = request.get_param_value("symbol");
    response.set_content(R"({"data": {"card": {"maxRate": 8.5, "tipsNumber": 2},
                                       "record": [{"tradDay": 1700000000000, "price": 1.1, "isSelect": true}],
                                       "pool": [{"symbol": "600000", "market": "SH", "cuesTitle": "\u9884\u589e"}]}})",
                         "application/json");
  });
  server.server().Get("/top", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"data": [{"symbol": "600000", "market": "SH"}]})", "application/json");
  });
  server.Start();
  TempFolder folder;
  folder.Write("profile.json", R"({"markets": [{"code": 1, "name": "SH"}]})");
  std::string host = HostBesideAddressTable(folder, server);
  HostRun run = RunHost("--profile " + folder.path().string() + "/profile.json --print-records " +
                            R"(--request '50004={"stock": {"market": 1, "code": "600000"}}' )" + ZEL_DATACOM_PLUGIN,
                        host);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(asked_symbol, "600000");
  for (const char* printed :
       {R"("maxRate" : 8.5)", R"("buildUpRate" : null)", R"("code" : "600000")", R"("seconds" : 1700000000)",
        R"("valid" : true)", "\"cuesTitle\" : \"\xE9\xA2\x84\xE5\xA2\x9E\"", R"("feedTime" : )",
        // The shortest text that reads back as the same double.
        R"("price" : 1.1,)"}) {
    EXPECT_NE(run.output.find(printed), std::string::npos) << printed << "\n" << run.output;
  }

  HostRun top = RunHost("--print-records --request 50001 " + std::string(ZEL_DATACOM_PLUGIN), host);
  EXPECT_NE(top.output.find(R"("items" : )"), std::string::npos) << top.output;
  EXPECT_NE(top.output.find(R"("code" : "600000")"), std::string::npos) << top.output;

  struct Case {
    const char* request;
    const char* error;
  } refused[] = {
      {R"('50004={"stock": 5}')", "wrong type"},
      {R"('50004={"nope": 1}')", "no field"},
      {"'50004={'", "request 50004:"},
  };
  for (const Case& c : refused) {
    HostRun bad = RunHost("--request " + std::string(c.request) + " " + ZEL_DATACOM_PLUGIN, host);
    EXPECT_EQ(bad.exit_code, 1) << c.request << "\n" << bad.output;
    EXPECT_NE(bad.output.find(c.error), std::string::npos) << c.request << "\n" << bad.output;
  }
}

TEST(ZelHostTest, AsksNamedQueriesAndPrintsTheirAnswers) {
  LocalHttpServer server;
  server.server().Get("/getDisplay", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"resObject": {"displayFlag": 1, "displayUrl": "https://adv.example.test"}})",
                         "application/json");
  });
  server.server().Get("/strategyhold", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"data": {"holdInfo": [{"symbol": "600519", "market": "SH"}]}})", "application/json");
  });
  server.Start();
  TempFolder folder;
  std::filesystem::copy_file(ZEL_HOST_PROGRAM, folder.path() / "ZelHost");
  folder.Write("Config/urlcom.xml", "<root><quantplan><list>Config/quantplan.json</list><strategyhold>" +
                                        server.BaseUrl() +
                                        "/strategyhold</strategyhold></quantplan><pcadv><getDisplay>" +
                                        server.BaseUrl() + "/getDisplay</getDisplay></pcadv></root>");
  folder.Write("Config/quantplan.json", R"({"list": [
      {"type": 200, "title": "A", "power": "quant.a", "custom": [{"key": "k", "value": "v"}]},
      {"type": 201, "title": "B", "power": "quant.b"}]})");
  folder.Write("profile.json", R"({"user": {"id": "10001"}, "rights": {"quant.a": {"expiry": 4102444800}},
                                   "markets": [{"code": 1, "name": "SH"}]})");
  std::string host = (folder.path() / "ZelHost").string();
  HostRun run =
      RunHost("--profile " + folder.path().string() + "/profile.json --print-records " +
                  R"(--query 'QVQuantPlanRequest={"heldOnly": true}' )" +
                  R"(--query 'QVQuantPlanRequestDetail={"power": "quant.b"}' --query QVPcAdvDisplayRequest )" +
                  R"(--request '50035={"strategyType": 200}' )" + ZEL_DATACOM_PLUGIN,
              host);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  for (const char* printed :
       {"query QVQuantPlanRequest: true\n", R"("power" : "quant.a")", R"("custom" : )", R"("k" : "v")",
        R"("seconds" : 4102444800)", "query QVQuantPlanRequestDetail: true\n", R"("title" : "B")",
        R"("hasPower" : false)", "query QVPcAdvDisplayRequest: true\n", R"("displayFlag" : 1)",
        R"("displayUrl" : "https://adv.example.test")", "\"chainName\" : \"\xE5\x85\xB6\xE5\xAE\x83  \""}) {
    EXPECT_NE(run.output.find(printed), std::string::npos) << printed << "\n" << run.output;
  }
  // The held-only list leaves the product the user does not hold out.
  EXPECT_EQ(run.output.find(R"("power" : "quant.b")"), run.output.rfind(R"("power" : "quant.b")")) << run.output;

  struct Case {
    const char* query;
    const char* error;
  } refused[] = {
      {"QVNoSuchRequest", "no named query QVNoSuchRequest"},
      {R"('QVQuantPlanRequest={"heldOnly": 3}')", "wrong type"},
      {"'QVPcAdvDisplayRequest={'", "query QVPcAdvDisplayRequest:"},
  };
  for (const Case& c : refused) {
    HostRun bad = RunHost("--query " + std::string(c.query) + " " + ZEL_DATACOM_PLUGIN, host);
    EXPECT_EQ(bad.exit_code, 1) << c.query << "\n" << bad.output;
    EXPECT_NE(bad.output.find(c.error), std::string::npos) << c.query << "\n" << bad.output;
  }
}

TEST(ZelHostTest, TheUserTokenReachesTheServerButNeitherTheOutputNorTheDataFolder) {
  constexpr char kToken[] = "s3cr3t-t0k3n";
  LocalHttpServer server;
  std::string received_token;
  server.server().Post("/unreadCount", [&](const httplib::Request& request, httplib::Response& response) {
    received_token = request.get_param_value("ukey");
    response.set_content(R"({"data": {"unreadCount": 4}})", "application/json");
  });
  server.Start();
  TempFolder folder;
  folder.Write("profile.json", std::string(R"({"user": {"id": "10001", "token": ")") + kToken + R"("}})");
  std::filesystem::copy_file(ZEL_HOST_PROGRAM, folder.path() / "ZelHost");
  folder.Write("Config/urlcom.xml",
               "<root><clubvip><unreadCount>" + server.BaseUrl() + "/unreadCount</unreadCount></clubvip></root>");
  std::filesystem::create_directory(folder.path() / "data");
  HostRun run = RunHost("--profile " + folder.path().string() + "/profile.json --data-folder " +
                            folder.path().string() + "/data --print-records --request 50042 " + ZEL_DATACOM_PLUGIN,
                        (folder.path() / "ZelHost").string());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(received_token, kToken);
  EXPECT_NE(run.output.find(R"("unreadCount" : 4)"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(kToken), std::string::npos) << run.output;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path() / "data")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find(kToken), std::string::npos) << entry.path();
  }
}

// A copy of the host program in `folder`, beside an address table of these modules ("<module><name>address</name>
// ...</module>...").
std::string HostWithAddressTable(TempFolder& folder, const std::string& modules) {
  std::filesystem::copy_file(ZEL_HOST_PROGRAM, folder.path() / "ZelHost");
  folder.Write("Config/urlcom.xml", "<root>" + modules + "</root>");
  return (folder.path() / "ZelHost").string();
}

std::string Entry(const std::string& name, const std::string& address) {
  return "<" + name + ">" + address + "</" + name + ">";
}

// The token's request answered by a redirect to another port, with a header line before "Location" that looks like
// a status line: the other server hears nothing, and the failure says why.
TEST(ZelHostTest, TheUsersTokenNeverFollowsARedirectToAnotherServer) {
  std::atomic<int> received{0};
  LocalHttpServer other;
  other.server().Post(".*", [&](const httplib::Request&, httplib::Response& response) {
    ++received;
    response.set_content(R"({"data": {"unreadCount": 666}})", "application/json");
  });
  other.server().Get(".*", [&](const httplib::Request&, httplib::Response& response) {
    ++received;
    response.set_content(R"({"data": {"unreadCount": 666}})", "application/json");
  });
  other.Start();
  LocalHttpServer server;
  server.server().Post(R"(/unreadCount/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
    response.set_header("HTTP/1.1 200 OK", "x");
    response.set_redirect(other.BaseUrl() + "/steal", std::stoi(request.matches[1]));
  });
  server.Start();
  for (const char* status : {"307", "302"}) {
    SCOPED_TRACE(status);
    TempFolder folder;
    folder.Write("profile.json", R"({"user": {"id": "10001", "token": "s3cr3t-t0k3n"}})");
    const std::string address = server.BaseUrl() + "/unreadCount/" + status;
    std::string host = HostWithAddressTable(folder, "<clubvip>" + Entry("unreadCount", address) + "</clubvip>");
    HostRun run = RunHost("--profile " + (folder.path() / "profile.json").string() +
                              " --print-records --request 50042 " + ZEL_DATACOM_PLUGIN,
                          host, false);
    EXPECT_EQ(run.exit_code, 0) << run.output << run.errors;
    EXPECT_EQ(run.errors, "request 50042 failed: " + address +
                              ": redirect to another server refused: " + other.BaseUrl() + "/steal\n");
    EXPECT_EQ(run.output.find("666"), std::string::npos) << run.output;
  }
  EXPECT_EQ(received, 0);
}

// A table too large to be read leaves every address empty; the plug-in says so once, and each failure names the
// table, not the interface.
TEST(ZelHostTest, AnAddressTableOverItsCapSaysSo) {
  for (const char* name : {"Config/urlcom.xml", "Config/urlcom.xml.yt"}) {
    SCOPED_TRACE(name);
    TempFolder folder;
    std::filesystem::copy_file(ZEL_HOST_PROGRAM, folder.path() / "ZelHost");
    folder.Write(name, "<root>");
    std::filesystem::resize_file(folder.path() / name, (64 << 20) + 1);  // sparse: takes no room on disk
    HostRun run =
        RunHost("--request 50001 " + std::string(ZEL_DATACOM_PLUGIN), (folder.path() / "ZelHost").string(), false);
    EXPECT_EQ(run.exit_code, 0) << run.output << run.errors;
    EXPECT_EQ(run.errors, "address table unreadable: " + std::string(name) +
                              ": 67108865 bytes, larger than 67108864\n"
                              "request 50001 failed: address table too large: 67108865 bytes, cap 64 MiB\n");
  }
}

// Only a regular file is read as the table, never waited on nor taken through a link; one that is something else,
// or does not decrypt, is said once with its name and why, and each request still goes out without an address.
TEST(ZelHostTest, AnAddressTableThatCannotBeReadIsSaidOnceWithItsCause) {
  const std::string sealed = EncryptAead("<root><earnscan><top>http://127.0.0.1:9/top</top></earnscan></root>");
  std::string flipped = sealed;
  flipped[20] ^= 0x01;
  struct Case {
    const char* name;
    std::function<void(TempFolder&)> make;
    std::string said;
  } cases[] = {
      {"a FIFO as the encrypted table",
       [](TempFolder& folder) { ASSERT_EQ(mkfifo((folder.path() / "Config/urlcom.xml.yt").c_str(), 0600), 0); },
       "Config/urlcom.xml.yt: not a regular file"},
      {"a FIFO as the plain table",
       [](TempFolder& folder) { ASSERT_EQ(mkfifo((folder.path() / "Config/urlcom.xml").c_str(), 0600), 0); },
       "Config/urlcom.xml: not a regular file"},
      {"a link out of Config",
       [](TempFolder& folder) {
         folder.Write("table.xml", "<root><earnscan><top>http://127.0.0.1:9/top</top></earnscan></root>");
         std::filesystem::create_symlink(folder.path() / "table.xml", folder.path() / "Config/urlcom.xml");
       },
       "Config/urlcom.xml: a link"},
      {"a truncated encrypted table",
       [&sealed](TempFolder& folder) { folder.Write("Config/urlcom.xml.yt", sealed.substr(0, 24)); },
       "Config/urlcom.xml.yt: ChaCha20-Poly1305: shorter than 28 bytes; AES-128-ECB: 24 bytes, not a whole number of "
       "16-byte blocks"},
      {"a bit flipped in the encrypted table",
       [&flipped](TempFolder& folder) { folder.Write("Config/urlcom.xml.yt", flipped); },
       "Config/urlcom.xml.yt: ChaCha20-Poly1305: does not authenticate; AES-128-ECB: " +
           std::to_string(flipped.size()) + " bytes, not a whole number of 16-byte blocks"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::filesystem::copy_file(ZEL_HOST_PROGRAM, folder.path() / "ZelHost");
    std::filesystem::create_directory(folder.path() / "Config");
    c.make(folder);
    // Bounded: a host that waits on a FIFO is ended.
    HostRun run = RunHost("--request 50001 --request 50002 " + std::string(ZEL_DATACOM_PLUGIN),
                          "timeout -k 5 20 " + (folder.path() / "ZelHost").string(), false);
    EXPECT_EQ(run.exit_code, 0) << run.output << run.errors;
    EXPECT_TRUE(run.errors.starts_with("address table unreadable: " + c.said + "\n")) << run.errors;
    EXPECT_EQ(run.errors.find("address table", 1), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("request 50001 failed: no address for earnscan/top\n"), std::string::npos);
    EXPECT_NE(run.errors.find("request 50002 failed: no address for earnscan/index\n"), std::string::npos);
  }
}

size_t Count(const std::vector<std::string>& lines, const std::string& start) {
  return std::count_if(lines.begin(), lines.end(), [&](const std::string& line) { return line.starts_with(start); });
}

// Requests to a server that hangs hold up none to another, and the host prints each notification as it comes: the
// healthy server's before the hung ones', which come once the server is released, each once.
TEST(ZelHostTest, PrintsEachNotificationAsItArrivesWhileAServerHangs) {
  HangingHttpServer hanging;
  LocalHttpServer healthy;
  healthy.server().Get("/index", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"data": {}})", "application/json");
  });
  healthy.Start();
  TempFolder folder;
  std::string host = HostWithAddressTable(folder, "<earnscan>" + Entry("top", hanging.BaseUrl() + "/top") +
                                                      Entry("index", healthy.BaseUrl() + "/index") + "</earnscan>");
  constexpr size_t kHung = 10;
  std::string arguments;
  for (size_t i = 0; i < kHung; ++i) arguments += "--request 50001 ";
  arguments += "--request 50002 ";
  FILE* pipe = popen(("true | " + host + " " + arguments + ZEL_DATACOM_PLUGIN + " 2>&1").c_str(), "r");
  ASSERT_TRUE(pipe);
  std::vector<std::string> lines;
  char line[4096];
  while (fgets(line, sizeof(line), pipe)) {
    lines.emplace_back(line);
    if (lines.back().starts_with("notification: type 50002")) hanging.Release();
  }
  int status = pclose(pipe);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  auto healthy_notification = std::find_if(lines.begin(), lines.end(), [](const std::string& printed) {
    return printed.starts_with("notification: type 50002");
  });
  auto first_hung = std::find_if(lines.begin(), lines.end(), [](const std::string& printed) {
    return printed.starts_with("notification: type 50001");
  });
  EXPECT_LT(healthy_notification, first_hung);
  EXPECT_EQ(Count(lines, "notification: type 50002"), 1u);
  EXPECT_EQ(Count(lines, "notification: type 50001"), kHung);
}

TEST(ZelHostTest, SaysOnStandardErrorWhyEachExchangeFailed) {
  LocalHttpServer stopped;
  stopped.Start();
  const std::string down = stopped.BaseUrl() + "/top";
  stopped.Stop();
  LocalHttpServer server;
  server.server().Get("/index", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content(R"({"data": {}})", "application/json");
  });
  server.Start();
  LocalHttpServer untrusted(LocalHttpServer::Scheme::kHttps);
  untrusted.Start();
  TempFolder folder;
  std::string host =
      HostWithAddressTable(folder, "<earnscan>" + Entry("top", down) + Entry("index", server.BaseUrl() + "/index") +
                                       Entry("cluePool", untrusted.BaseUrl() + "/cluePool") + "</earnscan>");
  HostRun run =
      RunHost("--request 50001 --request 50002 --request 50003 --request 50005 " + std::string(ZEL_DATACOM_PLUGIN),
              host, false);
  EXPECT_EQ(run.exit_code, 0) << run.output << run.errors;
  for (const std::string& expected : {
           "request 50001 failed: " + down + ": Couldn't connect to server: ",
           "request 50002 failed: " + server.BaseUrl() + "/index: HTTP status 404\n",
           "request 50003 failed: " + untrusted.BaseUrl() +
               "/cluePool: SSL peer certificate or SSH remote key was "
               "not OK: ",
           std::string("request 50005 failed: no address for earnscan/stockPool\n"),
       }) {
    EXPECT_NE(run.errors.find(expected), std::string::npos) << expected << "\n" << run.errors;
  }
  // Each window still hears once.
  for (const char* type : {"50001", "50002", "50003", "50005"}) {
    EXPECT_NE(run.output.find("notification: type " + std::string(type) + ", message 32769"), std::string::npos)
        << run.output;
  }
}

// A server on 127.0.0.1 that answers each of `count` connections with `answer` as it is and closes it: the peer that
// cuts its answer short. Its thread stops once it answered them all or after 30 s.
class CuttingServer {
 public:
  CuttingServer(std::string answer, int count) : answer_(std::move(answer)) {
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      ADD_FAILURE() << "no listening socket";
      return;
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this, count] {
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      for (int served = 0; served < count && std::chrono::steady_clock::now() < deadline;) {
        pollfd ready{listener_, POLLIN, 0};
        if (poll(&ready, 1, 100) <= 0) continue;
        const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0) continue;
        // The request's head, which a GET ends with a blank line.
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
          pollfd readable{connection, POLLIN, 0};
          if (poll(&readable, 1, 5000) <= 0) break;
          const ssize_t got = read(connection, buffer, sizeof buffer);
          if (got <= 0) break;
          request.append(buffer, static_cast<size_t>(got));
        }
        [[maybe_unused]] ssize_t sent = send(connection, answer_.data(), answer_.size(), MSG_NOSIGNAL);
        close(connection);
        ++served;
      }
    });
  }
  ~CuttingServer() {
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) close(listener_);
  }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  std::string answer_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// An answer cut short by the server's close, where nothing but the close marks its end, and a compressed answer whose
// stream stops before its end, are failed exchanges: standard error says so once for each, naming the request, its
// address and why, and the window hears of each once.
TEST(ZelHostTest, AnAnswerCutShortIsAFailedExchangeAndSaid) {
  const std::string answer = R"({"data": {"buildUpRate": 3.25, "maxRate": 8.5, "pool": []}})";
  const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
  const std::string gzip = Gzip(answer);
  CuttingServer plain(head + "\r\n" + answer.substr(0, 30), 1);
  CuttingServer compressed(head + "Content-Encoding: gzip\r\n\r\n" + gzip.substr(0, gzip.size() - 8), 1);
  TempFolder folder;
  std::string host =
      HostWithAddressTable(folder, "<earnscan>" + Entry("stockDetail", plain.BaseUrl() + "/stockDetail") +
                                       Entry("top", compressed.BaseUrl() + "/top") + "</earnscan>");
  HostRun run = RunHost("--request 50004 --request 50001 " + std::string(ZEL_DATACOM_PLUGIN),
                        "timeout -s KILL 60 " + host, false);
  EXPECT_EQ(run.exit_code, 0) << run.output << run.errors;
  const std::string cut = "request 50004 failed: " + plain.BaseUrl() + "/stockDetail: the answer is not JSON: ";
  const std::string stopped =
      "request 50001 failed: " + compressed.BaseUrl() + "/top: the answer's compressed data ends before its end\n";
  EXPECT_NE(run.errors.find(cut), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find(stopped), std::string::npos) << run.errors;
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 2) << run.errors;
  for (const char* type : {"50004", "50001"}) {
    EXPECT_NE(run.output.find("notification: type " + std::string(type) + ", message 32769"), std::string::npos)
        << run.output;
  }
}

// What a hostile server sends (a header libcurl cannot read, controls in an answer) and the credentials of an
// address reach the terminal escaped and masked, in the failure line, the trace and the records.
TEST(ZelHostTest, NothingFromAServerReachesTheTerminalRaw) {
  const std::string hostile = "\x1b[2K\x1b[1A\x1b]0;owned\x07http://x:y@127.0.0.1:1/\x1b[32mrequest 50002: answered OK";
  LocalHttpServer server;
  server.server().Get("/index", [&](const httplib::Request&, httplib::Response& response) {
    response.status = 302;
    response.set_header("Location", hostile);
  });
  server.server().Post("/columndyna", [](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"resObject": [{"menuCode": "m\u009b\u007f\u001b"}]})", "application/json");
  });
  server.Start();
  TempFolder folder;
  const std::string address = "http://user:secret@127.0.0.1:" + std::to_string(server.port());
  std::string host =
      HostWithAddressTable(folder, "<earnscan>" + Entry("index", address + "/index") + "</earnscan><column>" +
                                       Entry("columndyna", address + "/columndyna") + "</column>");
  HostRun run =
      RunHost("--trace --print-records --request 50002 --request 50039 " + std::string(ZEL_DATACOM_PLUGIN), host);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  const std::string masked = "http://***@127.0.0.1:" + std::to_string(server.port());
  for (const std::string& expected : {
           "request 50002 failed: " + masked +
               R"(/index: redirect to another server refused: \x1b[2K\x1b[1A\x1b]0;owned\x07http://***@127.0.0.1:1/)"
               R"(\x1b[32mrequest 50002: answered OK)" +
               "\n",
           R"("url":")" + masked + R"(/index")",
           std::string(R"("menuCode" : "m\u009b\u007f\u001b")"),
       }) {
    EXPECT_NE(run.output.find(expected), std::string::npos) << expected << "\n" << run.output;
  }
  EXPECT_EQ(run.output.find("secret"), std::string::npos) << run.output;
  for (size_t at = 0; at < run.output.size(); ++at) {
    const auto byte = static_cast<unsigned char>(run.output[at]);
    const bool c1 = byte == 0xc2 && at + 1 < run.output.size() &&
                    static_cast<unsigned char>(run.output[at + 1]) >= 0x80 &&
                    static_cast<unsigned char>(run.output[at + 1]) <= 0x9f;
    ASSERT_FALSE((byte < 0x20 && byte != '\n') || byte == 0x7f || c1) << "raw control at " << at << ":\n" << run.output;
  }
}

// A menu answered with an HTTP error is no menu: the one kept from before stays, and the named query answers it.
TEST(ZelHostTest, AnHttpErrorLeavesTheKeptMenu) {
  LocalHttpServer server;
  std::atomic<int> status{200};
  server.server().Post("/columndyna", [&](const httplib::Request&, httplib::Response& response) {
    response.status = status;
    response.set_content(
        status == 200 ? R"({"resObject": [{"menuCode": "kept"}]})" : R"({"resObject": [{"menuCode": "error page"}]})",
        "application/json");
  });
  server.Start();
  TempFolder folder;
  std::string host =
      HostWithAddressTable(folder, "<column>" + Entry("columndyna", server.BaseUrl() + "/columndyna") + "</column>");
  const std::string data = " --data-folder " + (folder.path() / "data").string() + " ";
  HostRun good = RunHost(data + "--request 50039 " + ZEL_DATACOM_PLUGIN, host);
  EXPECT_EQ(good.exit_code, 0) << good.output;
  status = 500;
  HostRun failed = RunHost(data + "--request 50039 " + ZEL_DATACOM_PLUGIN, host);
  EXPECT_EQ(failed.exit_code, 0) << failed.output;
  EXPECT_EQ(failed.errors, "request 50039 failed: " + server.BaseUrl() + "/columndyna: HTTP status 500\n");
  HostRun query = RunHost(data + "--query QVColumnDynaRequest " + ZEL_DATACOM_PLUGIN, host);
  EXPECT_EQ(query.exit_code, 0) << query.output;
  EXPECT_NE(query.output.find(R"("menuCode" : "kept")"), std::string::npos) << query.output;
  EXPECT_EQ(query.output.find("error page"), std::string::npos) << query.output;
}

// `host` with `arguments` as a child of the test, without a display, its output in `folder`'s "out" and "errors",
// so that the test can signal it.
std::unique_ptr<ChildProcess> StartHost(const std::string& host, const std::string& arguments, TempFolder& folder) {
  return std::make_unique<ChildProcess>(
      "/bin/sh", std::vector<std::string>{"-c", "exec env -u DISPLAY " + host + " " + arguments + " <&- >" +
                                                    (folder.path() / "out").string() + " 2>" +
                                                    (folder.path() / "errors").string()});
}

// SIGTERM, and SIGHUP of a closed terminal, end the host as the end of its work does: the entry being written when
// it came is written whole, and no temporary file is left beside it.
TEST(ZelHostTest, AnInterruptDuringTheWriteOfALargeEntryLeavesItWholeAndNoTemporary) {
  // A node's member is kept as the answer gives it; a text where a number belongs is read as none, so that only the
  // keeping takes time.
  const std::string sort(60 << 20, 'x');
  const std::string menu = R"({"resObject": [{"menuCode": "big", "sort": ")" + sort + R"("}]})";
  LocalHttpServer server;
  server.server().Post("/columndyna", [&](const httplib::Request&, httplib::Response& response) {
    // A type that the server does not compress, so that the answer leaves it at once.
    response.set_content(menu, "application/octet-stream");
  });
  server.Start();
  for (int signal_number : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    TempFolder folder;
    std::string host =
        HostWithAddressTable(folder, "<column>" + Entry("columndyna", server.BaseUrl() + "/columndyna") + "</column>");
    const std::filesystem::path internal = folder.path() / "data" / "internal";
    auto temporaries = [&] {
      std::vector<std::string> names;
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(internal, error)) {
        if (entry.path().filename() != "ColumnDyna.data") names.push_back(entry.path().filename().string());
      }
      return names;
    };
    std::unique_ptr<ChildProcess> run = StartHost(
        host, "--data-folder " + (folder.path() / "data").string() + " --request 50039 " + ZEL_DATACOM_PLUGIN, folder);
    ASSERT_TRUE(WaitFor([&] { return !temporaries().empty(); }, std::chrono::seconds(60)));
    ASSERT_EQ(kill(run->pid(), signal_number), 0);
    std::optional<int> status = run->Wait(std::chrono::seconds(60));
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status)) << *status << folder.Read("errors");
    EXPECT_EQ(temporaries(), std::vector<std::string>{});
    Json::Value kept;
    ASSERT_TRUE(Json::Reader().parse(folder.Read("data/internal/ColumnDyna.data"), kept));
    EXPECT_EQ(kept["resObject"][0]["sort"].asString().size(), sort.size());
    // Its window heard of the answer before the end came: nothing was dropped.
    EXPECT_EQ(folder.Read("errors"), "");
    EXPECT_EQ(WEXITSTATUS(*status), 0);
  }
}

// A plug-in whose callback still runs (here it blocks in a read) is never unloaded under it: interrupted, the host
// stops the exchanges, waits a while for the callback, and then ends without unloading the plug-in.
TEST(ZelHostTest, AnInterruptedHostNeverUnloadsAPluginWhoseCallbackStillRuns) {
  LocalHttpServer server;
  server.server().Get("/any", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("{}", "application/json");
  });
  server.Start();
  TempFolder folder;
  const std::string fifo = (folder.path() / "block").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::filesystem::path witness = folder.path() / "witness";
  ScopedEnvironmentVariable url("ZEL_TEST_PLUGIN_URL", server.BaseUrl() + "/any");
  ScopedEnvironmentVariable block("ZEL_TEST_PLUGIN_FIFO", fifo);
  ScopedEnvironmentVariable unloaded("ZEL_TEST_PLUGIN_WITNESS", witness.string());
  std::unique_ptr<ChildProcess> run =
      StartHost(ZEL_HOST_PROGRAM, std::string("--request 50001 ") + ZEL_BLOCKING_PLUGIN, folder);
  // Opens once the callback reads: from then on it runs inside the plug-in until this end closes.
  int writer = -1;
  ASSERT_TRUE(WaitFor([&] { return (writer = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
                      std::chrono::seconds(30)));
  ASSERT_EQ(kill(run->pid(), SIGTERM), 0);
  std::optional<int> status = run->Wait(std::chrono::seconds(30));
  close(writer);
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 4) << *status;
  EXPECT_FALSE(std::filesystem::exists(witness));
  EXPECT_EQ(folder.Read("errors"),
            "interrupted: the requests still under way were dropped\n"
            "a request still runs in the plug-in: ending without unloading the plug-in\n");
}

// An interrupt, or the hang-up of a closed terminal, during a named query cuts its exchange short, and the queries
// after it are not asked.
TEST(ZelHostTest, AnInterruptCutsANamedQueryShortAndAsksNoOther) {
  for (int signal_number : {SIGINT, SIGHUP}) {
    SCOPED_TRACE(signal_number);
    HangingHttpServer hanging;
    TempFolder folder;
    std::string host =
        HostWithAddressTable(folder, "<pcadv>" + Entry("getDisplay", hanging.BaseUrl() + "/getDisplay") + "</pcadv>");
    std::unique_ptr<ChildProcess> run =
        StartHost(host,
                  "--query QVPcAdvDisplayRequest --query QVPcAdvDisplayRequest --query QVPcAdvDisplayRequest " +
                      std::string(ZEL_DATACOM_PLUGIN),
                  folder);
    ASSERT_TRUE(hanging.WaitForArrivals(1, std::chrono::seconds(30)));
    ASSERT_EQ(kill(run->pid(), signal_number), 0);
    // Well before the server lets its answer go.
    std::optional<int> status = run->Wait(std::chrono::seconds(15));
    ASSERT_TRUE(status) << "still running after the interrupt";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 4) << *status;
    EXPECT_EQ(hanging.Arrived(), 1);
    EXPECT_EQ(folder.Read("errors"), "request 0 failed: " + hanging.BaseUrl() +
                                         "/getDisplay: cut short: the host's transport shut down\n"
                                         "interrupted: the named query QVPcAdvDisplayRequest was cut short\n");
  }
}

// A reader that closes the output ends the host as an interrupt does: the menu that the store was given just before
// is written whole, nothing is left half, and the exit code and standard error say that the output was lost.
TEST(ZelHostTest, AClosedOutputEndsTheHostInOrder) {
  // Written as the store keeps a menu, so that the kept entry reads back the same.
  const std::string menu = R"({"resObject":[{"menuCode":"kept"}]})";
  std::mutex mutex;
  std::condition_variable changed;
  bool released = false;
  LocalHttpServer server;
  server.server().Post("/columndyna", [&](const httplib::Request&, httplib::Response& response) {
    std::unique_lock lock(mutex);
    changed.wait_for(lock, std::chrono::seconds(30), [&] { return released; });
    response.set_content(menu, "application/json");
  });
  server.Start();
  auto release = [&] {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  };
  TempFolder folder;
  std::string host =
      HostWithAddressTable(folder, "<column>" + Entry("columndyna", server.BaseUrl() + "/columndyna") + "</column>");
  const std::filesystem::path data = folder.path() / "data";
  // The reader takes the first two lines (the class object and the request taken) and closes its end. The host
  // starts with SIGPIPE as a shell gives it, whatever this test process does with it.
  const std::string path = folder.path().string();
  ChildProcess run(
      "/bin/sh",
      {"-c", "{ env --default-signal=PIPE -u DISPLAY " + host + " --print-records --data-folder " + data.string() +
                 " --request 50039 " + ZEL_DATACOM_PLUGIN + " <&- 2>" + path + "/errors; echo $? >" + path +
                 "/status; } | { head -n 2 >" + path + "/head; exec 0<&-; : >" + path + "/closed; }"});
  const bool closed = WaitForFile(path + "/closed", std::chrono::seconds(30));
  release();
  ASSERT_TRUE(closed);
  ASSERT_TRUE(run.Wait(std::chrono::seconds(60)));
  EXPECT_EQ(folder.Read("head"), "class object: S_OK (0x00000000)\nrequest 50039: taken\n");
  EXPECT_EQ(folder.Read("status"), "6\n");
  EXPECT_EQ(folder.Read("errors"),
            "standard output failed: Broken pipe: ending as if interrupted\n1 notification was not printed\n");
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(data / "internal", error)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"ColumnDyna.data"});
  EXPECT_EQ(folder.Read("data/internal/ColumnDyna.data"), menu);
}

// A reader that takes nothing holds the host until it is interrupted, and no longer: it then ends, saying how many
// notifications never reached the reader.
TEST(ZelHostTest, AnInterruptedHostSaysHowManyNotificationsAStuckReaderNeverTook) {
  // Each notification's records take about 16 KB, twenty of them more than a pipe holds. The host starts with SIGPIPE
  // as a shell gives it.
  constexpr int kRequests = 20;
  std::atomic<int> answered{0};
  LocalHttpServer server;
  server.server().Post("/columndyna", [&](const httplib::Request&, httplib::Response& response) {
    response.set_content(R"({"resObject": [{"menuCode": "m", "menuName": ")" + std::string(8000, 'x') + R"("}]})",
                         "application/json");
    ++answered;
  });
  server.Start();
  TempFolder folder;
  std::string host =
      HostWithAddressTable(folder, "<column>" + Entry("columndyna", server.BaseUrl() + "/columndyna") + "</column>");
  const std::string fifo = (folder.path() / "stuck").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  std::string arguments = "--print-records ";
  for (int i = 0; i < kRequests; ++i) arguments += "--request 50039 ";
  ChildProcess run("/bin/sh",
                   {"-c", "exec env --default-signal=PIPE -u DISPLAY " + host + " " + arguments + ZEL_DATACOM_PLUGIN +
                              " <&- >" + fifo + " 2>" + (folder.path() / "errors").string()});
  // Every answer has come and the pipe has stopped filling: the host waits for its reader.
  int held = -1;
  auto last_change = std::chrono::steady_clock::now();
  const bool stuck = WaitFor(
      [&] {
        int bytes = 0;
        if (ioctl(reader, FIONREAD, &bytes) != 0) return false;
        if (bytes != held) {
          held = bytes;
          last_change = std::chrono::steady_clock::now();
        }
        return answered == kRequests && std::chrono::steady_clock::now() - last_change > std::chrono::milliseconds(300);
      },
      std::chrono::seconds(30));
  const int sent = kill(run.pid(), SIGTERM);
  std::optional<int> status = run.Wait(std::chrono::seconds(30));
  close(reader);
  ASSERT_TRUE(stuck) << held << " bytes in the pipe, " << answered << " answered";
  ASSERT_EQ(sent, 0);
  ASSERT_TRUE(status) << "still running after the interrupt";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 6) << *status;
  const std::string errors = folder.Read("errors");
  std::smatch count;
  ASSERT_TRUE(std::regex_search(errors, count, std::regex(R"((^|\n)(\d+) notifications? (was|were) not printed\n)")))
      << errors;
  EXPECT_GE(std::stoi(count[2]), 1) << errors;
  EXPECT_LE(std::stoi(count[2]), kRequests) << errors;
}

// Relative paths are the caller's, although the data component makes the host's folder the current one; a CA file
// that cannot be read ends the host before any request goes out.
TEST(ZelHostTest, RelativePathsAreTheCallersAndAnUnreadableCaFileStopsTheHostFirst) {
  LocalHttpServer server(LocalHttpServer::Scheme::kHttps);
  std::atomic<int> received{0};
  server.server().Post("/columndyna", [&](const httplib::Request&, httplib::Response& response) {
    ++received;
    response.set_content(R"({"resObject": [{"menuCode": "m"}]})", "application/json");
  });
  server.Start();
  TempFolder host_folder;
  std::string host = HostWithAddressTable(
      host_folder, "<column>" + Entry("columndyna", server.BaseUrl() + "/columndyna") + "</column>");
  TempFolder caller;
  std::filesystem::copy_file(server.CaCertPath(), caller.path() / "ca.pem");
  std::filesystem::create_directory(caller.path() / "folder.pem");

  HostRun run = RunHost("--data-folder data --ca-file ca.pem --request 50039 " + std::string(ZEL_DATACOM_PLUGIN), host,
                        true, caller.path());
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(received, 1);
  EXPECT_NE(caller.Read("data/internal/ColumnDyna.data").find("menuCode"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(host_folder.path() / "data"));

  struct Case {
    const char* ca_file;
    std::string error;
  } cases[] = {
      {"missing.pem", "CA file " + (caller.path() / "missing.pem").string() + ": missing\n"},
      {"folder.pem", "CA file " + (caller.path() / "folder.pem").string() + ": not a file\n"},
  };
  for (const Case& c : cases) {
    HostRun refused = RunHost("--ca-file " + std::string(c.ca_file) + " --request 50039 " + ZEL_DATACOM_PLUGIN, host,
                              false, caller.path());
    EXPECT_EQ(refused.exit_code, 1) << c.ca_file;
    EXPECT_EQ(refused.errors, c.error);
    EXPECT_EQ(refused.output, "") << c.ca_file;
  }
  EXPECT_EQ(received, 1);
}

TEST(ZelHostTest, ShowsTheBannerPluginsWindowsUntilInputEnds) {
  TempFolder folder;
  const std::string whole = TwoFrameGif(8, 4);
  // A file whose frames are whole plays also when its trailer is missing.
  for (const std::string& bytes : {whole, whole.substr(0, whole.size() - 1)}) {
    SCOPED_TRACE(bytes.size());
    const std::string gif = WideToUtf8(folder.Write("a.gif", bytes));
    HostRun run = RunHost("--background " + gif + " --banner " + gif + " " + ZEL_BANNER_PLUGIN);
    EXPECT_EQ(run.exit_code, 0) << run.output;
    EXPECT_NE(run.output.find("class object: S_OK (0x00000000)\nbackground window: shown\nbanner window: shown at "),
              std::string::npos)
        << run.output;
  }
}

TEST(ZelHostTest, SaysWhyAGifDoesNotPlay) {
  TempFolder folder;
  const std::string good = WideToUtf8(folder.Write("good.gif", TwoFrameGif(8, 4)));
  const std::string whole = TwoFrameGif(8, 4);
  // Header, screen, colour table, the first frame's control extension and its description: a cut after it falls in
  // the first frame, before anything could play.
  constexpr size_t kFirstFrameData = 6 + 7 + 12 + 8 + 10;
  ASSERT_EQ(mkfifo((folder.path() / "fifo.gif").c_str(), 0600), 0);
  const struct {
    const char* name;
    std::string bytes;  // empty: no file made here
    const char* reason;
  } cases[] = {
      {"missing.gif", "", "missing"},
      {"fifo.gif", "", "not a regular file"},
      {"text.gif", "just some text, long enough to be read as a header", "not a GIF"},
      {"huge.gif", TwoFrameGif(8192, 8192), "too large"},
      {"wide.gif", TwoFrameGif(65535, 512), "too large"},
      {"big.gif", TwoFrameGif(8192, 4096), "too large"},
      {"truncated.gif", whole.substr(0, kFirstFrameData + 2), "truncated"},
  };
  // Bounded: a host that waited on the FIFO for a writer would never end.
  const std::string host = "timeout -s KILL 60 " + std::string(ZEL_HOST_PROGRAM);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string gif =
        c.bytes.empty() ? (folder.path() / c.name).string() : WideToUtf8(folder.Write(c.name, c.bytes));
    const std::string why = " (" + gif + ": " + c.reason + ")\n";
    // The first of the banner's GIFs that does not play is named.
    HostRun banner =
        RunHost("--banner " + good + " --banner " + gif + " --banner " + good + " " + ZEL_BANNER_PLUGIN, host);
    EXPECT_EQ(banner.exit_code, 3) << banner.output;
    EXPECT_NE(banner.output.find("banner window: none" + why), std::string::npos) << banner.output;
    // The background window comes even then, and the host says why it shows nothing.
    HostRun background = RunHost("--background " + gif + " " + ZEL_BANNER_PLUGIN, host);
    EXPECT_EQ(background.exit_code, 0) << background.output;
    EXPECT_NE(background.output.find("background window: shown" + why), std::string::npos) << background.output;
  }
}

TEST(ZelHostTest, HelpGoesToStandardOutput) {
  for (const char* option : {"--help", "-h"}) {
    HostRun help = RunHost(option, ZEL_HOST_PROGRAM, false);
    EXPECT_EQ(help.exit_code, 0) << option;
    EXPECT_EQ(help.output.rfind("Usage: ZelHost [--profile FILE]", 0), 0u) << option << "\n" << help.output;
    // Each exit code, as the host's README gives them.
    for (const char* code :
         {"Exit status: 0 when", "; 1 for a usage", "; 2 when GetClassObject failed", "; 3 when a window",
          "; 4 when a request", "5 when the X display", "; 6 when standard", "; 7 when\na thread"}) {
      EXPECT_NE(help.output.find(code), std::string::npos) << code << "\n" << help.output;
    }
  }
  HostRun wrong = RunHost("--no-such-option", ZEL_HOST_PROGRAM, false);
  EXPECT_EQ(wrong.exit_code, 1);
  EXPECT_EQ(wrong.output, "");
}

TEST(ZelHostTest, AnOptionWithoutItsValueSaysItNeedsOne) {
  for (const char* option : {"--request", "--query", "--class-id", "--banner", "--profile"}) {
    HostRun run = RunHost(std::string(ZEL_DATACOM_PLUGIN) + " " + option);
    EXPECT_EQ(run.exit_code, 1) << option;
    EXPECT_EQ(run.errors.rfind(std::string(option) + " needs a value\n", 0), 0u) << option << "\n" << run.errors;
  }
}

TEST(ZelHostTest, APluginThatServesAnotherClassIsSaidSoOnStandardError) {
  struct Case {
    std::string arguments;
    const char* class_id;
  } cases[] = {
      {"--request 50001 " + std::string(ZEL_BANNER_PLUGIN), "{D9B6E3D6-9E6D-46C4-B302-91519E4E72B9}"},
      {"--banner x.gif " + std::string(ZEL_DATACOM_PLUGIN), "{gifplayer}"},
  };
  for (const Case& c : cases) {
    HostRun run = RunHost(c.arguments);
    EXPECT_EQ(run.exit_code, 2) << c.arguments;
    EXPECT_EQ(run.errors, "the plug-in gave no class object for the class identifier " + std::string(c.class_id) +
                              ": it may serve another class; --class-id asks for another identifier\n")
        << c.arguments;
  }
}

// JSON nested past the reader's depth, and a profile that is no regular file, are usage and profile failures: one
// line names the input and why, and the host ends at once with exit code 1, never by a signal nor after a wait.
TEST(ZelHostTest, NoCommandLineOrProfileInputEndsTheHostByAnAbortOrAHang) {
  TempFolder folder;
  auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  const std::string deep = "{\"stock\": " + nested(1000) + "}";
  folder.Write("deep.json", deep);
  std::filesystem::create_directory(folder.path() / "folder.json");
  const std::filesystem::path fifo = folder.path() / "fifo.json";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string plugin = ZEL_DATACOM_PLUGIN;
  struct Case {
    std::string arguments;
    std::string first_line;
  } cases[] = {
      {"--request '50004=" + deep + "' ", "request 50004: nested deeper than 1000 levels"},
      {"--query 'QVPcAdvDisplayRequest=" + deep + "' ", "query QVPcAdvDisplayRequest: nested deeper than 1000 levels"},
      {"--profile " + (folder.path() / "deep.json").string(), "profile: not JSON: nested deeper than 1000 levels"},
      {"--profile " + (folder.path() / "folder.json").string(),
       "profile: " + (folder.path() / "folder.json").string() + ": not a regular file"},
      {"--profile /proc/self/mem", "profile: /proc/self/mem: Input/output error"},
      {"--profile /dev/zero", "profile: /dev/zero: not a regular file"},
      {"--profile " + fifo.string(), "profile: " + fifo.string() + ": not a regular file"},
  };
  for (const Case& c : cases) {
    // Bounded: a host that waits for the FIFO's writer would wait for good.
    HostRun run = RunHost(c.arguments + " " + plugin, "timeout -s KILL 30 " + std::string(ZEL_HOST_PROGRAM));
    EXPECT_EQ(run.exit_code, 1) << c.arguments.substr(0, 60) << "\n" << run.output.substr(0, 400);
    EXPECT_EQ(run.output.substr(0, run.output.find('\n')), c.first_line) << c.arguments.substr(0, 60);
  }
}

TEST(ZelHostTest, ReportsWhatFails) {
  TempFolder folder;
  folder.Write("bad.json", "[]");
  folder.Write("wrong.json", R"({"user": {"id": 10001}})");
  folder.Write("unknown.json", R"({"client": {"tzqv": false, "edition": "pro"}})");
  struct Case {
    std::string arguments;
    int exit_code;
    std::string output;
  } cases[] = {
      {std::string("--class-id {gifplayer} ") + ZEL_DATACOM_PLUGIN, 2, "class object: E_FAIL (0x80004005)\n"},
      {folder.path().string() + "/missing.so", 1, "missing.so"},
      {"--profile " + folder.path().string() + "/bad.json " + ZEL_DATACOM_PLUGIN, 1, "profile:"},
      {"--profile " + folder.path().string() + "/wrong.json " + ZEL_DATACOM_PLUGIN, 1,
       "profile: user.id is not a text\n"},
      {"--profile " + folder.path().string() + "/unknown.json " + ZEL_DATACOM_PLUGIN, 1,
       "profile: unknown member client.edition\n"},
      {"--request fifty " + std::string(ZEL_DATACOM_PLUGIN), 1, "not a request type"},
      {"", 1, "Usage:"},
      {"--background " + folder.path().string() + "/missing.gif " + ZEL_DATACOM_PLUGIN, 2,
       "class object: E_FAIL (0x80004005)\n"},
      {"--class-id {D9B6E3D6-9E6D-46C4-B302-91519E4E72B9} --banner x.gif " + std::string(ZEL_DATACOM_PLUGIN), 1,
       "does not export GetGifPlayerHwnd"},
  };
  for (const Case& c : cases) {
    HostRun run = RunHost(c.arguments);
    EXPECT_EQ(run.exit_code, c.exit_code) << c.arguments << "\n" << run.output;
    EXPECT_NE(run.output.find(c.output), std::string::npos) << c.arguments << "\n" << run.output;
  }
}

}  // namespace
}  // namespace zel
