/*
 * Tests UnpackFirstEntry, which writes the first entry of a zip archive to a given file and
 * returns, through a DigestingWriter, the MD5 and identity of what it wrote. Each test builds its
 * archives with WriteZip inside a TempFolder, unpacks through the local Unpack helper, then checks
 * the file's bytes, digest, mode bits, status code and cause. The cases cover replacing an
 * existing file, unreadable archives and targets, the size limit at its edges, permission bits,
 * link and folder entries, and links already sitting at the target. A failed or refused unpack
 * must leave no file behind.
 */
#include "updater/download/entry_unpacker.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"
#include "updater/filelist/file_md5.h"

namespace zel {
namespace {

// The largest uint64 value, so no entry size can exceed it; this is Unpack's default limit.
constexpr std::uint64_t kNoLimit = UINT64_MAX;

// Keeps only the low twelve permission bits (set-user-ID, set-group-ID, sticky and
// read/write/execute for three classes). The result of stat is ignored, so a missing file reads as
// 0 from the zeroed struct.
unsigned ModeOf(const std::wstring& path) {
  struct stat info {};
  ::stat(std::filesystem::path(path).c_str(), &info);
  return info.st_mode & 07777;
}

// Each call gets a fresh DigestingWriter, and both names are resolved inside the folder.
StatusOr<KnownDigest> Unpack(const TempFolder& folder, const char* archive, const char* file,
                             std::uint64_t limit = kNoLimit) {
  DigestingWriter writer;
  return UnpackFirstEntry(folder.Path(archive), folder.Path(file), limit, writer);
}

TEST(EntryUnpackerTest, FirstEntryBecomesTheGivenFileWithItsDigestAndIdentity) {
  TempFolder folder;
  std::string big(100000, '\0');
  // Byte i is i*31 mod 251, so the content never repeats one value; for example, i=9 gives 279 mod
  // 251 = 28.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
  // Only the first entry should be written. Its folder part "inner/" must not be created, as the
  // last check shows.
  WriteZip((folder.path() / "a.zip").string(), {{"inner/name.bin", big}, {"second", "no"}});
  // An existing file at the target must be fully replaced; the read-back compares all bytes
  // exactly.
  folder.Write("out", "previous, longer content that must not survive in the file at all");
  StatusOr<KnownDigest> unpacked = Unpack(folder, "a.zip", "out");
  ASSERT_TRUE(unpacked.ok()) << unpacked.status().cause();
  EXPECT_EQ(folder.Read("out"), big);
  // The returned digest must equal an independent MD5 of the file, and the identity must match the
  // file now on disk.
  EXPECT_EQ(unpacked->md5, GetFileMd5(folder.Path("out")).value());
  EXPECT_EQ(GetFileIdentity(folder.Path("out")), unpacked->identity);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "inner"));
}

TEST(EntryUnpackerTest, UnreadableArchiveOrTargetFailsWithItsCauseAndLeavesNoFile) {
  TempFolder folder;
  WriteZip((folder.path() / "a.zip").string(), {{"a", "a"}});
  WriteZip((folder.path() / "empty.zip").string(), {});
  folder.Write("junk.zip", "PK but not really");
  std::string root = folder.path().string();
  // Each case pairs an archive and a target with the exact code and cause. The last one fails on
  // the target, whose folder does not exist, and its cause names the full path.
  struct Case {
    const char* archive;
    const char* target;
    StatusCode code;
    std::string cause;
  } cases[] = {
      {"missing.zip", "out", StatusCode::kNotFound, "无法打开压缩包：No such file or directory"},
      {"junk.zip", "out", StatusCode::kCorrupt, "不是zip压缩包：找不到目录结尾记录"},
      {"empty.zip", "out", StatusCode::kCorrupt, "压缩包中没有条目"},
      {"a.zip", "no/folder/out", StatusCode::kNotFound, "open " + root + "/no/folder/out: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    StatusOr<KnownDigest> unpacked = Unpack(folder, c.archive, c.target);
    EXPECT_EQ(unpacked.status().code(), c.code);
    EXPECT_EQ(unpacked.status().cause(), c.cause);
  }
  // None of the failing cases may have created "out".
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
}

TEST(EntryUnpackerTest, EntryAboveTheLimitLeavesNoFile) {
  TempFolder folder;
  const std::string content(50000, 'z');
  WriteZip((folder.path() / "a.zip").string(), {{"a", content}});
  struct Case {
    std::uint64_t limit;
    StatusCode code;
  } cases[] = {
      {0, StatusCode::kTooLarge}, {49999, StatusCode::kTooLarge}, {50000, StatusCode::kOk}, {50001, StatusCode::kOk}};
  // The limit is an inclusive maximum: 50000 bytes pass with a limit of 50000 or more, while 49999
  // and 0 fail.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    // Recreated before each case, so the check below shows that a refused entry removes an
    // existing file, not just that it creates none.
    folder.Write("out", "an earlier attempt");
    EXPECT_EQ(Unpack(folder, "a.zip", "out", c.limit).status().code(), c.code);
    EXPECT_EQ(std::filesystem::exists(folder.path() / "out"), c.code == StatusCode::kOk);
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
    // A single entry stored with the case's Unix mode. For example, 04755 loses set-user-ID and
    // becomes 0755, and 0666 loses group and other write and becomes 0644.
    WriteZip((folder.path() / "a.zip").string(), {{"tool", "#!/bin/sh\n", c.stored}});
    StatusOr<KnownDigest> unpacked = Unpack(folder, "a.zip", "tool");
    ASSERT_TRUE(unpacked.ok()) << unpacked.status().cause();
    EXPECT_EQ(ModeOf(folder.Path("tool")), c.expected);
    // The identity must be the file's state after its mode was set.
    EXPECT_EQ(GetFileIdentity(folder.Path("tool")), unpacked->identity) << "taken after the mode was set";
    // Removed so each case unpacks to a new file.
    std::filesystem::remove(folder.path() / "tool");
  }

  // Without Unix bits in the archive the file gets the usual mode of a new file.
  WriteZip((folder.path() / "plain.zip").string(), {{"data", "x"}});
  // umask can only be read by setting it, so the old mask is restored at once; this is
  // process-wide.
  mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_TRUE(Unpack(folder, "plain.zip", "data").ok());
  // With a mask of 022 this is 0644.
  EXPECT_EQ(ModeOf(folder.Path("data")), 0666u & ~mask);
}

TEST(EntryUnpackerTest, LinkEntryBecomesAPlainFileAndNoLinkIsFollowed) {
  TempFolder folder;
  folder.Write("outside", "kept");
  // Mode 0120777 carries the symbolic-link type bits. The entry's content is the link target text,
  // which must be written as ordinary file bytes.
  WriteZip((folder.path() / "link.zip").string(), {{"link", "/etc/passwd", 0120777}});
  mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_TRUE(Unpack(folder, "link.zip", "file").ok());
  EXPECT_FALSE(std::filesystem::is_symlink(folder.path() / "file"));
  EXPECT_EQ(folder.Read("file"), "/etc/passwd");
  EXPECT_EQ(ModeOf(folder.Path("file")), 0666u & ~mask) << "the usual mode, never the link's 0777";

  // A link, or another name of a file, already in the file's place is replaced, never written through.
  std::filesystem::create_symlink(folder.path() / "outside", folder.path() / "planted");
  // A symbolic link and a hard link both name "outside". After unpacking, each name must be a
  // regular file with one link, while "outside" still holds "kept".
  std::filesystem::create_hard_link(folder.path() / "outside", folder.path() / "hard");
  WriteZip((folder.path() / "a.zip").string(), {{"a", "new"}});
  for (const char* planted : {"planted", "hard"}) {
    SCOPED_TRACE(planted);
    ASSERT_TRUE(Unpack(folder, "a.zip", planted).ok());
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(folder.path() / planted)));
    EXPECT_EQ(std::filesystem::hard_link_count(folder.path() / planted), 1u);
    EXPECT_EQ(folder.Read(planted), "new");
  }
  EXPECT_EQ(folder.Read("outside"), "kept");
}

TEST(EntryUnpackerTest, FolderEntryGivesAnEmptyFile) {
  TempFolder folder;
  // Mode 040755 and the trailing slash mark a folder entry, which yields an empty file.
  WriteZip((folder.path() / "folder.zip").string(), {{"bin/", "", 040755}});
  StatusOr<KnownDigest> unpacked = Unpack(folder, "folder.zip", "file");
  ASSERT_TRUE(unpacked.ok()) << unpacked.status().cause();
  EXPECT_EQ(folder.Read("file"), "");
  // The fixed digest of zero bytes.
  EXPECT_EQ(unpacked->md5, L"d41d8cd98f00b204e9800998ecf8427e");
}

}  // namespace
}  // namespace zel
