/*
 * Reads the executable's folder from the /proc/self/exe link unless a test override, guarded by
 * the mutex, answers first. The override is stored already ending in '/'.
 */
#include <filesystem>
#include <mutex>

#include "platform/app/program_folder.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

std::mutex g_mutex;
std::wstring g_override;

std::wstring WithTrailingSeparator(std::wstring folder) {
  if (folder.empty() || folder.back() != L'/') folder += L'/';
  return folder;
}

}  // namespace

std::wstring ProgramFolder() {
  {
    std::lock_guard lock(g_mutex);
    // The block scope releases the lock before the link is read.
    if (!g_override.empty()) return g_override;
  }
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  // When the link cannot be read, the current folder is given instead.
  if (error) return L"./";
  return WithTrailingSeparator(Utf8ToWide(exe.parent_path().string()));
}

std::string ProgramPathBytes() {
  std::error_code error;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : exe.string();
}

void OverrideProgramFolder(const std::wstring& folder) {
  std::lock_guard lock(g_mutex);
  // L"/tmp/x" is stored as L"/tmp/x/", so ProgramFolder can return it unchanged.
  g_override = folder.empty() ? std::wstring() : WithTrailingSeparator(folder);
}

}  // namespace zel
