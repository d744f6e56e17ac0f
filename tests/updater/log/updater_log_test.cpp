/*
 * Tests the updater log: ZLOG_INFO and ZLOG_ERROR stream records into the file opened by
 * OpenUpdaterLog, and error records are copied to standard error. Records made before the log is
 * opened are dropped, and a second open does not move the log. A file line carries a date and
 * milliseconds, a padded level, a bracketed number, [Class::method@line] and CRLF, after a byte
 * order mark. Text is passed through EscapeForLog, and function names are shortened by
 * ShortFunctionName.
 */
#include "updater/log/updater_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "tests/support/temp_folder.h"
#include "updater/log/log_escape.h"

namespace zel {
namespace {

// The class exists so that the record header shows a class-qualified name,
// Downloader::checkVersion, taken from a function inside the anonymous namespace.
struct Downloader {
  static void checkVersion(const std::wstring& local, int remote) {
    ZLOG_INFO << "本地filelists文件ID:" << local << " 服务端filelists文件ID:" << remote;
  }
};

TEST(UpdaterLogTest, WritesPlogLayoutWithBomAndCrlf) {
  TempFolder folder;
  ZLOG_INFO << "before the log is open";
  OpenUpdaterLog(folder.Path("Logs"));
  // The records still land in Logs, so this second open has no effect.
  OpenUpdaterLog(folder.Path("elsewhere"));
  Downloader::checkVersion(L"12", 13);
  // The inserts mix narrow and wide strings, a double and a char; all appear as plain text.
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

// Standard error gets only error records, with the time but no date, ending in LF instead of CRLF.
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

// An escaped name cannot start a second record or send ESC (or the one-byte CSI U+009B) to a
// terminal. The record keeps its single final newline, and every control or invalid byte appears
// as a backslash escape.
TEST(UpdaterLogTest, NamesCannotForgeRecordsOrReachTheTerminalAsCommands) {
  TempFolder folder;
  OpenUpdaterLog(folder.Path("Logs"));
  testing::internal::CaptureStderr();
  const std::wstring name = L"a.dll\n2026-01-01 00:00:00.000 ERROR [1] [x@1] INJECTED\x1b[2J\u009b31m";
  ZLOG_ERROR << "升级文件路径不合法：" << name << std::string_view("\r\xe9\x7f");
  std::string shown = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 1) << shown;
  EXPECT_TRUE(
      shown.ends_with("] 升级文件路径不合法：a.dll\\n2026-01-01 00:00:00.000 ERROR [1] [x@1] INJECTED\\x1b[2J\\u009b31m"
                      "\\r\\xe9\\x7f\n"))
      << shown;
  EXPECT_EQ(shown.find('\x1b'), std::string::npos);
}

// Unlike U+0085 and U+009F, U+00A0 is not a control character and stays as it is. Invalid,
// truncated and surrogate sequences are escaped byte by byte, and a backslash is not doubled.
TEST(UpdaterLogTest, EscapeWritesOutControlCharactersAndBytesThatAreNotUtf8) {
  struct Case {
    std::string_view text;
    std::string_view escaped;
  } cases[] = {
      {"/opt/应用/a b.dll", "/opt/应用/a b.dll"},
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {std::string_view("\0\x01\x1f\x7f", 4), "\\x00\\x01\\x1f\\x7f"},
      {"\xc2\x85 \xc2\x9f \xc2\xa0", "\\u0085 \\u009f \xc2\xa0"},
      {"caf\xe9/", "caf\\xe9/"},
      {"\xe5\xba", "\\xe5\\xba"},
      {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"back\\slash", "back\\slash"},
  };
  for (const auto& c : cases) EXPECT_EQ(EscapeForLog(c.text), c.escaped) << c.text;
}

// The return type, namespaces (including both spellings of the anonymous one), parameters and
// trailing qualifiers are removed, leaving the class and the method.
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
