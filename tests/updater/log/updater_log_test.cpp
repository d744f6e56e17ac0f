#include "updater/log/updater_log.h"

#include <gtest/gtest.h>

#include <regex>

#include "tests/support/temp_folder.h"

namespace zel {
namespace {

struct Downloader {
  static void checkVersion(const std::wstring& local, int remote) {
    ZLOG_INFO << "本地filelists文件ID:" << local << " 服务端filelists文件ID:" << remote;
  }
};

TEST(UpdaterLogTest, WritesPlogLayoutWithBomAndCrlf) {
  TempFolder folder;
  ZLOG_INFO << "before the log is open";
  OpenUpdaterLog(folder.Path("Logs"));
  OpenUpdaterLog(folder.Path("elsewhere"));
  Downloader::checkVersion(L"12", 13);
  ZLOG_ERROR << "MD5 不一致，计算值：" << 0.5 << L" 期望值：" << 'x';

  std::string text = folder.Read("Logs/ZelUpdater.log");
  ASSERT_TRUE(text.starts_with("\xEF\xBB\xBF")) << text;
  EXPECT_EQ(text.find("before the log is open"), std::string::npos);
  EXPECT_TRUE(std::regex_search(
      text, std::regex("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} INFO  \\[\\d+\\] "
                       "\\[Downloader::checkVersion@\\d+\\] 本地filelists文件ID:12 服务端filelists文件ID:13\r\n")))
      << text;
  EXPECT_NE(text.find("ERROR ["), std::string::npos) << text;
  EXPECT_NE(text.find("] MD5 不一致，计算值：0.5 期望值：x\r\n"), std::string::npos) << text;
}

TEST(UpdaterLogTest, ErrorRecordsAlsoGoToStandardError) {
  TempFolder folder;
  OpenUpdaterLog(folder.Path("Logs"));
  testing::internal::CaptureStderr();
  ZLOG_INFO << "an info record";
  ZLOG_ERROR << "下载文件列表失败："
             << "http://127.0.0.1/filelists.xml"
             << "，HTTP状态码：" << 404;
  std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(
      std::regex_search(shown, std::regex("\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ERROR \\[\\d+\\] \\[.*@\\d+\\] "
                                          "下载文件列表失败：http://127.0.0.1/filelists.xml，HTTP状态码：404\n$")))
      << shown;
  EXPECT_EQ(shown.find("an info record"), std::string::npos) << shown;
}

TEST(UpdaterLogTest, ShortFunctionNameKeepsClassAndMethod) {
  struct Case {
    const char* pretty;
    const char* expected;
  } cases[] = {
      {"bool zel::Downloader::checkVersion()", "Downloader::checkVersion"},
      {"int main(int, char**)", "main"},
      {"static std::map<int, int> zel::FileUpgrade::load(const std::wstring&)", "FileUpgrade::load"},
      {"void zel::Updater::OnClick(zel::Event*) const", "Updater::OnClick"},
      {"static void zel::{anonymous}::Downloader::checkVersion(const std::wstring&, int)", "Downloader::checkVersion"},
      {"static void zel::(anonymous namespace)::Downloader::checkVersion(const std::wstring &, int)",
       "Downloader::checkVersion"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortFunctionName(c.pretty), c.expected);
}

}  // namespace
}  // namespace zel
