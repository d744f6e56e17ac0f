// The installation as the update program lays it out: every file and folder of its own in the program folder, by
// the names that earlier runs, the update server and the log's readers know them by; where a file of a list is
// installed, verified and backed up; and the one rule for a path that the program may install, back up or journal.
// Functions of the program folder `root` (ending in "/"), so that every part of the program and every test spells
// them alike. Plain text work; any thread.
#pragma once

#include <string>
#include <string_view>

namespace zel {

// "Update": the server's list and the verified files until they are installed.
std::wstring UpdateFolder(const std::wstring& root);
// "Backup": the files that the last replacement took out.
std::wstring BackupFolder(const std::wstring& root);
// "Logs": the log's files.
std::wstring LogsFolder(const std::wstring& root);
// "filelists.xml": the name of a release's file list, on the update server and here.
inline constexpr wchar_t kFileListName[] = L"filelists.xml";
// "filelists.xml": the installed release's file list; "Backup/filelists.xml" the one a replacement took out.
std::wstring FileListPath(const std::wstring& root);
std::wstring BackedUpFileListPath(const std::wstring& root);
// "Update/filelists.xml": the server's list once it arrived whole.
std::wstring ServerFileListPath(const std::wstring& root);
// "Update/filelists.xml.part": the server's list while it arrives.
std::wstring ArrivingFileListPath(const std::wstring& root);
// "upgrade.txn": the journal of a replacement under way.
std::wstring JournalPath(const std::wstring& root);
// "upgrade_state.ini": the daily limit's date and count.
std::wstring UpgradeStatePath(const std::wstring& root);
// "Config/urlconfig.xml": the update server's address (or its encrypted ".yt" form).
std::wstring SettingsPath(const std::wstring& root);
// "config/system.xml": the product's names; and the copy of it that a replacement left in "Backup/".
std::wstring SystemConfigPath(const std::wstring& root);
std::wstring BackedUpSystemConfigPath(const std::wstring& root);

// The lock that keeps a second update program off the installation: a NamedLock of this name in `root`, whose file
// is "ZelUpdater.exe.lock".
inline constexpr wchar_t kInstallationLockName[] = L"ZelUpdater.exe";

// A file of a list by its `localpath` ("/" separated, starting and ending with "/") and `name`: where it is
// installed (root without its trailing "/" + localpath + name: the list's entry key), where its verified new file
// waits, and where the replacement keeps the installed one.
std::wstring InstalledPath(const std::wstring& root, std::wstring_view localpath, std::wstring_view name);
std::wstring UpdatePath(const std::wstring& root, std::wstring_view localpath, std::wstring_view name);
std::wstring BackupPath(const std::wstring& root, std::wstring_view localpath, std::wstring_view name);

// Whether a list's `localpath` (normalised: "/bin/", not "/bin/./") and `name` name one of the update program's
// own files, which no list may install: anything in "Logs/", "Backup/" or "Update/", and in the program folder the
// journal, the state file, "filelists.xml" and the lock's file, or a name that goes on after one of them with a
// "." (its ".tmp" while it is written); letter case ignored.
bool IsOwnFile(std::wstring_view localpath, std::wstring_view name);

// The rule. A path fits a journal line when it holds neither "|" (the line's separator) nor a CR or LF (its end).
bool IsJournalSafe(std::wstring_view path);

// A list's file stays inside the program folder: `name` is not empty, and localpath + name starts with a separator
// and holds no ".." part ("\" counts as a separator as well as "/").
bool StaysInsideProgramFolder(std::wstring_view localpath, std::wstring_view name);

// Both, for a list's file in `root`: it stays inside the program folder, and each of its paths (installed, verified,
// backed up) fits a journal line.
bool IsInstallablePath(const std::wstring& root, std::wstring_view localpath, std::wstring_view name);

// Whether `path`, read back from outside the program (a journal line), leads below `resolved_root` (the program
// folder with its links resolved, ending in "/") once its own links are resolved.
bool LeadsInsideProgramFolder(const std::wstring& path, const std::wstring& resolved_root);

}  // namespace zel
