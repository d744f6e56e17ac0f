/*
 * Tests the MD5 helpers. GetFileMd5 digests a regular file's whole content as lowercase hex, or
 * returns a cause naming the path. SameMd5 compares digests ignoring letter case, and IsMd5Text
 * accepts exactly 32 ASCII hex digits.
 */
#include "updater/filelist/file_md5.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/temp_folder.h"

namespace zel {
namespace {

TEST(FileMd5Test, DigestsWholeContentInLowercaseHex) {
  TempFolder folder;
  EXPECT_EQ(GetFileMd5(folder.Write("empty", "")).value(), L"d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(GetFileMd5(folder.Write("abc", "abc")).value(), L"900150983cd24fb0d6963f7d28e17f72");
  // Larger than one 64 KiB read, so the chunks must join up.
  EXPECT_EQ(GetFileMd5(folder.Write("big", std::string(200000, 'a'))).value(), L"561b1994f6baacd6e5eaf4baaa12849f");
}

// A symlink is refused even when it points to a readable file. A FIFO is refused as "not a regular
// file" instead of being opened, which would block forever.
TEST(FileMd5Test, FileThatCannotBeReadHasNoDigestButACause) {
  TempFolder folder;
  std::filesystem::create_directory(folder.path() / "folder");
  // Nobody writes to the FIFO: opened for reading the usual way, it would wait for good.
  ASSERT_EQ(::mkfifo((folder.path() / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(folder.Write("elsewhere", "abc"), folder.path() / "link");
  struct Case {
    const char* name;
    std::string cause;
  } cases[] = {
      {"missing", "read " + (folder.path() / "missing").string() + ": No such file or directory"},
      {"folder", "read " + (folder.path() / "folder").string() + ": Is a directory"},
      {"fifo", "read " + (folder.path() / "fifo").string() + ": not a regular file"},
      {"link", "read " + (folder.path() / "link").string() + ": not a regular file"},
  };
  for (const auto& c : cases) {
    StatusOr<std::wstring> digest = GetFileMd5(folder.Path(c.name));
    EXPECT_FALSE(digest.ok()) << c.name;
    EXPECT_EQ(digest.status().cause(), c.cause);
  }
}

TEST(FileMd5Test, DigestsCompareWhateverTheCaseOfTheirLetters) {
  struct Case {
    const wchar_t* a;
    const wchar_t* b;
    bool same;
  } cases[] = {
      {L"900150983cd24fb0d6963f7d28e17f72", L"900150983CD24FB0D6963F7D28E17F72", true},
      {L"900150983cd24fb0d6963f7d28e17f72", L"900150983Cd24fB0d6963f7d28e17F72", true},
      {L"900150983cd24fb0d6963f7d28e17f72", L"900150983cd24fb0d6963f7d28e17f73", false},
      {L"900150983cd24fb0d6963f7d28e17f72", L"900150983cd24fb0d6963f7d28e17f7", false},
      {L"", L"", true},
  };
  // Two empty strings count as the same digest.
  for (const auto& c : cases) EXPECT_EQ(SameMd5(c.a, c.b), c.same) << c.a << " " << c.b;
}

TEST(FileMd5Test, OnlyThirtyTwoHexadecimalDigitsAreAnMd5) {
  struct Case {
    const wchar_t* text;
    bool md5;
  } cases[] = {
      {L"900150983cd24fb0d6963f7d28e17f72", true},       {L"900150983CD24FB0D6963F7D28E17F72", true},
      {L"900150983cd24fb0d6963f7d28e17f7", false},       {L"900150983cd24fb0d6963f7d28e17f722", false},
      {L"900150983cd24fb0d6963f7d28e17f7g", false},      {L" 900150983cd24fb0d6963f7d28e17f7", false},
      {L"900150983cd24fb0d6963f7d28e17f7\uff41", false}, {L"", false},
  };
  // 31 or 33 digits, a non-hex letter, a leading space and a fullwidth letter are all refused.
  // Only ASCII 0-9 and a-f in either case count.
  for (const auto& c : cases) EXPECT_EQ(IsMd5Text(c.text), c.md5) << c.text;
}

}  // namespace
}  // namespace zel
