// The host program's exchanges with the data component's servers: the trace of what each exchange asked, and
// steps taken in the order given.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "tests/support/host_run.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

constexpr char kToken[] = "s3cr3t-t0k3n";

// A copy of ZelHost beside an address table that names this server for the interfaces below; the server answers
// each with its answer here, or "{}".
class ZelHostExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto answer = [this](const httplib::Request& request, httplib::Response& response) {
      if (request.path == "/column/columndyna") std::this_thread::sleep_for(std::chrono::milliseconds(300));
      std::lock_guard lock(mutex_);
      auto found = answers_.find(request.path);
      response.set_content(found == answers_.end() ? "{}" : found->second, "application/json");
    };
    server_.server().Get(R"(/.*)", answer);
    server_.server().Post(R"(/.*)", answer);
    server_.Start();
    std::string table = "<root>";
    for (auto [module, names] : std::map<std::string, std::vector<std::string>>{
             {"earnscan", {"stockDetail"}},
             {"renewnotice", {"renewQuery"}},
             {"column", {"columndyna"}},
             {"courseadv", {"close"}},
             {"clubvip", {"unreadCount"}},
             {"pcadv", {"getDisplay"}},
             {"themetrack", {"list"}},
             {"quantplan", {"strategyhold"}},
             {"multiscreen", {"stockPool"}},
         }) {
      table += "<" + module + ">";
      for (const std::string& name : names) {
        table += "<" + name + ">" + Address(module, name) + "</" + name + ">";
      }
      table += "</" + module + ">";
    }
    folder_.Write("Config/urlcom.xml", table + "</root>");
    folder_.Write("profile.json", std::string(R"({"user": {"id": "10001", "token": ")") + kToken +
                                      R"(", "groups": {"A": "course-a", "B": "course-\"b"}},
                                      "client": {"version": "3.2.1.0"}, "markets": [{"code": 1, "name": "SH"}]})");
    std::filesystem::create_directory(folder_.path() / "data");
    std::filesystem::copy_file(ZEL_HOST_PROGRAM, folder_.path() / "ZelHost");
  }

  std::string Address(const std::string& module, const std::string& name) const {
    return server_.BaseUrl() + "/" + module + "/" + name;
  }
  void SetAnswer(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    answers_[path] = std::move(body);
  }
  HostRun Run(const std::string& arguments) {
    return RunHost(
        "--profile " + (folder_.path() / "profile.json").string() + " " + arguments + " " + ZEL_DATACOM_PLUGIN,
        (folder_.path() / "ZelHost").string());
  }
  std::string DataFolder() const { return (folder_.path() / "data").string(); }
  std::string BaseUrl() const { return server_.BaseUrl(); }

 private:
  LocalHttpServer server_;
  TempFolder folder_;
  std::mutex mutex_;
  std::map<std::string, std::string> answers_;
};

TEST_F(ZelHostExchangeTest, TracesWhatEachExchangeAskedBeforeItGoesOut) {
  HostRun run = Run(R"(--trace --request '50004={"stock": {"market": 1, "code": "600000"}}' )"
                    R"(--request '50057={"courseNos": ["A", "B"], "renewFlag": true}' --request 50039 )"
                    R"(--request '50020={"courseNo": "c-1"}' --request 50042 --request 50021 )"
                    R"(--query QVPcAdvDisplayRequest)");
  ASSERT_EQ(run.exit_code, 0) << run.output;
  struct Case {
    const char* name;
    std::string line;
    const char* after;  // the line that follows the exchange's: it is written while the sender runs
  } cases[] = {
      {"a GET with parameters",
       R"(exchange: {"type":50004,"sender":"GET","url":")" + Address("earnscan", "stockDetail") +
           R"(","params":[["market","SH"],["symbol","600000"],["change","0"]],"body":"","firstOption":4,)"
           R"("secondOption":0,"notify":0,"cacheMode":0,"cacheKey":""})",
       "request 50004: taken"},
      {"a POST with a body",
       R"(exchange: {"type":50057,"sender":"POST","url":")" + Address("renewnotice", "renewQuery") +
           R"(","params":[],"body":"{\"courseNos\":[\"course-a\", \"course-\\\"b\"],\"renewFlag\":true}",)"
           R"("firstOption":3,"secondOption":0,"notify":0,"cacheMode":0,"cacheKey":""})",
       "request 50057: taken"},
      {"a cached request",
       R"(exchange: {"type":50039,"sender":"POST","url":")" + Address("column", "columndyna") +
           R"(","params":[["version","3.2.1.0"]],"body":"","firstOption":4,"secondOption":0,"notify":0,)"
           R"("cacheMode":1,"cacheKey":"ColumnDyna.data"})",
       "request 50039: taken"},
      {"a request answered with the LPARAM",
       R"(exchange: {"type":50020,"sender":"GET","url":")" + Address("courseadv", "close") +
           R"(","params":[["courseNo","c-1"]],"body":"","firstOption":4,"secondOption":0,"notify":1,)"
           R"("cacheMode":0,"cacheKey":""})",
       "request 50020: taken"},
      {"the user's token",
       R"(exchange: {"type":50042,"sender":"POST","url":")" + Address("clubvip", "unreadCount") +
           R"(","params":[["ukey","<token>"],["source","1"]],"body":"","firstOption":4,"secondOption":0,)"
           R"("notify":0,"cacheMode":0,"cacheKey":""})",
       "request 50042: taken"},
      {"a typed request of a form whose records differ from its type's",
       R"(exchange: {"type":50021,"sender":"GET","url":")" + Address("themetrack", "list") +
           R"(","params":[],"body":"","firstOption":4,"secondOption":0,"notify":0,"cacheMode":0,"cacheKey":""})",
       "request 50021: taken"},
      {"a named query's synchronous GET, no typed request",
       R"(exchange: {"type":0,"sender":"synchronous GET","url":")" + Address("pcadv", "getDisplay") +
           R"(","params":[],"body":"","firstOption":4,"secondOption":0,"notify":null,"cacheMode":null,)"
           R"("cacheKey":null})",
       "query QVPcAdvDisplayRequest: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NE(run.output.find(c.line + "\n" + c.after), std::string::npos) << c.line << "\n" << run.output;
  }
  EXPECT_EQ(run.output.find(kToken), std::string::npos) << run.output;

  HostRun untraced = Run("--request 50039");
  EXPECT_EQ(untraced.exit_code, 0) << untraced.output;
  EXPECT_EQ(untraced.output.find("exchange: "), std::string::npos) << untraced.output;
}

TEST_F(ZelHostExchangeTest, AQueryAfterARequestIsAskedOnceTheRequestIsAnswered) {
  // The menu's answer takes a while; the query after it still reads the menu it kept.
  SetAnswer("/column/columndyna", R"({"resObject": [{"menuCode": "market", "menuName": "行情"}]})");
  HostRun before = Run("--data-folder " + DataFolder() + " --query QVColumnDynaRequest --request 50039");
  EXPECT_EQ(before.exit_code, 0) << before.output;
  EXPECT_NE(before.output.find("query QVColumnDynaRequest: false\n"), std::string::npos) << before.output;
  // The data folder now keeps a menu: start from an empty one.
  std::filesystem::remove_all(DataFolder());
  std::filesystem::create_directory(DataFolder());

  HostRun after = Run("--data-folder " + DataFolder() + " --request 50039 --query QVColumnDynaRequest");
  EXPECT_EQ(after.exit_code, 0) << after.output;
  const size_t notified = after.output.find("notification: type 50039, ");
  const size_t asked = after.output.find("query QVColumnDynaRequest: true\n");
  ASSERT_NE(asked, std::string::npos) << after.output;
  EXPECT_LT(notified, asked) << after.output;
  EXPECT_NE(after.output.find(R"("menuCode" : "market")", asked), std::string::npos) << after.output;
}

// `count` copies of `element` as a JSON array.
std::string ListOf(const std::string& element, size_t count) {
  std::string list = "[";
  list.reserve(count * (element.size() + 1) + 2);
  for (size_t i = 0; i < count; ++i) list += (i ? "," : "") + element;
  return list + "]";
}

// A list whose records would take far more than its answer is refused whole; an answer of realistic size with every
// field is read as before.
TEST_F(ZelHostExchangeTest, AListAnswerWhoseRecordsWouldOutgrowItIsAFailedExchange) {
  const std::string hold =
      R"({"symbol":"600000","market":"SH","weightFloat":0.05,"longPriceNew":12.34,"ChainCode":"BK0475",)"
      R"("ChainName":"银行","reason":"业绩稳定增长，估值处于历史低位","returns":0.1234,"inTime":1700000000000})";
  const std::string stock =
      R"({"symbol":"600000","market":"SH","name":"浦发银行","lastPx":12.34,"pxChangeRate":1.5,"hongSignalCount":3,)"
      R"("lightOne":1,"lightOneColor":2,"lightTwo":1,"lightTwoColor":2,"lightThree":1,"lightThreeColor":2,)"
      R"("lightFour":1,"lightFourColor":2,"lightFive":1,"lightFiveColor":2,"plateHot":88.5,"signalSet":"1,2",)"
      R"("zhuLiDongXiang":"流入","duoKongShort":"多","duoKongMiddle":"空","gnPlateCode":"BK0475","gnPlateName":"银行"})";
  struct Case {
    const char* name;
    const char* type;
    std::string path;
    std::string body;
    bool refused;
    const char* filled;  // what the window's record then holds
  } cases[] = {
      {"a million null holdings", "50035", "/quantplan/strategyhold",
       R"({"data":{"holdInfo":)" + ListOf("null", 1'000'000) + "}}", true, R"("data" : null)"},
      {"a million null stocks", "50016", "/multiscreen/stockPool",
       R"({"data":{"total":1000000,"stockList":)" + ListOf("null", 1'000'000) + "}}", true, R"("data" : null)"},
      {"thousands of holdings with every field", "50035", "/quantplan/strategyhold",
       R"({"data":{"holdInfo":)" + ListOf(hold, 3000) + "}}", false, R"("count" : 3000)"},
      {"thousands of stocks with every field", "50016", "/multiscreen/stockPool",
       R"({"data":{"total":3000,"stockList":)" + ListOf(stock, 3000) + "}}", false, R"("total" : 3000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetAnswer(c.path, c.body);
    HostRun run = Run("--print-records --request " + std::string(c.type));
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    const std::string failure =
        "request " + std::string(c.type) + " failed: " + BaseUrl() + c.path + ": answer too large for its records\n";
    EXPECT_EQ(run.errors.find(failure) != std::string::npos, c.refused) << run.errors.substr(0, 2000);
    EXPECT_NE(run.output.find("notification: type " + std::string(c.type) + ", "), std::string::npos);
    EXPECT_NE(run.output.find(c.filled), std::string::npos) << run.output.substr(0, 2000);
  }
}

}  // namespace
}  // namespace zel
