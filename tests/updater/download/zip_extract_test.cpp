/*
 * Tests ExtractFirstZipEntry, which writes the first entry of a zip archive to one given file up
 * to a byte limit. It returns an Extraction holding a status (kDone, kFailed or kTooLarge), the
 * MD5 of the written file and a failure cause. Archives are built with WriteZip inside a
 * TempFolder. The cases cover content and digest, open failures, the size limit, Unix permission
 * bits taken from the entry, and links both in the archive and planted at the target.
 */
#include "updater/download/zip_extract.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"
#include "updater/filelist/file_md5.h"

namespace zel {
namespace {

// With this limit, size is never the reason for stopping.
constexpr std::uint64_t kNoLimit = UINT64_MAX;

// Returns the permission bits including set-ID and sticky (07777). stat's result is unchecked, and
// info is zeroed, so a missing file reads as 0.
unsigned ModeOf(const std::wstring& path) {
  struct stat info {};
  ::stat(std::filesystem::path(path).c_str(), &info);
  return info.st_mode & 07777;
}

TEST(ZipExtractTest, FirstEntryBecomesTheGivenFileWithItsDigest) {
  TempFolder folder;
  std::string big(100000, '\0');
  // i * 31 % 251 gives varied byte values with a period of 251, so a misplaced or repeated 64 KiB
  // chunk would change the content.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 31 % 251);
  WriteZip((folder.path() / "a.zip").string(), {{"inner/name.bin", big}, {"second", "no"}});
  // The old file is longer than the result, so any leftover tail shows that the target was not
  // truncated.
  folder.Write("out", "previous, longer content that must not survive in the file at all");
  Extraction extraction = ExtractFirstZipEntry(folder.Path("a.zip"), folder.Path("out"), kNoLimit);
  ASSERT_EQ(extraction.status, ExtractStatus::kDone);
  EXPECT_EQ(folder.Read("out"), big);
  EXPECT_EQ(extraction.md5, GetFileMd5(folder.Path("out")));
  // The entry's folder part is ignored, and only the given target file is written.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "inner"));
}

TEST(ZipExtractTest, UnopenableArchiveOrTargetFailsWithItsCause) {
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
      {"missing.zip", "out", "open " + root + "/missing.zip: No such file or directory"},
      {"junk.zip", "out", "minizip unzOpen64: not a zip archive"},
      {"empty.zip", "out", "minizip unzOpen64: not a zip archive"},
      {"a.zip", "no/folder/out", "open " + root + "/no/folder/out: No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    Extraction extraction = ExtractFirstZipEntry(folder.Path(c.archive), folder.Path(c.target), kNoLimit);
    EXPECT_EQ(extraction.status, ExtractStatus::kFailed);
    EXPECT_EQ(extraction.md5, L"");
    EXPECT_EQ(extraction.cause.cause(), c.cause);
  }
  // No case leaves a target file behind, not even when only the archive is at fault.
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "out"));
}

// The limit is the largest size allowed: 49999 is refused and 50000 fits. On kTooLarge the partial
// output is removed.
TEST(ZipExtractTest, StopsOnceTheEntryOutgrowsTheLimit) {
  TempFolder folder;
  const std::string content(50000, 'z');
  WriteZip((folder.path() / "a.zip").string(), {{"a", content}});
  struct Case {
    std::uint64_t limit;
    ExtractStatus status;
  } cases[] = {{0, ExtractStatus::kTooLarge},
               {49999, ExtractStatus::kTooLarge},
               {50000, ExtractStatus::kDone},
               {50001, ExtractStatus::kDone}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    EXPECT_EQ(ExtractFirstZipEntry(folder.Path("a.zip"), folder.Path("out"), c.limit).status, c.status);
    EXPECT_EQ(std::filesystem::exists(folder.path() / "out"), c.status == ExtractStatus::kDone);
  }
}

// Set-ID and sticky bits are dropped, and write permission for group and others is cleared. So
// 04755 becomes 0755, 0777 becomes 0755 and 0666 becomes 0644.
TEST(ZipExtractTest, FileTakesTheUnixPermissionBitsOfItsEntry) {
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
    ASSERT_EQ(ExtractFirstZipEntry(folder.Path("a.zip"), folder.Path("tool"), kNoLimit).status, ExtractStatus::kDone);
    EXPECT_EQ(ModeOf(folder.Path("tool")), c.expected);
    // Removing the file lets each pass create it fresh, so its mode comes from this entry alone.
    std::filesystem::remove(folder.path() / "tool");
  }

  // Without Unix bits in the archive, or for a link, the file gets the usual mode of a new file.
  WriteZip((folder.path() / "plain.zip").string(), {{"data", "x"}});
  // umask can only be read by setting it, so it is set and then put back.
  mode_t mask = ::umask(022);
  ::umask(mask);
  ASSERT_EQ(ExtractFirstZipEntry(folder.Path("plain.zip"), folder.Path("data"), kNoLimit).status, ExtractStatus::kDone);
  // For example, a mask of 022 gives 0666 & ~022 = 0644.
  EXPECT_EQ(ModeOf(folder.Path("data")), 0666u & ~mask);
}

// Mode 0120777 marks a symlink entry. It is written as a plain file containing the link text, and
// the stored 0777 is not applied.
TEST(ZipExtractTest, LinkEntryBecomesAPlainFileAndNoLinkIsFollowed) {
  TempFolder folder;
  folder.Write("outside", "kept");
  WriteZip((folder.path() / "link.zip").string(), {{"link", "/etc/passwd", 0120777}});
  Extraction extraction = ExtractFirstZipEntry(folder.Path("link.zip"), folder.Path("file"), kNoLimit);
  ASSERT_EQ(extraction.status, ExtractStatus::kDone);
  EXPECT_FALSE(std::filesystem::is_symlink(folder.path() / "file"));
  EXPECT_EQ(folder.Read("file"), "/etc/passwd");
  EXPECT_EQ(ModeOf(folder.Path("file")) & 0111, 0u) << "not made executable";

  // A link already in the file's place is not written through.
  std::filesystem::create_symlink(folder.path() / "outside", folder.path() / "planted");
  WriteZip((folder.path() / "a.zip").string(), {{"a", "new"}});
  EXPECT_EQ(ExtractFirstZipEntry(folder.Path("a.zip"), folder.Path("planted"), kNoLimit).status,
            ExtractStatus::kFailed);
  EXPECT_EQ(folder.Read("outside"), "kept");
}

}  // namespace
}  // namespace zel
