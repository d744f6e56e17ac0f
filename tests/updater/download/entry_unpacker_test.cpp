#include "updater/download/entry_unpacker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"
#include "updater/filelist/file_md5.h"

namespace zel {
namespace {

constexpr std::uint64_t kNoLimit = UINT64_MAX;

unsigned ModeOf(const std::wstring& path) {
  struct stat info {};
  ::stat(std::filesystem::path(path).c_str(), &info);
  return info.st_mode & 07777;
}

Unpacked Unpack(const TempFolder& folder, const char* archive, const char* file, std::uint64_t limit = kNoLimit) {
  DigestingWriter writer;
  return UnpackFirstEntry(folder.Path(archive), folder.Path(file), limit, writer);
}

TEST(EntryUnpackerTest, FirstEntryBecomesTheGivenFileWithItsDigestAndIdentity) {
  TempFolder folder;
  std::string big(100000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
  WriteZip((folder.path() / "a.zip").string(), {{"inner/name.bin", big}, {"second", "no"}});
  folder.Write("out", "previous, longer content that must not survive in the file at all");
  Unpacked unpacked = Unpack(folder, "a.zip", "out");
  ASSERT_EQ(unpacked.status, UnpackStatus::kDone);
  EXPECT_EQ(folder.Read("out"), big);
  EXPECT_EQ(unpacked.file.md5, GetFileMd5(folder.Path("out")));
  EXPECT_EQ(GetFileIdentity(folder.Path("out")), unpacked.file.identity);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "inner"));
}

TEST(EntryUnpackerTest, UnreadableArchiveOrTargetFailsWithItsCauseAndLeavesNoFile) {
  TempFolder folder;
  WriteZip((folder.path() / "a.zip").string(), {{"a", "a"}});
  WriteZip((folder.path() / "empty.zip").string(), {});
  folder.Write("junk.zip", "PK but not really");
  std::string root = folder.path().string();
  struct Case {
    const char* archive;
    const char* target;
    std::string cause;
  } cases[] = {
      {"missing.zip", "out", "无法打开压缩包：No such file or directory"},
      {"junk.zip", "out", "不是zip压缩包：找不到目录结尾记录"},
      {"empty.zip", "out", "压缩包中没有条目"},
      {"a.zip", "no/folder/out", "open " + root + "/no/folder/out: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    Unpacked unpacked = Unpack(folder, c.archive, c.target);
    EXPECT_EQ(unpacked.status, UnpackStatus::kFailed);
    EXPECT_EQ(unpacked.file.md5, L"");
    EXPECT_EQ(unpacked.cause.cause(), c.cause);
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
}

TEST(EntryUnpackerTest, EntryAboveTheLimitLeavesNoFile) {
  TempFolder folder;
  const std::string content(50000, 'z');
  WriteZip((folder.path() / "a.zip").string(), {{"a", content}});
  struct Case {
    std::uint64_t limit;
    UnpackStatus status;
  } cases[] = {{0, UnpackStatus::kTooLarge},
               {49999, UnpackStatus::kTooLarge},
               {50000, UnpackStatus::kDone},
               {50001, UnpackStatus::kDone}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    folder.Write("out", "an earlier attempt");
    EXPECT_EQ(Unpack(folder, "a.zip", "out", c.limit).status, c.status);
    EXPECT_EQ(std::filesystem::exists(folder.path() / "out"), c.status == UnpackStatus::kDone);
  }
}

TEST(EntryUnpackerTest, FileTakesTheUnixPermissionBitsOfItsEntry) {
  TempFolder folder;
  struct Case {
    unsigned stored;
    unsigned expected;
  } cases[] = {
      {0755, 0755},
      {0640, 0640},
      // Set-user-ID and sticky bits never come from a download, nor write for group and others.
      {04755, 0755},
      {0777, 0755},
      {0666, 0644},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteZip((folder.path() / "a.zip").string(), {{"tool", "#!/bin/sh\n", c.stored}});
    Unpacked unpacked = Unpack(folder, "a.zip", "tool");
    ASSERT_EQ(unpacked.status, UnpackStatus::kDone);
    EXPECT_EQ(ModeOf(folder.Path("tool")), c.expected);
    EXPECT_EQ(GetFileIdentity(folder.Path("tool")), unpacked.file.identity) << "taken after the mode was set";
    std::filesystem::remove(folder.path() / "tool");
  }

  // Without Unix bits in the archive the file gets the usual mode of a new file.
  WriteZip((folder.path() / "plain.zip").string(), {{"data", "x"}});
  mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_EQ(Unpack(folder, "plain.zip", "data").status, UnpackStatus::kDone);
  EXPECT_EQ(ModeOf(folder.Path("data")), 0666u & ~mask);
}

TEST(EntryUnpackerTest, LinkEntryBecomesAPlainFileAndNoLinkIsFollowed) {
  TempFolder folder;
  folder.Write("outside", "kept");
  WriteZip((folder.path() / "link.zip").string(), {{"link", "/etc/passwd", 0120777}});
  mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_EQ(Unpack(folder, "link.zip", "file").status, UnpackStatus::kDone);
  EXPECT_FALSE(std::filesystem::is_symlink(folder.path() / "file"));
  EXPECT_EQ(folder.Read("file"), "/etc/passwd");
  EXPECT_EQ(ModeOf(folder.Path("file")), 0666u & ~mask) << "the usual mode, never the link's 0777";

  // A link already in the file's place is not written through.
  std::filesystem::create_symlink(folder.path() / "outside", folder.path() / "planted");
  WriteZip((folder.path() / "a.zip").string(), {{"a", "new"}});
  EXPECT_EQ(Unpack(folder, "a.zip", "planted").status, UnpackStatus::kFailed);
  EXPECT_EQ(folder.Read("outside"), "kept");
}

TEST(EntryUnpackerTest, FolderEntryGivesAnEmptyFile) {
  TempFolder folder;
  WriteZip((folder.path() / "folder.zip").string(), {{"bin/", "", 040755}});
  Unpacked unpacked = Unpack(folder, "folder.zip", "file");
  ASSERT_EQ(unpacked.status, UnpackStatus::kDone);
  EXPECT_EQ(folder.Read("file"), "");
  EXPECT_EQ(unpacked.file.md5, L"d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
}  // namespace zel
