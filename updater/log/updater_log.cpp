#include "updater/log/updater_log.h"

#include <spdlog/pattern_formatter.h>
#include <spdlog/sinks/stdout_sinks.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/text/masked_credentials.h"
#include "platform/text/wide_text.h"
#include "updater/log/log_escape.h"
#include "updater/log/rotating_log_sink.h"

namespace zel {

namespace {

constexpr size_t kMaxFileSize = 10 * 1024 * 1024;
// Files kept beside the current one.
constexpr size_t kRotatedFiles = 2;

// The severity as "INFO  ", "WARN  " and "ERROR ": padded to five characters, then a blank.
class SeverityFlag final : public spdlog::custom_flag_formatter {
 public:
  void format(const spdlog::details::log_msg& message, const std::tm&, spdlog::memory_buf_t& out) override {
    std::string_view name = message.level == spdlog::level::err    ? "ERROR "
                            : message.level == spdlog::level::warn ? "WARN  "
                                                                   : "INFO  ";
    out.append(name.data(), name.data() + name.size());
  }
  std::unique_ptr<custom_flag_formatter> clone() const override { return std::make_unique<SeverityFlag>(); }
};

std::unique_ptr<spdlog::formatter> MakeFormatter(const char* line_end) {
  auto formatter = std::make_unique<spdlog::pattern_formatter>(spdlog::pattern_time_type::local, line_end);
  formatter->add_flag<SeverityFlag>('*').set_pattern("%Y-%m-%d %H:%M:%S.%e %*[%t] [%!@%#] %v");
  return formatter;
}

std::once_flag g_open_once;
std::shared_ptr<spdlog::logger> g_logger;
std::atomic<spdlog::logger*> g_active{nullptr};

}  // namespace

void OpenUpdaterLog(const std::wstring& folder) {
  std::call_once(g_open_once, [&folder] {
    // Errors also go to standard error, so that whoever started the program sees why it failed, with or
    // without the file.
    std::vector<spdlog::sink_ptr> sinks;
    auto console = std::make_shared<spdlog::sinks::stderr_sink_mt>();
    console->set_level(spdlog::level::err);
    console->set_formatter(MakeFormatter("\n"));
    sinks.push_back(std::move(console));

    if (!folder.empty()) {
      std::wstring path = folder;
      if (path.back() != L'/') path += L'/';
      path += L"ZelUpdater.log";
      // The start-up has made Logs/ its own folder already; any other folder is made here.
      std::error_code missing;
      std::filesystem::create_directories(WideToUtf8(folder), missing);
      try {
        auto file = std::make_shared<RotatingLogSink>(path, kMaxFileSize, kRotatedFiles);
        file->set_formatter(MakeFormatter("\r\n"));
        sinks.push_back(std::move(file));
      } catch (const spdlog::spdlog_ex&) {
        // No file: records reach standard error only.
      }
    }
    g_logger = std::make_shared<spdlog::logger>("ZelUpdater", sinks.begin(), sinks.end());
    g_logger->set_level(spdlog::level::info);
    g_logger->flush_on(spdlog::level::info);
    g_active.store(g_logger.get(), std::memory_order_release);
  });
}

LogRecord::LogRecord(spdlog::level::level_enum level, const char* file, int line, const char* pretty_function)
    : level_(level), file_(file), line_(line), pretty_function_(pretty_function) {
  spdlog::logger* logger = g_active.load(std::memory_order_acquire);
  enabled_ = logger && logger->should_log(level);
}

LogRecord::~LogRecord() {
  if (!enabled_) return;
  std::string function = ShortFunctionName(pretty_function_);
  try {
    // The server's address may carry a user name and password; the log is readable by every user.
    g_active.load(std::memory_order_acquire)
        ->log(spdlog::source_loc{file_, line_, function.c_str()}, level_, MaskedCredentials(std::move(text_)));
  } catch (...) {
    // A record that cannot be written is lost; logging never fails the caller.
  }
}

LogRecord& LogRecord::operator<<(std::string_view text) {
  if (enabled_) text_ += EscapeForLog(text);
  return *this;
}

LogRecord& LogRecord::operator<<(std::wstring_view text) {
  if (enabled_) text_ += EscapeForLog(WideToUtf8(text));
  return *this;
}

LogRecord& LogRecord::operator<<(double value) {
  if (enabled_) {
    std::ostringstream stream;
    stream << value;
    text_ += stream.str();
  }
  return *this;
}

std::string Because(const Status& status) { return status.ok() ? std::string() : "，错误原因：" + status.cause(); }

std::string ShortFunctionName(std::string_view pretty_function) {
  // Cut the parameter list, then the return type, then the namespace. Clang spells an unnamed namespace
  // "(anonymous namespace)", which is neither a parameter list nor a place to cut at its space.
  constexpr std::string_view kClangAnonymous = "(anonymous namespace)";
  size_t open = pretty_function.find('(');
  while (open != std::string_view::npos && pretty_function.substr(open).starts_with(kClangAnonymous)) {
    open = pretty_function.find('(', open + kClangAnonymous.size());
  }
  std::string_view name = pretty_function.substr(0, open);
  int depth = 0;
  for (size_t i = name.size(); i-- > 0;) {
    char c = name[i];
    if (c == '>' || c == ')') ++depth;
    if (c == '<' || c == '(') --depth;
    if (c == ' ' && depth == 0) {
      name.remove_prefix(i + 1);
      break;
    }
  }
  for (std::string_view prefix : {"zel::", "{anonymous}::", "(anonymous namespace)::"}) {
    if (name.starts_with(prefix)) name.remove_prefix(prefix.size());
  }
  return std::string(name);
}

}  // namespace zel
