/*
 * Reads, writes and deletes desktop-entry launchers and checks where they point. Ownership is
 * judged by comparing normalised absolute paths: a launcher counts as ours when the folder of its
 * program lies within the running program's folder. Every path comparison passes through
 * GetFullPathTrimmed first, so that IsWithin sees two paths of the same form. Deletion is allowed
 * only after that check, and writing is allowed only for names that pass IsPlainFileName.
 */
#include "updater/install/shortcuts.h"

#include <filesystem>
#include <vector>

#include "platform/app/program_folder.h"
#include "platform/error/system_error.h"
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
  // The prefix alone is not enough: "/opt/app2" starts with "/opt/app" but is not inside it, so
  // the next character must be a separator or the end. A folder that is "/" itself already ends in
  // one.
  return path.size() == folder.size() || folder.back() == L'/' || path[folder.size()] == L'/';
}

}  // namespace

std::wstring GetDesktopFolder() { return DesktopFolder(); }

std::wstring GetCommonProgramsFolder() { return ApplicationsFolder(); }

bool IsPlainFileName(std::wstring_view name) {
  // A NUL is rejected too, since the name is converted into a file-system path where it would cut
  // the name short.
  return !name.empty() && name != L"." && name != L".." && name.find(L'/') == std::wstring_view::npos &&
         name.find(L'\0') == std::wstring_view::npos;
}

StatusOr<bool> DeleteDesktopShortcut(const std::wstring& folder, const std::wstring& name) {
  if (!IsPlainFileName(name)) return Status::Refused("不是文件名：" + WideToUtf8(name));
  const std::wstring shortcut = WithTrailingSlash(folder) + name + std::wstring(kShortcutSuffix);
  // A missing launcher, or a folder of that name, is reported as "none of ours" without reading
  // anything.
  if (!Files().Exists(shortcut) || Files().IsFolder(shortcut)) return false;
  // Ownership is checked before deleting; a launcher that cannot be read or names no program fails
  // here rather than being deleted.
  ZEL_ASSIGN_OR_RETURN(const bool ours, IsShortcutIntoProgramFolder(shortcut));
  if (!ours) return false;
  if (!Files().DeleteFile(shortcut)) return Status::PosixError(L"unlink " + shortcut, LastSystemError());
  return true;
}

Status CreateShortcut(const std::wstring& folder, const std::wstring& name, const std::wstring& target,
                      const std::wstring& arguments, const std::wstring& working_folder, const std::wstring& icon) {
  if (!IsPlainFileName(name)) return Status::Refused("不是文件名：" + WideToUtf8(name));
  const std::wstring path = WithTrailingSlash(folder) + name + std::wstring(kShortcutSuffix);
  DesktopEntry entry{name, target, arguments, working_folder, icon};
  if (!SaveDesktopEntry(path, entry)) return Status::PosixError(L"写入启动器失败：" + path, LastSystemError());
  return {};
}

Status RefreshShortcutTarget(const std::wstring& shortcut, const std::wstring& target) {
  DesktopEntry entry;
  if (!LoadDesktopEntry(shortcut, entry)) return Status::NotFound("读取启动器失败：" + WideToUtf8(shortcut));
  // Nothing is written when the launcher already starts `target`, so an unchanged launcher is not
  // rewritten on every update.
  if (EqualsIgnoreCase(entry.target, target)) return {};
  // `target` must exist before the launcher is pointed at it; an existing launcher is never
  // redirected to a missing program.
  if (!Files().Exists(target)) return Status::NotFound("文件不存在：" + WideToUtf8(target));
  if (!SetDesktopEntryTarget(shortcut, target)) return Status::IoError("写入启动器失败：" + WideToUtf8(shortcut));
  return {};
}

StatusOr<std::wstring> GetShortcutTarget(const std::wstring& shortcut) {
  DesktopEntry entry;
  if (!LoadDesktopEntry(shortcut, entry)) return Status::NotFound("读取启动器失败：" + WideToUtf8(shortcut));
  // A launcher that loads but has an empty target is reported as corrupt rather than as pointing
  // nowhere.
  if (entry.target.empty()) return Status::Corrupt("启动器没有程序：" + WideToUtf8(shortcut));
  return entry.target;
}

StatusOr<bool> IsShortcutIntoProgramFolder(const std::wstring& shortcut) {
  ZEL_ASSIGN_OR_RETURN(const std::wstring target, GetShortcutTarget(shortcut));
  // The program's parent folder is compared, not the program itself. For example, target
  // "/opt/zel/bin/app" gives "/opt/zel/bin", which is within a program folder of "/opt/zel/" once
  // that is trimmed to "/opt/zel".
  ZEL_ASSIGN_OR_RETURN(const std::wstring target_folder, GetFullPathTrimmed(ParentFolder(target)));
  ZEL_ASSIGN_OR_RETURN(const std::wstring program_folder, GetFullPathTrimmed(ProgramFolder()));
  return IsWithin(target_folder, program_folder);
}

Status DeleteFolderFiles(const std::wstring& folder) { return DeleteFolderContent(folder, false); }

void NotifyShellChange(const std::wstring& path) {
  // A folder that cannot be placed is not known to be under the menus: their database is left as it is.
  const StatusOr<std::wstring> applications = GetFullPathTrimmed(GetCommonProgramsFolder());
  const StatusOr<std::wstring> changed = GetFullPathTrimmed(path);
  if (applications.ok() && changed.ok() && IsWithin(*changed, *applications)) RefreshDesktopDatabase(*applications);
}

StatusOr<std::wstring> GetFullPathTrimmed(const std::wstring& path) {
  std::error_code error;
  // Converted to UTF-8 for std::filesystem; the error_code overload reports a failure (such as a
  // vanished current folder) instead of throwing.
  std::filesystem::path full = std::filesystem::absolute(std::filesystem::path(WideToUtf8(path)), error);
  if (error) return Status::PosixError(L"absolute path of " + path, error.value());
  // For example, "a/../b/" with the current folder "/home/u" becomes "/home/u/b/" after
  // normalisation and "/home/u/b" after the trim below; "/" keeps its one character.
  std::wstring text = Utf8ToWide(full.lexically_normal().string());
  while (text.size() > 1 && text.back() == L'/') text.pop_back();
  return text;
}

}  // namespace zel
