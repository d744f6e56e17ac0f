#include "updater/process/process_terminator.h"

#include <chrono>
#include <thread>

#include "platform/app/program_folder.h"
#include "platform/fs/file_system.h"
#include "platform/process/process_list.h"
#include "platform/process/process_modules.h"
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

}  // namespace

bool ProcessTerminator::KillMainProcess(const std::wstring& processName) {
  const std::wstring folder = ProgramFolder();
  std::uint32_t mainId = 0;
  if (!processName.empty()) {
    auto ids = FindProcessIdsByPath(folder + processName);
    if (!ids.empty()) mainId = ids.front();
  }
  ZLOG_INFO << "主进程名：" << processName << " 进程ID：" << mainId;

  for (const std::wstring& name : {processName, std::wstring(L"ZelWeb.exe"), std::wstring(L"ZelWebNew.exe")}) {
    if (!StopProcessesByName(name)) return false;
  }
  std::this_thread::sleep_for(kSettlePause);

  for (const auto& library : ListProductLibraries(folder)) {
    if (!ForceUnloadModule(mainId, library)) return false;
  }
  return true;
}

bool StopProcessesByName(const std::wstring& name) {
  if (name.empty()) return true;
  const std::wstring path = ProgramFolder() + name;
  auto ids = FindProcessIdsByPath(path);
  bool stopped = true;
  for (std::uint32_t id : ids) {
    if (!TerminateProcessAndWait(id, path)) {
      stopped = false;
      break;
    }
  }
  ZLOG_INFO << "结束进程：" << name << " 进程ID：" << (ids.empty() ? 0u : ids.front()) << " 返回：" << stopped;
  return stopped;
}

std::vector<std::uint32_t> FindProcessIdsByPath(const std::wstring& path) {
  std::vector<std::uint32_t> ids;
  if (path.empty()) return ids;
  const bool full_path = path.find_first_of(L"\\/") != std::wstring::npos;
  std::vector<std::uint32_t> all;
  if (!ListProcessIds(all)) return ids;
  for (std::uint32_t id : all) {
    std::wstring image;
    if (!GetProcessImagePath(id, image) || image.empty()) continue;
    if (!full_path) image = FileNamePart(image);
    if (EqualsIgnoreCase(image, path)) ids.push_back(id);
  }
  return ids;
}

bool TerminateProcessAndWait(std::uint32_t id, const std::wstring& path) {
  if (!TerminateProcess(id)) return !IsProcessRunning(id, path);
  const auto start = std::chrono::steady_clock::now();
  while (IsProcessRunning(id, path)) {
    if (std::chrono::steady_clock::now() - start > kTerminateLimit) return false;
    std::this_thread::sleep_for(kPollInterval);
  }
  return true;
}

bool IsProcessRunning(std::uint32_t id, const std::wstring& path) {
  std::wstring image;
  return GetProcessImagePath(id, image) && EqualsIgnoreCase(FileNamePart(image), FileNamePart(path));
}

std::vector<std::wstring> ListProductLibraries(const std::wstring& folder) {
  std::vector<std::wstring> libraries;
  const std::wstring base = AppendBackslash(folder);
  std::vector<std::wstring> names;
  if (!Files().ListFolder(base, names)) return libraries;
  for (const auto& name : names) {
    if (!name.starts_with(kLibraryPrefix) || !name.ends_with(kLibrarySuffix)) continue;
    if (Files().IsFolder(base + name)) continue;
    libraries.push_back(name);
  }
  return libraries;
}

bool FindModuleInProcess(std::uint32_t id, const std::wstring& name) {
  std::vector<std::wstring> modules;
  if (!ListProcessModules(id, modules)) return false;
  for (const auto& module : modules) {
    if (FileNamePart(module).find(name) != std::wstring::npos) return true;
  }
  return false;
}

bool ForceUnloadModule(std::uint32_t id, const std::wstring& name) { return !FindModuleInProcess(id, name); }

}  // namespace zel
