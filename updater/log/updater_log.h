// The update program's rolling log "ZelUpdater.log": records as
// "2026-12-14 15:01:38.123 INFO  [4711] [Downloader::checkVersion@515] text", UTF-8 with a
// byte-order mark, CRLF line ends, 10 MiB a file and 3 files; error records also go to standard error.
// Any thread.
//
//   ZLOG_INFO << "本地filelists文件ID:" << local << " 服务端filelists文件ID:" << remote;
//
// Wide and narrow (UTF-8) texts and numbers join without separators, control characters in them escaped
// (EscapeForLog), so that a name never writes a record of its own; the user name and password of an address
// show as "***" (MaskedCredentials). Without an open log nothing is written.
#pragma once

#include <spdlog/common.h>

#include <string>
#include <string_view>
#include <type_traits>

#include "updater/common/status.h"

namespace zel {

// Opens the log in `folder` once per process; later calls change nothing. An empty `folder` opens no file:
// records reach standard error only.
void OpenUpdaterLog(const std::wstring& folder);

// One record, written when it goes out of scope.
class LogRecord {
 public:
  LogRecord(spdlog::level::level_enum level, const char* file, int line, const char* pretty_function);
  ~LogRecord();
  LogRecord(const LogRecord&) = delete;
  LogRecord& operator=(const LogRecord&) = delete;

  LogRecord& operator<<(std::string_view text);
  LogRecord& operator<<(std::wstring_view text);
  LogRecord& operator<<(const char* text) { return *this << std::string_view(text ? text : ""); }
  LogRecord& operator<<(const wchar_t* text) { return *this << std::wstring_view(text ? text : L""); }
  LogRecord& operator<<(const std::string& text) { return *this << std::string_view(text); }
  LogRecord& operator<<(const std::wstring& text) { return *this << std::wstring_view(text); }
  LogRecord& operator<<(char c) { return *this << std::string_view(&c, 1); }
  LogRecord& operator<<(wchar_t c) { return *this << std::wstring_view(&c, 1); }
  LogRecord& operator<<(bool value) { return *this << (value ? "1" : "0"); }
  template <typename Integer>
  requires std::is_integral_v<Integer> LogRecord& operator<<(Integer value) {
    if (enabled_) text_ += std::to_string(value);
    return *this;
  }
  // Six significant digits, as a text stream writes them ("0.5", "1e+06").
  LogRecord& operator<<(double value);

 private:
  bool enabled_;
  spdlog::level::level_enum level_;
  const char* file_;
  int line_;
  const char* pretty_function_;
  std::string text_;
};

// What follows a record's own text for a failure: "，错误原因：" + its cause; nothing for a success.
//   ZLOG_ERROR << "下载文件失败！" << Because(downloaded);
std::string Because(const Status& status);

// "Class::method" out of a compiler's pretty function name ("bool zel::Downloader::checkVersion()").
std::string ShortFunctionName(std::string_view pretty_function);

}  // namespace zel

#define ZLOG_INFO ::zel::LogRecord(::spdlog::level::info, __FILE__, __LINE__, __PRETTY_FUNCTION__)
// A failure that leaves the release as it is (the launchers could not follow it): the log only, not standard error.
#define ZLOG_WARN ::zel::LogRecord(::spdlog::level::warn, __FILE__, __LINE__, __PRETTY_FUNCTION__)
#define ZLOG_ERROR ::zel::LogRecord(::spdlog::level::err, __FILE__, __LINE__, __PRETTY_FUNCTION__)
