/*
 * Tests the folder helpers against real folders built in a fresh TempFolder for each case.
 * EmptyFolder must clear a folder's contents but keep the folder, must not follow a directory link
 * inside it, and must go on past a failed delete and report it. EnsureOwnFolder must put a real
 * folder where a link stood but refuse a plain file. FaultFileSystem injects an errno for a chosen
 * operation and path. The path, error text and case-folding helpers are checked with fixed inputs.
 */
#include "updater/common/folder_tools.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/text/wide_text.h"
#include "tests/platform/fs/fault_file_system.h"
#include "tests/support/temp_folder.h"
#include "updater/common/ignore_case.h"
#include "updater/common/system_error_text.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

TEST(EmptyFolderTest, RemovesEverythingInsideButNotThroughLinks) {
  TempFolder folder;
  folder.Write("Backup/a.dll", "a");
  folder.Write("Backup/bin/deep/b.dll", "b");
  folder.Write("elsewhere/keep.txt", "keep");
  // The link leads out of Backup to a sibling folder, so if EmptyFolder followed it,
  // elsewhere/keep.txt would vanish and the check below would catch it.
  fs::create_directory_symlink(folder.path() / "elsewhere", folder.path() / "Backup" / "link");

  EXPECT_TRUE(EmptyFolder(folder.Path("Backup")).ok());
  EXPECT_TRUE(fs::is_directory(folder.path() / "Backup"));
  EXPECT_TRUE(fs::is_empty(folder.path() / "Backup"));
  EXPECT_EQ(folder.Read("elsewhere/keep.txt"), "keep");
  // A missing folder is a failure, not an empty success, and the cause names the listing step, the
  // path and the system's error text.
  EXPECT_EQ(EmptyFolder(folder.Path("missing")).cause(),
            "list " + (folder.path() / "missing").string() + ": No such file or directory");
}

TEST(EnsureOwnFolderTest, ReplacesALinkAndRefusesAnythingElseThatIsNoFolder) {
  struct Case {
    const char* name;
    const char* arrange;  // what stands at Backup/: "", "folder", "link" (to documents/), "file"
    bool ok;
    bool link_removed;
  } cases[] = {
      {"Missing", "", true, false},
      {"Folder", "folder", true, false},
      {"Link", "link", true, true},
      {"File", "file", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    folder.Write("documents/letter.txt", "the user's");
    // Copied into std::string so the comparisons below compare text, not pointers.
    const std::string arrange = c.arrange;
    if (arrange == "folder") folder.Write("Backup/kept.dll", "kept");
    if (arrange == "link") fs::create_directory_symlink(folder.path() / "documents", folder.path() / "Backup");
    if (arrange == "file") folder.Write("Backup", "a file of the user's");
    // The path is given with a trailing slash, so every case also covers that form.
    StatusOr<bool> link_removed = EnsureOwnFolder(folder.Path("Backup") + L"/");
    EXPECT_EQ(link_removed.ok(), c.ok) << link_removed.status().cause();
    // value_or(false) turns the refused case into false, the same as the cases where nothing was
    // removed.
    EXPECT_EQ(link_removed.value_or(false), c.link_removed);
    if (c.ok) {
      // symlink_status does not follow links, so this passes only when a real folder stands there
      // and the link is gone.
      EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder.path() / "Backup")));
      EXPECT_TRUE(EmptyFolder(folder.Path("Backup")).ok());
    } else {
      // The file is reported through the mkdir step with the ENOTDIR text, and its content is left
      // as it was.
      EXPECT_EQ(link_removed.status().cause(), "mkdir " + (folder.path() / "Backup").string() + ": Not a directory");
      EXPECT_EQ(folder.Read("Backup"), "a file of the user's");
    }
    // The link's target is left intact in every case, so replacing a link removes only the link.
    EXPECT_EQ(folder.Read("documents/letter.txt"), "the user's");
  }
}

TEST(EmptyFolderTest, GoesOnAfterAFailureAndReportsIt) {
  TempFolder folder;
  folder.Write("Backup/a.dll", "a");
  std::wstring locked = folder.Write("Backup/bin/locked.dll", "locked");
  folder.Write("Backup/z.dll", "z");
  Status emptied;
  {
    // The callback returns the errno to inject, or 0 to let the operation run, so only deleting
    // locked.dll fails, with EBUSY.
    FaultFileSystem refusing([&](FaultFileSystem::Operation operation, const std::wstring& path, const std::wstring&) {
      return operation == FaultFileSystem::Operation::kDelete && path == locked ? EBUSY : 0;
    });
    emptied = EmptyFolder(folder.Path("Backup"));
  }

  // The one failed delete is reported by its unlink step and path.
  EXPECT_EQ(emptied.cause(), "unlink " + WideToUtf8(locked) + ": Device or resource busy");
  // Entries on both sides of the locked file are still deleted, so one failure does not stop the
  // walk.
  EXPECT_FALSE(fs::exists(folder.path() / "Backup" / "a.dll"));
  EXPECT_FALSE(fs::exists(folder.path() / "Backup" / "z.dll"));
  EXPECT_TRUE(fs::exists(folder.path() / "Backup" / "bin" / "locked.dll"));
}

TEST(FolderToolsTest, PathHelpers) {
  // An empty path stays empty rather than becoming a slash, and a path that already ends in a
  // slash gets no second one.
  EXPECT_EQ(WithTrailingSlash(L""), L"");
  EXPECT_EQ(WithTrailingSlash(L"/opt/app"), L"/opt/app/");
  EXPECT_EQ(WithTrailingSlash(L"/opt/app/"), L"/opt/app/");
  EXPECT_EQ(ParentFolder(L"/opt/app/bin/a.dll"), L"/opt/app/bin");
  // A bare name has no folder part, so its parent is empty.
  EXPECT_EQ(ParentFolder(L"a.dll"), L"");
}

TEST(FolderToolsTest, SystemErrorTextAndCaseFolding) {
  EXPECT_EQ(GetSystemErrorText(ENOENT), L"No such file or directory");
  // An errno with no known text gives a fixed text instead of failing.
  EXPECT_EQ(GetSystemErrorText(99999), L"Unknown error");
  EXPECT_TRUE(EqualsIgnoreCase(L"/Opt/ZelWeb.EXE", L"/opt/zelweb.exe"));
  EXPECT_FALSE(EqualsIgnoreCase(L"ZelWeb.exe", L"ZelWeb.exe2"));
  // Only ASCII letters fold, so these two letters outside ASCII compare as different.
  EXPECT_FALSE(EqualsIgnoreCase(L"Ä", L"ä"));
  EXPECT_TRUE(StartsWithIgnoreCase(L"/OPT/App/bin", L"/opt/app"));
  // A string shorter than the prefix never starts with it.
  EXPECT_FALSE(StartsWithIgnoreCase(L"/opt", L"/opt/app"));
}

}  // namespace
}  // namespace zel
