#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "platform/process/process_list.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

namespace fs = std::filesystem;

// The kernel marks an executable that was removed while running; the process still runs from that path.
constexpr std::string_view kDeletedMark = " (deleted)";

bool ReadExecutableLink(std::uint32_t id, std::string& path) {
  std::error_code error;
  fs::path target = fs::read_symlink(fs::path("/proc") / std::to_string(id) / "exe", error);
  if (error) {
    errno = error.value();
    return false;
  }
  path = target.string();
  if (path.ends_with(kDeletedMark)) path.resize(path.size() - kDeletedMark.size());
  return !path.empty();
}

// The first `limit` bytes of a small /proc file; false when it cannot be read.
bool ReadProcFile(std::uint32_t id, const char* name, std::string& bytes, size_t limit) {
  std::ifstream file(fs::path("/proc") / std::to_string(id) / name, std::ios::binary);
  if (!file) return false;
  bytes.assign(limit, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(limit));
  if (file.bad()) return false;
  bytes.resize(static_cast<size_t>(file.gcount()));
  return true;
}

bool ParseProcessId(std::string_view name, std::uint32_t& id) {
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), id);
  return error == std::errc() && end == name.data() + name.size() && !name.empty();
}

}  // namespace

bool ListProcessIds(std::vector<std::uint32_t>& ids) {
  ids.clear();
  std::error_code error;
  fs::directory_iterator it("/proc", error);
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::uint32_t id = 0;
    if (ParseProcessId(it->path().filename().string(), id)) ids.push_back(id);
  }
  if (error) {
    ids.clear();
    errno = error.value();
    return false;
  }
  std::sort(ids.begin(), ids.end());
  // Without the caller in it, what /proc holds is no list of this system's processes (nothing mounted there, or
  // another namespace's): finding no client in it would say nothing.
  if (!std::binary_search(ids.begin(), ids.end(), CurrentProcessId())) {
    ids.clear();
    errno = ESRCH;
    return false;
  }
  return true;
}

bool GetProcessImagePath(std::uint32_t id, std::wstring& path) {
  std::string link;
  if (!ReadExecutableLink(id, link)) return false;
  path = Utf8ToWide(link);
  return true;
}

bool GetProcessNames(std::uint32_t id, std::wstring& command_name, std::wstring& first_argument) {
  // Arguments end in NUL each; one path's worth is enough for the first.
  constexpr size_t kArgumentLimit = 4096;
  std::string arguments;
  std::string command;
  // Kernel threads and processes that ended without being collected have no arguments.
  if (!ReadProcFile(id, "cmdline", arguments, kArgumentLimit) || arguments.empty()) return false;
  if (!ReadProcFile(id, "comm", command, 64)) return false;
  if (command.ends_with('\n')) command.pop_back();
  first_argument = Utf8ToWide(std::string_view(arguments.c_str()));
  command_name = Utf8ToWide(command);
  return true;
}

bool TerminateProcess(std::uint32_t id) {
  // Identifiers 0 and those past the signed range would signal process groups or everything.
  if (id == 0 || id > static_cast<std::uint32_t>(INT32_MAX)) {
    errno = ESRCH;
    return false;
  }
  return ::kill(static_cast<pid_t>(id), SIGKILL) == 0;
}

std::uint32_t CurrentProcessId() { return static_cast<std::uint32_t>(::getpid()); }

}  // namespace zel
