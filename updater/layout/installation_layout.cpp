/*
 * Builds each path of the installation by appending fixed names to the program folder `root`,
 * which must already end in "/", and judges the paths a file list asks for. An entry's installed,
 * verified and backed up paths share its localpath and name and differ only in their prefix.
 * IsOwnFile keeps lists off the program's own files, and StaysInsideProgramFolder with
 * IsJournalSafe make up IsInstallablePath. LeadsInsideProgramFolder checks a path read back later
 * against the resolved root.
 */
#include "updater/layout/installation_layout.h"

#include <algorithm>
#include <array>

#include "platform/fs/resolved_path.h"
#include "updater/common/ignore_case.h"

namespace zel {

namespace {

// Folders and files of the program folder that the update program itself writes.
constexpr std::array<std::wstring_view, 3> kOwnFolders = {L"Logs", L"Backup", L"Update"};
constexpr std::array<std::wstring_view, 4> kOwnFiles = {L"upgrade.txn", L"upgrade_state.ini", L"filelists.xml",
                                                        L"ZelUpdater.exe.lock"};

// Drops one trailing "/" only, so that root + localpath (which starts with "/") has a single
// separator; an empty root stays empty.
std::wstring WithoutTrailingSlash(const std::wstring& root) {
  return !root.empty() && root.back() == L'/' ? root.substr(0, root.size() - 1) : root;
}

// Splits at "/" and looks for a part that is exactly "..": "/a/../b" gives "", "a", "..", "b" and
// is true, while "/a..b" is false. Running to start == size checks the part after the last "/" as
// well.
bool HasParentPart(std::wstring_view path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = std::min(path.find(L'/', start), path.size());
    if (path.substr(start, end - start) == L"..") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::wstring UpdateFolder(const std::wstring& root) { return root + L"Update"; }
std::wstring BackupFolder(const std::wstring& root) { return root + L"Backup"; }
std::wstring LogsFolder(const std::wstring& root) { return root + L"Logs"; }
std::wstring FileListPath(const std::wstring& root) { return root + kFileListName; }
std::wstring BackedUpFileListPath(const std::wstring& root) { return BackupFolder(root) + L"/" + kFileListName; }
std::wstring ServerFileListPath(const std::wstring& root) { return UpdateFolder(root) + L"/" + kFileListName; }
std::wstring ArrivingFileListPath(const std::wstring& root) { return ServerFileListPath(root) + L".part"; }
std::wstring JournalPath(const std::wstring& root) { return root + L"upgrade.txn"; }
std::wstring UpgradeStatePath(const std::wstring& root) { return root + L"upgrade_state.ini"; }
std::wstring SettingsPath(const std::wstring& root) { return root + L"Config/urlconfig.xml"; }
std::wstring SystemConfigPath(const std::wstring& root) { return root + L"config/system.xml"; }
std::wstring BackedUpSystemConfigPath(const std::wstring& root) { return BackupFolder(root) + L"/config/system.xml"; }

// With root "/opt/zel/", localpath "/bin/" and name "a.so" this gives "/opt/zel/bin/a.so",
// UpdatePath "/opt/zel/Update/bin/a.so" and BackupPath "/opt/zel/Backup/bin/a.so".
std::wstring InstalledPath(const std::wstring& root, std::wstring_view localpath, std::wstring_view name) {
  return WithoutTrailingSlash(root).append(localpath).append(name);
}

std::wstring UpdatePath(const std::wstring& root, std::wstring_view localpath, std::wstring_view name) {
  return UpdateFolder(root).append(localpath).append(name);
}

std::wstring BackupPath(const std::wstring& root, std::wstring_view localpath, std::wstring_view name) {
  return BackupFolder(root).append(localpath).append(name);
}

bool IsOwnFile(std::wstring_view localpath, std::wstring_view name) {
  // The first folder of localpath: "/Logs/old/" has its next "/" at 5, giving "Logs"; for a root
  // file it is the name itself, so a file named "Backup" in the program folder counts too.
  std::wstring_view top = localpath == L"/" ? name : localpath.substr(1, localpath.find(L'/', 1) - 1);
  for (std::wstring_view folder : kOwnFolders) {
    if (EqualsIgnoreCase(top, folder)) return true;
  }
  if (localpath != L"/") return false;
  for (std::wstring_view file : kOwnFiles) {
    // Equality is tried first, so the prefix case only sees a longer name: "Upgrade.TXN.tmp"
    // matches, "upgrade.txnx" does not.
    if (EqualsIgnoreCase(name, file) || (StartsWithIgnoreCase(name, file) && name[file.size()] == L'.')) return true;
  }
  return false;
}

bool IsJournalSafe(std::wstring_view path) { return path.find_first_of(L"|\r\n") == std::wstring_view::npos; }

bool StaysInsideProgramFolder(std::wstring_view localpath, std::wstring_view name) {
  std::wstring relative = std::wstring(localpath).append(name);
  std::replace(relative.begin(), relative.end(), L'\\', L'/');
  // localpath "/bin/" with name "..\x" becomes "/bin/../x" and fails.
  return !name.empty() && relative.starts_with(L'/') && !HasParentPart(relative);
}

bool IsInstallablePath(const std::wstring& root, std::wstring_view localpath, std::wstring_view name) {
  // The verified and backed up paths differ from the installed one only by "Update" and "Backup".
  return StaysInsideProgramFolder(localpath, name) && IsJournalSafe(InstalledPath(root, localpath, name));
}

bool LeadsInsideProgramFolder(const std::wstring& path, const std::wstring& resolved_root) {
  const std::wstring resolved = ResolvedPath(path);
  // With resolved_root "/opt/zel/", "/opt/zelx/a" fails because the prefix includes the trailing
  // "/", and the root itself is never longer than itself; an empty root rejects every path.
  return !resolved_root.empty() && resolved.size() > resolved_root.size() && resolved.starts_with(resolved_root);
}

}  // namespace zel
