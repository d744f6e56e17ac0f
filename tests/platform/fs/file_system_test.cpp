#include "platform/fs/file_system.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/fs/file_mode.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

TEST(ReplaceFileContentTest, ReplacesWholeContentAndLeavesNoTemporary) {
  TempFolder folder;
  std::wstring path = folder.Write("journal.txt", "a much longer old content");
  ASSERT_TRUE(Files().ReplaceFileContent(path, "new\r\n中文"));
  EXPECT_EQ(folder.Read("journal.txt"), "new\r\n中文");
  ASSERT_TRUE(Files().ReplaceFileContent(folder.Path("fresh.txt"), ""));
  EXPECT_TRUE(fs::exists(folder.path() / "fresh.txt"));
  EXPECT_FALSE(fs::exists(folder.path() / "journal.txt.tmp"));
  EXPECT_FALSE(fs::exists(folder.path() / "fresh.txt.tmp"));
}

TEST(ReplaceFileContentTest, FailureKeepsWhatWasThere) {
  TempFolder folder;
  fs::create_directories(folder.path() / "taken" / "inside");
  errno = 0;
  EXPECT_FALSE(Files().ReplaceFileContent(folder.Path("taken"), "text"));
  EXPECT_NE(errno, 0);
  EXPECT_TRUE(fs::is_directory(folder.path() / "taken" / "inside"));
  EXPECT_FALSE(fs::exists(folder.path() / "taken.tmp"));
  EXPECT_FALSE(Files().ReplaceFileContent(folder.Path("missing/file.txt"), "text"));
}

TEST(FileModeTest, CopiesPermissionBits) {
  TempFolder folder;
  std::wstring from = folder.Write("old.exe", "old");
  std::wstring to = folder.Write("new.exe", "new");
  fs::permissions(folder.path() / "old.exe", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec);
  ASSERT_TRUE(CopyFileMode(from, to));
  EXPECT_EQ(fs::status(folder.path() / "new.exe").permissions(),
            fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec);
  EXPECT_FALSE(CopyFileMode(folder.Path("missing"), to));
}

}  // namespace
}  // namespace zel
