/*
 * Checks DigestingWriter over a run of files: each file is opened with Begin and its expected
 * size, fed through Write in pieces, and then either closed with Finish or dropped with Abandon.
 * Finish returns the MD5 and identity of what landed on disk. One writer serves every file in a
 * test, so the tests also show that what one file leaves behind does not reach the next.
 */
#include "updater/download/digesting_writer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <random>

#include "tests/support/temp_folder.h"
#include "updater/filelist/file_md5.h"

namespace zel {
namespace {

// Equal size and seed give equal bytes, so each file's content can be rebuilt; each minstd_rand
// value is cut to a char.
std::string Content(std::size_t size, unsigned seed) {
  std::minstd_rand random(seed);
  std::string content(size, '\0');
  for (auto& byte : content) byte = static_cast<char>(random());
  return content;
}

// Hands `content` over in pieces of uneven sizes, as an unpacker does.
bool WriteInPieces(DigestingWriter& writer, const std::string& content) {
  // Piece sizes run 1, 4, 13, 40, 121, 364, ... from piece = piece * 3 % 300007 + 1, and wrap
  // below 300008 once they pass the modulus; std::min trims the last piece to the bytes that are
  // left.
  for (std::size_t at = 0, piece = 1; at < content.size(); at += piece, piece = piece * 3 % 300007 + 1) {
    if (!writer.Write(content.data() + at, std::min(piece, content.size() - at))) return false;
  }
  return true;
}

TEST(DigestingWriterTest, EveryFileOfARunIsWrittenWithItsDigestAndIdentity) {
  TempFolder folder;
  DigestingWriter writer;
  const std::size_t overlapped = DigestingWriter::kOverlapFrom;
  // The sizes sit on both sides of kOverlapFrom and include an empty file and a one-byte file,
  // ending with a small file after the large ones.
  const std::size_t sizes[] = {0, 1, 100 << 10, overlapped - 1, overlapped, 3 * overlapped + 17, 5};
  unsigned seed = 0;
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    const std::string name = "file" + std::to_string(++seed);
    const std::string content = Content(size, seed);
    ASSERT_TRUE(writer.Begin(folder.Path(name), size).ok());
    ASSERT_TRUE(WriteInPieces(writer, content));
    // 0750 is the mode Finish gives the file, which the stat call below checks.
    StatusOr<KnownDigest> written = writer.Finish(0750);
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(folder.Read(name), content);
    EXPECT_EQ(written->md5, GetFileMd5(folder.Path(name)).value());
    EXPECT_EQ(GetFileIdentity(folder.Path(name)), written->identity);
    struct stat info {};
    ::stat(std::filesystem::path(folder.Path(name)).c_str(), &info);
    EXPECT_EQ(info.st_mode & 07777, 0750u);
  }
}

TEST(DigestingWriterTest, AbandonedFileLeavesTheNextOneWhole) {
  TempFolder folder;
  DigestingWriter writer;
  const std::string large = Content(2 * DigestingWriter::kOverlapFrom, 1);
  ASSERT_TRUE(writer.Begin(folder.Path("dropped"), large.size()).ok());
  ASSERT_TRUE(writer.Write(large.data(), large.size() / 2));
  // Half of the data was written before Abandon, and the next Begin must start from nothing.
  EXPECT_TRUE(writer.Abandon().ok());

  ASSERT_TRUE(writer.Begin(folder.Path("next"), large.size()).ok());
  ASSERT_TRUE(WriteInPieces(writer, large));
  StatusOr<KnownDigest> written = writer.Finish(0);
  ASSERT_TRUE(written.ok());
  EXPECT_EQ(folder.Read("next"), large);
  EXPECT_EQ(written->md5, GetFileMd5(folder.Path("next")).value());
  // Whatever remains of the abandoned file holds no more than the half that was written.
  EXPECT_LE(folder.Read("dropped").size(), large.size() / 2);
}

}  // namespace
}  // namespace zel
