#include "updater/install/shortcuts.h"

#include <filesystem>
#include <vector>

#include "platform/app/program_folder.h"
#include "platform/fs/file_system.h"
#include "platform/shell/desktop_database.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/user_folders.h"
#include "platform/text/wide_text.h"
#include "updater/common/folder_tools.h"
#include "updater/common/ignore_case.h"

namespace zel {

namespace {

// `path` is `folder` or lies below it; both full and trimmed.
bool IsWithin(const std::wstring& path, const std::wstring& folder) {
  if (!StartsWithIgnoreCase(path, folder)) return false;
  return path.size() == folder.size() || folder.back() == L'/' || path[folder.size()] == L'/';
}

}  // namespace

std::wstring GetDesktopFolder() { return DesktopFolder(); }

std::wstring GetCommonProgramsFolder() { return ApplicationsFolder(); }

bool IsPlainFileName(std::wstring_view name) {
  return !name.empty() && name != L"." && name != L".." && name.find(L'/') == std::wstring_view::npos &&
         name.find(L'\0') == std::wstring_view::npos;
}

bool DeleteDesktopShortcut(const std::wstring& folder, const std::wstring& name) {
  if (!IsPlainFileName(name)) return false;
  const std::wstring shortcut = AppendBackslash(folder) + name + std::wstring(kShortcutSuffix);
  if (Files().IsFolder(shortcut) || !IsShortcutIntoProgramFolder(shortcut)) return false;
  return Files().DeleteFile(shortcut);
}

bool CreateShortcut(const std::wstring& folder, const std::wstring& name, const std::wstring& target,
                    const std::wstring& arguments, const std::wstring& working_folder, const std::wstring& icon) {
  if (!IsPlainFileName(name)) return false;
  DesktopEntry entry{name, target, arguments, working_folder, icon};
  return SaveDesktopEntry(AppendBackslash(folder) + name + std::wstring(kShortcutSuffix), entry);
}

bool RefreshShortcutTarget(const std::wstring& shortcut, const std::wstring& target) {
  DesktopEntry entry;
  if (!LoadDesktopEntry(shortcut, entry)) return false;
  if (EqualsIgnoreCase(entry.target, target)) return true;
  if (!Files().Exists(target)) return false;
  return SetDesktopEntryTarget(shortcut, target);
}

bool GetShortcutTarget(const std::wstring& shortcut, std::wstring& target) {
  DesktopEntry entry;
  if (!LoadDesktopEntry(shortcut, entry) || entry.target.empty()) return false;
  target = entry.target;
  return true;
}

bool IsShortcutIntoProgramFolder(const std::wstring& shortcut) {
  std::wstring target;
  if (!GetShortcutTarget(shortcut, target)) return false;
  return IsWithin(GetFullPathTrimmed(ParentFolder(target)), GetFullPathTrimmed(ProgramFolder()));
}

bool DeleteFolderFiles(const std::wstring& folder) { return DeleteFolderContent(folder, false); }

void NotifyShellChange(const std::wstring& path) {
  const std::wstring applications = GetFullPathTrimmed(GetCommonProgramsFolder());
  if (IsWithin(GetFullPathTrimmed(path), applications)) RefreshDesktopDatabase(applications);
}

std::wstring GetFullPathTrimmed(const std::wstring& path) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(WideToUtf8(path)), error);
  std::wstring text = error ? path : Utf8ToWide(full.lexically_normal().string());
  while (text.size() > 1 && text.back() == L'/') text.pop_back();
  return text;
}

}  // namespace zel
