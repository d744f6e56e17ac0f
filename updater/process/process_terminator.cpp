/*
 * Stops the client's processes and confirms they are gone before files are replaced. Processes are
 * found by their executable's path or, when that cannot be read, by the command name and first
 * argument they show. KillMainProcess notes the main process's id, stops the main program,
 * ZelWeb.exe and ZelWebNew.exe in that order through StopProcessesByName, pauses, then checks that
 * the noted process holds none of the folder's libZel*.so libraries. Waiting and the clock go
 * through `env`.
 */
#include "updater/process/process_terminator.h"

#include <chrono>

#include "platform/app/program_folder.h"
#include "platform/error/system_error.h"
#include "platform/fs/file_system.h"
#include "platform/process/process_list.h"
#include "platform/process/process_modules.h"
#include "platform/text/wide_text.h"
#include "updater/common/folder_tools.h"
#include "updater/common/ignore_case.h"
#include "updater/log/updater_log.h"

namespace zel {

namespace {

constexpr auto kTerminateLimit = std::chrono::milliseconds(30000);
constexpr auto kPollInterval = std::chrono::milliseconds(100);
constexpr auto kSettlePause = std::chrono::milliseconds(500);

constexpr std::wstring_view kLibraryPrefix = L"libZel";
constexpr std::wstring_view kLibrarySuffix = L".so";

std::wstring FileNamePart(const std::wstring& path) {
  size_t separator = path.rfind(L'/');
  return separator == std::wstring::npos ? path : path.substr(separator + 1);
}

// The system keeps 15 bytes of a command name.
std::wstring CommandNameOf(const std::wstring& file_name) {
  constexpr size_t kCommandNameBytes = 15;
  // A 21-byte name such as "ClientMainProgram.exe" is compared as "ClientMainProgr".
  return Utf8ToWide(WideToUtf8(file_name).substr(0, kCommandNameBytes));
}

// Whether a process whose executable cannot be read runs `path`, judged by what it shows of itself: an absolute
// first argument says where it was started from; otherwise only its name can tell.
bool NamesMatch(std::uint32_t id, const std::wstring& path, bool full_path) {
  std::wstring command;
  std::wstring first;
  if (!GetProcessNames(id, command, first)) return false;
  const std::wstring name = FileNamePart(path);
  // With a full path an absolute first argument must equal it whole; with a bare name only the
  // file names are compared.
  if (first.starts_with(L'/'))
    return full_path ? EqualsIgnoreCase(first, path) : EqualsIgnoreCase(FileNamePart(first), name);
  return EqualsIgnoreCase(FileNamePart(first), name) || EqualsIgnoreCase(command, CommandNameOf(name));
}

const std::wstring kWebProcess = L"ZelWeb.exe";
const std::wstring kNewWebProcess = L"ZelWebNew.exe";

}  // namespace

Status ProcessTerminator::KillMainProcess(const std::wstring& processName, Env& env) {
  const std::wstring folder = ProgramFolder();
  std::uint32_t mainId = 0;
  if (!processName.empty()) {
    // The id is taken before the stop so that the library check afterwards asks about that same
    // process; with no match or no name it stays 0.
    ZEL_ASSIGN_OR_RETURN(const std::vector<std::uint32_t> ids, FindProcessIdsByPath(folder + processName));
    if (!ids.empty()) mainId = ids.front();
  }
  ZLOG_INFO << "主进程名：" << processName << " 进程ID：" << mainId;

  // The first name that cannot be stopped ends the whole call, and the later names are not tried.
  for (const std::wstring& name : {processName, kWebProcess, kNewWebProcess}) {
    Status stopped = StopProcessesByName(name, env);
    if (!stopped.ok()) return stopped;
  }
  env.SleepFor(kSettlePause);

  ZEL_ASSIGN_OR_RETURN(const std::vector<std::wstring> libraries, ListProductLibraries(folder));
  for (const auto& library : libraries) ZEL_RETURN_IF_ERROR(CheckModuleReleased(mainId, library));
  return {};
}

Status StopProcessesByName(const std::wstring& name, Env& env) {
  if (name.empty()) return {};
  const std::wstring path = ProgramFolder() + name;
  StatusOr<std::vector<std::uint32_t>> found = FindProcessIdsByPath(path);
  // A failed lookup stops nothing; its failure is what is returned, and the record shows id 0.
  const std::vector<std::uint32_t> ids = found.ok() ? *found : std::vector<std::uint32_t>{};
  Status stopped = found.status();
  for (std::uint32_t id : ids) {
    stopped = TerminateProcessAndWait(id, path, env);
    // The first process that does not end stops the loop and is the result.
    if (!stopped.ok()) break;
  }
  // The cause of a failure is the caller's to record, with the decision it leads to.
  ZLOG_INFO << "结束进程：" << name << " 进程ID：" << (ids.empty() ? 0u : ids.front()) << " 返回：" << stopped.ok();
  return stopped;
}

Status CheckClientStopped(const std::wstring& processName) {
  for (const std::wstring& name : {processName, kWebProcess, kNewWebProcess}) {
    if (name.empty()) continue;
    ZEL_ASSIGN_OR_RETURN(const std::vector<std::uint32_t> ids, FindProcessIdsByPath(ProgramFolder() + name));
    if (!ids.empty()) {
      // Only the first running process is named; a failed lookup is returned as it is.
      return Status::IoError("客户端仍在运行：" + WideToUtf8(name) + " 进程ID：" + std::to_string(ids.front()));
    }
  }
  return {};
}

StatusOr<std::vector<std::uint32_t>> FindProcessIdsByPath(const std::wstring& path) {
  std::vector<std::uint32_t> ids;
  if (path.empty()) return ids;
  // Any "/" or "\" makes `path` a full path compared whole; "ZelWeb.exe" matches
  // "/opt/zel/ZelWeb.exe" by file name alone.
  const bool full_path = path.find_first_of(L"\\/") != std::wstring::npos;
  std::vector<std::uint32_t> all;
  // Not looking is not finding none: the client may run.
  if (!ListProcessIds(all)) return Status::PosixError("读取进程列表失败", LastSystemError());
  for (std::uint32_t id : all) {
    std::wstring image;
    // An unreadable or empty executable path falls back to the names the process shows.
    if (!GetProcessImagePath(id, image) || image.empty()) {
      if (NamesMatch(id, path, full_path)) ids.push_back(id);
      continue;
    }
    if (!full_path) image = FileNamePart(image);
    if (EqualsIgnoreCase(image, path)) ids.push_back(id);
  }
  return ids;
}

Status TerminateProcessAndWait(std::uint32_t id, const std::wstring& path, Env& env) {
  if (!TerminateProcess(id)) {
    // The error is kept before IsProcessRunning can change it; a process that is gone already
    // counts as stopped.
    int error = LastSystemError();
    if (!IsProcessRunning(id, path)) return {};
    return Status::PosixError("kill " + std::to_string(id), error);
  }
  const auto start = env.Now();
  // Polls every 100 ms on env's clock and fails once more than 30000 ms have passed since the
  // kill.
  while (IsProcessRunning(id, path)) {
    if (env.Now() - start > kTerminateLimit) {
      return Status::IoError("进程 " + std::to_string(id) + " 在 " + std::to_string(kTerminateLimit.count()) +
                             " ms 后仍在运行");
    }
    env.SleepFor(kPollInterval);
  }
  return {};
}

bool IsProcessRunning(std::uint32_t id, const std::wstring& path) {
  std::wstring image;
  // Only file names are compared, not folders, so any process whose executable has the same name
  // counts as running.
  if (!GetProcessImagePath(id, image)) return NamesMatch(id, FileNamePart(path), false);
  return EqualsIgnoreCase(FileNamePart(image), FileNamePart(path));
}

StatusOr<std::vector<std::wstring>> ListProductLibraries(const std::wstring& folder) {
  const std::wstring base = WithTrailingSlash(folder);
  std::vector<std::wstring> names;
  if (!Files().ListFolder(base, names)) return Status::PosixError(L"list " + base, LastSystemError());
  std::vector<std::wstring> libraries;
  for (const auto& name : names) {
    // "libZel" and ".so" are matched with letter case; names are returned without the folder.
    if (!name.starts_with(kLibraryPrefix) || !name.ends_with(kLibrarySuffix)) continue;
    if (Files().IsFolder(base + name)) continue;
    libraries.push_back(name);
  }
  return libraries;
}

StatusOr<bool> FindModuleInProcess(std::uint32_t id, const std::wstring& name) {
  std::vector<std::wstring> modules;
  if (!ListProcessModules(id, modules)) {
    return Status::PosixError("read the mapped files of process " + std::to_string(id), LastSystemError());
  }
  for (const auto& module : modules) {
    // Part of the file name is enough: "libZelCore.so" is found in "/opt/zel/libZelCore.so.1".
    if (FileNamePart(module).find(name) != std::wstring::npos) return true;
  }
  return false;
}

Status CheckModuleReleased(std::uint32_t id, const std::wstring& name) {
  StatusOr<bool> held = FindModuleInProcess(id, name);
  // A process whose mapped files cannot be read has ended, and holds nothing.
  if (!held.ok() || !*held) return {};
  return Status::IoError("进程 " + std::to_string(id) + " 仍加载着 " + WideToUtf8(name));
}

}  // namespace zel
