#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "tests/platform/process/child_process.h"
#include "tests/support/host_run.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_for.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

TEST(UpdateServerOptionsTest, HelpGoesToStandardOutputAndAMistakeToTheErrorOutput) {
  TempFolder folder;
  const std::string root = folder.path().string();
  ExpectOptionAnswers(ZEL_UPDATE_SERVER,
                      {
                          {"--help", 0, "usage: zel_update_server --root DIR", ""},
                          {"-h", 0, "usage: zel_update_server --root DIR", ""},
                          {"--root " + root + " --help", 0, "usage: zel_update_server --root DIR", ""},
                          {"", 2, "", "usage: zel_update_server --root DIR"},
                          {"--root", 2, "", "unexpected argument: --root\nusage:"},
                          {"--root " + root + " --verbose yes", 2, "", "unexpected argument: --verbose\nusage:"},
                          {"--root " + root + " --port http", 2, "", "not a port: http\nusage:"},
                          {"--root " + root + " --port 70000", 2, "", "not a port: 70000\nusage:"},
                      });
}

// The server started on a release folder, listening on a port of its own choice.
class UpdateServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_.Write("release/filelists.xml", "<filelist ID=\"2\"/>");
    folder_.Write("release/files/bin/a.dll.zip", "0123456789");
    folder_.Write("outside.txt", "secret");
    // Sparse: a size query must answer from the size, never by reading 1 GiB.
    std::filesystem::resize_file(folder_.Write("release/files/big.zip", ""), std::uintmax_t{1} << 30);

    std::string port_file = (folder_.path() / "port").string();
    server_.emplace(ZEL_UPDATE_SERVER, std::vector<std::string>{"--root", (folder_.path() / "release").string(),
                                                                "--port-file", port_file});
    int port = 0;
    ASSERT_TRUE(WaitFor([&] { return static_cast<bool>(std::ifstream(port_file) >> port); }, 10s));
    client_.emplace("127.0.0.1", port);
  }

  TempFolder folder_;
  std::optional<ChildProcess> server_;
  std::optional<httplib::Client> client_;
};

TEST_F(UpdateServerTest, SizeQueryAnswersTheFileSize) {
  struct Case {
    const char* path;
    const char* length;
  } cases[] = {{"/files/big.zip", "1073741824"}, {"/files/bin/a.dll.zip", "10"}, {"/filelists.xml", "18"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    auto result = client_->Head(c.path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Length"), c.length);
    EXPECT_TRUE(result->has_header("EagleId"));
  }
}

TEST_F(UpdateServerTest, ServesWholeFilesAndRanges) {
  auto whole = client_->Get("/files/bin/a.dll.zip");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->status, 200);
  EXPECT_EQ(whole->body, "0123456789");
  EXPECT_EQ(whole->get_header_value("Content-Type"), "application/zip");

  auto range = client_->Get("/files/bin/a.dll.zip", {{"Range", "bytes=4-"}});
  ASSERT_TRUE(range);
  EXPECT_EQ(range->status, 206);
  EXPECT_EQ(range->body, "456789");

  auto end_of_big = client_->Get("/files/big.zip", {{"Range", "bytes=1073741820-"}});
  ASSERT_TRUE(end_of_big);
  EXPECT_EQ(end_of_big->status, 206);
  EXPECT_EQ(end_of_big->body, std::string(4, '\0'));
}

TEST_F(UpdateServerTest, AnswersNotFoundOutsideTheReleaseOrForNoFile) {
  for (const char* path : {"/missing.zip", "/files", "/", "/../outside.txt", "/files/%2e%2e/../outside.txt",
                           "/files/bin/a.dll.zip%00.txt"}) {
    SCOPED_TRACE(path);
    auto result = client_->Get(path);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 404);
    EXPECT_EQ(result->body.find("secret"), std::string::npos);
  }
}

}  // namespace
}  // namespace zel
