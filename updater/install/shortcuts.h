// The client's launchers: desktop entries on the user's desktop and in the menus' applications folder, with
// one sub-folder per product name. Any thread; each call does its own file work and keeps nothing.
#pragma once

#include <string>
#include <string_view>

#include "updater/common/status.h"

namespace zel {

// What a launcher's file name ends in.
inline constexpr std::wstring_view kShortcutSuffix = L".desktop";

std::wstring GetDesktopFolder();
// Where the start menu's program folders live (the applications folder of the menus).
std::wstring GetCommonProgramsFolder();

// A name that stays one file name inside a folder: not empty, not "." or "..", no "/".
bool IsPlainFileName(std::wstring_view name);

// Deletes the launcher folder + "/" + name + ".desktop", and only when it starts a program in the running
// program's folder: other programs' launchers are never touched. True when it was deleted, false when there is
// none of ours; a failure when `name` is no plain file name or the launcher cannot be read or deleted.
StatusOr<bool> DeleteDesktopShortcut(const std::wstring& folder, const std::wstring& name);

// Writes folder + "/" + name + ".desktop"; empty arguments, working folder and icon are left out.
Status CreateShortcut(const std::wstring& folder, const std::wstring& name, const std::wstring& target,
                      const std::wstring& arguments, const std::wstring& working_folder, const std::wstring& icon);

// Ok when the launcher starts `target` (ignoring case), already or once it was pointed at it; a failure when it
// cannot be read, `target` does not exist or saving failed.
Status RefreshShortcutTarget(const std::wstring& shortcut, const std::wstring& target);

// Whether the launcher's program lies in the running program's folder or below it (ignoring case); a failure
// when the launcher cannot be read or names no program.
StatusOr<bool> IsShortcutIntoProgramFolder(const std::wstring& shortcut);

// The program that the launcher starts, or why it names none.
StatusOr<std::wstring> GetShortcutTarget(const std::wstring& shortcut);

// Deletes the files of `folder` and of its sub-folders, keeping the folders; links are removed, never
// followed. It goes on past a failure; the result is the first one, or why the folder could not be listed.
Status DeleteFolderFiles(const std::wstring& folder);

// Launchers under the applications folder changed: refresh the menus' database.
void NotifyShellChange(const std::wstring& path);

// Absolute and normalised, without a trailing separator (except for "/" itself); a failure when a relative path
// cannot be made absolute (the current folder is gone).
StatusOr<std::wstring> GetFullPathTrimmed(const std::wstring& path);

}  // namespace zel
