/*
 * Tests the pure path helpers of the installation layout. These cover the fixed file and folder
 * names under a program folder root that ends with a slash, IsOwnFile for the updater's own files
 * and folders, and IsJournalSafe for paths that fit one journal line. They also cover
 * StaysInsideProgramFolder for lexical containment, IsInstallablePath combining those checks, and
 * LeadsInsideProgramFolder, which resolves links on disk.
 */
#include "updater/layout/installation_layout.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/resolved_path.h"
#include "platform/text/wide_text.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

// The root ends with a slash and local paths start with one, yet no joined path doubles a
// separator; an empty name keeps the trailing slash, as in Update/bin/.
TEST(InstallationLayoutTest, EveryOwnFileHasItsNameInTheProgramFolder) {
  const std::wstring root = L"/opt/应用/";
  struct Case {
    std::wstring path;
    const wchar_t* expected;
  } cases[] = {
      {UpdateFolder(root), L"/opt/应用/Update"},
      {BackupFolder(root), L"/opt/应用/Backup"},
      {LogsFolder(root), L"/opt/应用/Logs"},
      {FileListPath(root), L"/opt/应用/filelists.xml"},
      {BackedUpFileListPath(root), L"/opt/应用/Backup/filelists.xml"},
      {ServerFileListPath(root), L"/opt/应用/Update/filelists.xml"},
      {ArrivingFileListPath(root), L"/opt/应用/Update/filelists.xml.part"},
      {JournalPath(root), L"/opt/应用/upgrade.txn"},
      {UpgradeStatePath(root), L"/opt/应用/upgrade_state.ini"},
      {SettingsPath(root), L"/opt/应用/Config/urlconfig.xml"},
      {SystemConfigPath(root), L"/opt/应用/config/system.xml"},
      {BackedUpSystemConfigPath(root), L"/opt/应用/Backup/config/system.xml"},
      {std::wstring(kInstallationLockName) + L".lock", L"ZelUpdater.exe.lock"},
      {InstalledPath(root, L"/bin/", L"a.dll"), L"/opt/应用/bin/a.dll"},
      {InstalledPath(root, L"/", L"ZelWeb.exe"), L"/opt/应用/ZelWeb.exe"},
      {UpdatePath(root, L"/bin/", L"a.dll"), L"/opt/应用/Update/bin/a.dll"},
      {UpdatePath(root, L"/bin/", L""), L"/opt/应用/Update/bin/"},
      {BackupPath(root, L"/", L"filelists.xml"), L"/opt/应用/Backup/filelists.xml"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.path, c.expected);
}

TEST(InstallationLayoutTest, OwnFilesAreNoListsFiles) {
  struct Case {
    const wchar_t* localpath;
    const wchar_t* name;
    bool own;
  } cases[] = {
      {L"/", L"upgrade.txn", true},
      {L"/", L"UPGRADE.TXN", true},
      {L"/", L"upgrade.txn.tmp", true},
      {L"/", L"upgrade_state.ini", true},
      {L"/", L"filelists.xml", true},
      {L"/", L"ZelUpdater.exe.lock", true},
      {L"/", L"Logs", true},
      {L"/logs/", L"a.log", true},
      {L"/Backup/x/", L"a.dll", true},
      {L"/update/", L"a.dll", true},
      {L"/", L"upgrade.txnx", false},
      {L"/bin/", L"upgrade.txn", false},
      {L"/", L"ZelWeb.exe", false},
      {L"/Updates/", L"a.dll", false},
      {L"/data/", L"filelists.xml", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsOwnFile(c.localpath, c.name), c.own) << WideToUtf8(c.localpath) << WideToUtf8(c.name);
  }
}

// Spaces and non-ASCII text are allowed; only "|", CR and LF are refused.
TEST(InstallationLayoutTest, PathsThatALineCannotCarry) {
  EXPECT_TRUE(IsJournalSafe(L"/opt/应用/a b.dll"));
  EXPECT_FALSE(IsJournalSafe(L"/opt/a|b.dll"));
  EXPECT_FALSE(IsJournalSafe(L"/opt/a\nb.dll"));
  EXPECT_FALSE(IsJournalSafe(L"/opt/a\rb.dll"));
}

// Backslashes count as separators, and ".." steps may not climb above the folder. The local path
// must start with a separator unless it is empty and the name supplies one ("" with "/a.dll").
// Empty names and the name ".." are refused.
TEST(InstallationLayoutTest, OnlyEntriesInsideTheFolderAreAccepted) {
  struct Case {
    const wchar_t* localpath;
    const wchar_t* name;
    bool inside;
  } cases[] = {
      {L"/", L"ZelWeb.exe", true},
      {L"/bin/", L"a.dll", true},
      {L"/bin/./x/", L"a..b.dll", true},
      {L"/../", L"escape.dll", false},
      {L"/bin/../../", L"escape.dll", false},
      {L"\\..\\..\\", L"escape.dll", false},
      {L"/bin/..", L"a.dll", true},
      {L"/bin/..", L"/a.dll", false},
      {L"", L"/a.dll", true},
      {L"/bin/", L"..", false},
      {L"/bin/", L"..\\..\\escape.dll", false},
      {L"/bin/", L"../escape.dll", false},
      {L"bin/", L"a.dll", false},
      {L"", L"a.dll", false},
      {L"/bin/", L"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StaysInsideProgramFolder(c.localpath, c.name), c.inside) << c.localpath << " " << c.name;
  }
}

// The root, the local path and the name must each be journal-safe, and the joined path must stay
// inside.
TEST(InstallationLayoutTest, AnInstallableFileStaysInsideAndFitsAJournalLine) {
  struct Case {
    const wchar_t* root;
    const wchar_t* localpath;
    const wchar_t* name;
    bool installable;
  } cases[] = {
      {L"/opt/app/", L"/bin/", L"a.dll", true},    {L"/opt/app/", L"/../", L"a.dll", false},
      {L"/opt/app/", L"/bin/", L"a|b.dll", false}, {L"/opt/app/", L"/b\r\n/", L"a.dll", false},
      {L"/opt/a|p/", L"/bin/", L"a.dll", false},   {L"/opt/app/", L"/", L"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsInstallablePath(c.root, c.localpath, c.name), c.installable)
        << WideToUtf8(c.root) << " " << WideToUtf8(c.localpath) << WideToUtf8(c.name);
  }
}

// The link app/link points outside, so app/link/a.dll is lexically inside but rejected. A file in
// a folder not yet created (app/new) is accepted, and the program folder itself does not count as
// inside it.
TEST(InstallationLayoutTest, PathsReadBackLeadInsideOnlyOnceTheirLinksAreResolved) {
  TempFolder folder;
  const std::filesystem::path app = folder.path() / "app";
  std::filesystem::create_directories(app / "bin");
  std::filesystem::create_directories(folder.path() / "outside");
  std::filesystem::create_directory_symlink(folder.path() / "outside", app / "link");
  // The root is resolved first so that it compares equal to resolved candidates, even if the
  // temporary folder's own path goes through a link.
  const std::wstring root = ResolvedPath(Utf8ToWide(app.string())) + L"/";
  struct Case {
    const char* relative;  // below the folder
    bool inside;
  } cases[] = {
      {"app/bin/a.dll", true},        {"app/new/a.dll", true},  {"app/link/a.dll", false},
      {"app/bin/../../x.dll", false}, {"outside/a.dll", false}, {"app", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LeadsInsideProgramFolder(folder.Path(c.relative), root), c.inside) << c.relative;
  }
}

}  // namespace
}  // namespace zel
