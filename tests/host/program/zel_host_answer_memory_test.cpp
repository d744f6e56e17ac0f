// The memory that the host program takes for answers from a hostile server: answers that are small on the wire
// and huge as JSON trees, one and several at once, under a limit of the host's address space; and a menu padded
// with what no node reads, which later queries must not read again.

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/gzip_text.h"
#include "tests/support/host_run.h"
#include "tests/support/local_http_server.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

// The sanitizers reserve terabytes of address space for their shadow memory, which no address-space limit leaves
// them: their builds run without one.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSpaceLimit = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSpaceLimit = false;
#else
constexpr bool kAddressSpaceLimit = true;
#endif
#else
constexpr bool kAddressSpaceLimit = true;
#endif

// Far more than the host needs to refuse three such answers at once, far less than one of their trees takes.
constexpr const char* kLimit = "prlimit --as=1500000000 ";

constexpr size_t kAnswerBytes = size_t{64} << 20;

// A copy of ZelHost beside an address table that names this server for the earnings-scan interfaces and the column
// menu; the earnings-scan interfaces answer `list_` gzip-compressed, the menu answers `menu_`.
class ZelHostAnswerMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The host's network thread decodes one answer while the request of another may wait to go out, on a new
    // connection or on the one kept from the menu's answer: in a sanitizer build under load that lasts longer than
    // the 5 s that the server would wait for a request, or keep an idle connection, by default.
    server_.server().set_read_timeout(60, 0);
    server_.server().set_keep_alive_timeout(60);
    server_.server().Get(R"(/earnscan/.*)", [this](const httplib::Request&, httplib::Response& response) {
      // A type that the server would not compress again.
      response.set_header("Content-Encoding", "gzip");
      response.set_content(list_, "application/octet-stream");
    });
    server_.server().Post("/column/columndyna", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content(menu_, "application/octet-stream");
    });
    server_.Start();
    std::string earnscan;
    for (const char* name : {"top", "index", "cluePool"}) {
      earnscan += std::string("<") + name + ">" + Address("earnscan", name) + "</" + name + ">";
    }
    folder_.Write("Config/urlcom.xml", "<root><earnscan>" + earnscan + "</earnscan><column><columndyna>" +
                                           Address("column", "columndyna") + "</columndyna></column></root>");
    std::filesystem::create_directory(folder_.path() / "data");
    std::filesystem::copy_file(ZEL_HOST_PROGRAM, folder_.path() / "ZelHost");
  }

  std::string Address(const std::string& module, const std::string& name) const {
    return server_.BaseUrl() + "/" + module + "/" + name;
  }
  HostRun Run(const std::string& arguments, const std::string& prefix = "") {
    return RunHost(arguments + " " + ZEL_DATACOM_PLUGIN, prefix + (folder_.path() / "ZelHost").string());
  }
  std::string DataFolder() const { return (folder_.path() / "data").string(); }

  LocalHttpServer server_;
  TempFolder folder_;
  std::string list_;
  std::string menu_;
};

// 64 MiB of small elements take 65 KB on the wire and gigabytes as a JSON tree: each answer is refused before it is
// parsed, also three at once (parsed side by side), and the host's windows still hear of each.
TEST_F(ZelHostAnswerMemoryTest, AnswersWhoseTreesWouldTakeGigabytesAreRefusedBeforeTheirParse) {
  struct Case {
    const char* name;
    std::string element;
    std::vector<std::string> requests;
  } cases[] = {
      {"64 MiB of zeros", "0", {"50001"}},
      {"64 MiB of zeros, three at once", "0", {"50001", "50002", "50003"}},
      {"64 MiB of empty objects, three at once", "{}", {"50001", "50002", "50003"}},
  };
  const char* paths[] = {"/earnscan/top", "/earnscan/index", "/earnscan/cluePool"};
  std::string element;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.element != element) list_ = GzipJsonList(c.element, kAnswerBytes);
    element = c.element;
    ASSERT_LT(list_.size(), size_t{1} << 20);
    std::string arguments;
    for (const std::string& type : c.requests) arguments += " --request " + type;
    HostRun run = Run(arguments, kAddressSpaceLimit ? kLimit : "");
    EXPECT_EQ(run.exit_code, 0) << run.output;
    for (size_t i = 0; i < c.requests.size(); ++i) {
      EXPECT_NE(run.output.find("notification: type " + c.requests[i] + ", "), std::string::npos) << run.output;
      EXPECT_NE(run.errors.find("request " + c.requests[i] + " failed: " + server_.BaseUrl() + paths[i] +
                                ": answer too large for its records\n"),
                std::string::npos)
          << run.errors;
    }
    EXPECT_EQ(run.errors.find("out of memory"), std::string::npos) << run.errors;
  }
}

// A menu padded with a list that no node reads is kept without it: a later query reads the menu alone.
TEST_F(ZelHostAnswerMemoryTest, AMenuPaddedWithWhatNoNodeReadsIsKeptWithoutIt) {
  const std::string nodes = R"([{"menuCode":"market","menuName":"行情","children":[{"menuCode":"m1"}]}])";
  menu_ = R"({"resObject":)" + nodes + R"(,"pad":[0)";
  for (int i = 0; i < 1'000'000; ++i) menu_ += ",0";
  menu_ += "]}";
  HostRun answered = Run("--data-folder " + DataFolder() + " --request 50039");
  EXPECT_EQ(answered.exit_code, 0) << answered.output;
  const std::filesystem::path kept = folder_.path() / "data/internal/ColumnDyna.data";
  ASSERT_TRUE(std::filesystem::exists(kept));
  EXPECT_LT(std::filesystem::file_size(kept), 1024u);

  server_.Stop();
  HostRun later = Run("--data-folder " + DataFolder() + " --query QVColumnDynaRequest");
  EXPECT_EQ(later.exit_code, 0) << later.output;
  EXPECT_NE(later.output.find("query QVColumnDynaRequest: true\n"), std::string::npos) << later.output;
  EXPECT_NE(later.output.find(R"("menuCode" : "m1")"), std::string::npos) << later.output;
}

}  // namespace
}  // namespace zel
