/*
 * Tests ReadFirstArchiveEntry, which opens a zip, checks its first entry and passes the unpacked
 * bytes in pieces to a writer callback. It returns the entry's size and Unix mode, or a status
 * with a code and cause. Archives come from the test ZipWriter, from the zip command-line tool,
 * and from good archives with single header fields patched at fixed offsets. ReadEntry gathers the
 * pieces and the status into a Read, and Le32, DataOffset and Patch read and write little-endian
 * header fields. Tests cover both makers, refused and damaged archives, the size limit, a writer
 * that stops, and permission bits.
 */
#include "updater/download/archive_entry_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "tests/support/temp_folder.h"
#include "tests/support/zip_writer.h"

namespace zel {
namespace {

// With the largest 64-bit value as the limit, no entry counts as too large.
constexpr std::uint64_t kNoLimit = UINT64_MAX;

// Content that deflate shrinks a little, long enough for several pieces in and out.
std::string Content(std::size_t size, unsigned seed = 1) {
  std::minstd_rand random(seed);
  std::string content(size, '\0');
  // Each byte falls in 32..95, or in 128..191 when the second draw is a multiple of 8. The fixed
  // seed gives the same content on every run.
  for (auto& byte : content) byte = static_cast<char>(random() % 64 + (random() % 8 == 0 ? 128 : 32));
  return content;
}

struct Read {
  Status status;
  ArchiveEntry entry;
  std::string content;
};

Read ReadEntry(const TempFolder& folder, const char* archive, std::uint64_t limit = kNoLimit) {
  Read read;
  StatusOr<ArchiveEntry> entry =
      ReadFirstArchiveEntry(folder.Path(archive), limit, [&](const char* data, std::size_t size) {
        // Each piece is appended in order, and returning true asks for more.
        read.content.append(data, size);
        return true;
      });
  read.status = entry.status();
  // On failure the entry stays default-built, but content keeps any pieces that arrived first,
  // which the damage tests bound.
  if (entry.ok()) read.entry = *entry;
  return read;
}

std::uint32_t Le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Builds the value from the highest byte down, so bytes 01 02 03 04 at at..at+3 give 0x04030201.
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

std::size_t DataOffset(const std::string& zip) {
  // Reuses the 4-byte read and keeps its low 16 bits, so two bytes past the field must exist.
  auto le16 = [&](std::size_t at) { return static_cast<std::size_t>(Le32(zip, at) & 0xFFFF); };
  // A local header is 30 fixed bytes, then the name (length at 26) and the extra field (length at
  // 28). A name "a" with no extra field puts the data at 31.
  return 30 + le16(26) + le16(28);
}

bool HasSignature(const std::string& bytes, std::uint32_t signature) {
  // Checks every byte offset, not just multiples of four.
  for (std::size_t at = 0; at + 4 <= bytes.size(); ++at) {
    if (Le32(bytes, at) == signature) return true;
  }
  return false;
}

// A field of the entry, at its place in the local header and in the central directory's header (0: none).
struct Field {
  std::size_t local;
  std::size_t central;
  std::size_t width;
};
// Local offsets count from the file's start, which holds because the only entry's local header
// begins at byte 0. Central offsets count from the start of that entry's directory header.
constexpr Field kFlags{6, 8, 2};
constexpr Field kMethod{8, 10, 2};
constexpr Field kCrc{14, 16, 4};
constexpr Field kPacked{18, 20, 4};
constexpr Field kSize{22, 24, 4};
constexpr Field kLocalOffset{0, 42, 4};

// Sets a field of the first entry of a one-entry archive without comment, in both headers as a hostile
// archive would, or in the central directory's alone.
void Patch(std::string& zip, Field field, std::uint32_t value, bool local_too = true) {
  // With no comment, the end record is the last 22 bytes, and its field at 16 gives where the
  // central directory starts.
  std::size_t central = Le32(zip, zip.size() - 22 + 16);
  for (std::size_t i = 0; i < field.width; ++i) {
    // Writes the value low byte first and keeps only width bytes of it.
    char byte = static_cast<char>(value >> (8 * i));
    zip[central + field.central + i] = byte;
    // A local place of 0 marks a field that lives only in the directory.
    if (local_too && field.local) zip[field.local + i] = byte;
  }
}

// The zip tool's archives, written as it writes them to a file, or to a pipe (sizes and CRC in a data
// descriptor after the data).
void ZipTool(const TempFolder& folder, const std::string& options, const std::string& archive, bool to_pipe = false) {
  // Single quotes keep the folder and archive names whole for the shell. With to_pipe, zip writes
  // to standard output, where it cannot seek back to fill in sizes.
  std::string quoted = "'" + archive + "'";
  std::string command = "cd '" + folder.path().string() + "' && zip -q -X " + options + " " +
                        (to_pipe ? "- a.bin | cat > " + quoted : quoted + " a.bin");
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(ArchiveEntryReaderTest, ReadsTheFirstEntryOfArchivesFromEitherMaker) {
  TempFolder folder;
  const std::string content = Content(1 << 20);
  folder.Write("a.bin", content);
  // The archive holds two entries and the first has a nested name, so only that entry's content
  // may come out.
  WriteZip((folder.path() / "deflated.zip").string(), {{"inner/name.bin", content}, {"second", "no"}});
  {
    ZipWriter stored((folder.path() / "stored.zip").string());
    stored.BeginEntry("a.bin", 0);
    stored.Write(content);
  }
  ZipTool(folder, "", "tool.zip");
  ZipTool(folder, "-0", "tool-stored.zip");
  // -fz makes zip write zip64 records even for this small entry.
  ZipTool(folder, "-fz", "tool-zip64.zip");
  ZipTool(folder, "", "tool-streamed.zip", true);

  // The archives hold what their names say.
  std::string streamed = folder.Read("tool-streamed.zip");
  // Bit 3 of the general-purpose flags at local offset 6 marks sizes and CRC that follow the data.
  // Le32 reads the method bytes too, but the mask keeps only that bit.
  EXPECT_TRUE(Le32(streamed, 6) & 0x08) << "no data descriptor";
  EXPECT_TRUE(HasSignature(folder.Read("tool-zip64.zip"), 0x06064b50)) << "no zip64 end record";

  for (const char* archive :
       {"deflated.zip", "stored.zip", "tool.zip", "tool-stored.zip", "tool-zip64.zip", "tool-streamed.zip"}) {
    SCOPED_TRACE(archive);
    Read read = ReadEntry(folder, archive);
    EXPECT_TRUE(read.status.ok()) << read.status.cause();
    EXPECT_EQ(read.entry.size, content.size());
    // Compared with == so a failure does not print megabytes of content.
    EXPECT_TRUE(read.content == content);
  }
}

TEST(ArchiveEntryReaderTest, FolderOrEmptyFirstEntryGivesNoContent) {
  TempFolder folder;
  WriteZip((folder.path() / "folder.zip").string(), {{"dir/", ""}, {"dir/a", "a"}});
  WriteZip((folder.path() / "empty.zip").string(), {{"empty", ""}});
  for (const char* archive : {"folder.zip", "empty.zip"}) {
    SCOPED_TRACE(archive);
    // A limit of 0 still succeeds, since neither first entry unpacks to any bytes.
    Read read = ReadEntry(folder, archive, 0);
    EXPECT_TRUE(read.status.ok()) << read.status.cause();
    EXPECT_EQ(read.content, "");
  }
}

TEST(ArchiveEntryReaderTest, RefusesWhatIsNoReadableArchive) {
  TempFolder folder;
  const std::string content = Content(100000);
  WriteZip((folder.path() / "good.zip").string(), {{"a", content}});
  const std::string good = folder.Read("good.zip");
  WriteZip((folder.path() / "no-entries.zip").string(), {});
  folder.Write("empty.zip", "");
  // Starts with the local-header signature, but nothing valid follows.
  folder.Write("junk.zip", "PK\x03\x04 but not really an archive");
  folder.Write("cut.zip", good.substr(0, good.size() / 2));
  std::string encrypted = good;
  // Flag bit 0 marks encryption and method 12 is bzip2, and both must be refused rather than
  // called corrupt.
  Patch(encrypted, kFlags, 0x0001);
  folder.Write("encrypted.zip", encrypted);
  std::string bzip2 = good;
  Patch(bzip2, kMethod, 12);
  folder.Write("bzip2.zip", bzip2);
  // A folder under an archive's name is corrupt, while a path with nothing there is not found.
  std::filesystem::create_directory(folder.path() / "folder.zip");

  struct Case {
    const char* archive;
    StatusCode code;
  } cases[] = {
      {"missing.zip", StatusCode::kNotFound},   {"folder.zip", StatusCode::kCorrupt},
      {"empty.zip", StatusCode::kCorrupt},      {"junk.zip", StatusCode::kCorrupt},
      {"no-entries.zip", StatusCode::kCorrupt}, {"cut.zip", StatusCode::kCorrupt},
      {"encrypted.zip", StatusCode::kRefused},  {"bzip2.zip", StatusCode::kRefused},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.archive);
    Read read = ReadEntry(folder, c.archive);
    EXPECT_EQ(read.status.code(), c.code) << read.status.cause();
    // Every refusal carries a cause and lets no byte reach the writer.
    EXPECT_NE(read.status.cause(), "");
    EXPECT_EQ(read.content, "");
  }
}

TEST(ArchiveEntryReaderTest, DamagedArchivesEndWithTheirCauseAndNoMoreThanTheEntrySays) {
  TempFolder folder;
  const std::string content = Content(600000);
  WriteZip((folder.path() / "deflated.zip").string(), {{"a", content}});
  {
    ZipWriter stored((folder.path() / "stored.zip").string());
    stored.BeginEntry("a", 0);
    stored.Write(content);
  }
  const std::string deflated = folder.Read("deflated.zip");
  const std::string stored = folder.Read("stored.zip");
  const std::uint32_t packed = Le32(deflated, 18);
  ASSERT_GT(packed, 1000u);
  ASSERT_EQ(Le32(deflated, 22), content.size());
  const std::size_t deflated_data = DataOffset(deflated);
  const std::size_t stored_data = DataOffset(stored);

  // Each case damages a copy of a good archive. Damage found only while unpacking may let out at
  // most the recorded size. Header mismatches found before unpacking must let nothing out.
  struct Case {
    const char* name;
    const std::string& archive;
    std::function<void(std::string&)> damage;
    const char* cause;
    // The most that may reach the writer: what the damaged entry says it holds.
    std::size_t most;
  } cases[] = {
      {"other CRC", deflated, [](std::string& zip) { Patch(zip, kCrc, 0x12345678); }, "CRC32", content.size()},
      {"stored byte changed", stored, [&](std::string& zip) { zip[stored_data + 1000] ^= 0x20; }, "CRC32",
       content.size()},
      {"deflate data changed", deflated,
       [&](std::string& zip) {
         // 64 bytes of 0xFF in the middle of the deflate stream. The empty cause accepts any cause
         // text.
         for (std::size_t i = 0; i < 64; ++i) zip[deflated_data + packed / 2 + i] = static_cast<char>(0xFF);
       },
       "", content.size()},
      {"deflate data cut short", deflated, [&](std::string& zip) { Patch(zip, kPacked, packed / 2); }, "deflate",
       content.size()},
      {"size says less", deflated, [](std::string& zip) { Patch(zip, kSize, 1000); }, "超出记录大小", 1000},
      {"size says more", deflated,
       [&](std::string& zip) { Patch(zip, kSize, static_cast<std::uint32_t>(content.size() + 1)); }, "不符",
       content.size()},
      {"stored sizes differ", stored, [](std::string& zip) { Patch(zip, kSize, 1000); }, "大小不一致", 0},
      {"data past the directory", deflated, [&](std::string& zip) { Patch(zip, kPacked, packed + 1000); }, "已截断", 0},
      {"methods differ", deflated, [](std::string& zip) { Patch(zip, kMethod, 0, false); }, "压缩方法不一致", 0},
      {"zip64 size without its extra field", deflated, [](std::string& zip) { Patch(zip, kSize, 0xFFFFFFFF, false); },
       "目录条目缺少zip64扩展字段", 0},
      {"local header elsewhere", deflated, [](std::string& zip) { Patch(zip, kLocalOffset, 7); }, "本地头", 0},
      {"local header past the end", deflated, [](std::string& zip) { Patch(zip, kLocalOffset, 0x7FFFFFFF); }, "本地头",
       0},
      {"directory past the end", deflated,
       [](std::string& zip) {
         // The end record starts 22 bytes before the end. Filling its directory-offset field with
         // 0x7F bytes points the directory far past the file's end.
         std::size_t end = zip.size() - 22;
         for (std::size_t i = 0; i < 4; ++i) zip[end + 16 + i] = static_cast<char>(0x7F);
       },
       "目录条目", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string archive = c.archive;
    c.damage(archive);
    folder.Write("damaged.zip", archive);
    Read read = ReadEntry(folder, "damaged.zip");
    EXPECT_EQ(read.status.code(), StatusCode::kCorrupt) << read.status.cause();
    // find of an empty cause returns 0, so an empty expected cause matches any cause.
    EXPECT_NE(read.status.cause().find(c.cause), std::string::npos) << read.status.cause();
    EXPECT_LE(read.content.size(), c.most);
  }
}

TEST(ArchiveEntryReaderTest, EntriesAboveTheLimitOrTheirSizeStopBeforeFillingTheDisk) {
  TempFolder folder;
  const std::string content = Content(50000);
  WriteZip((folder.path() / "a.zip").string(), {{"a", content}});
  struct Case {
    std::uint64_t limit;
    StatusCode code;
  } cases[] = {
      {0, StatusCode::kTooLarge}, {49999, StatusCode::kTooLarge}, {50000, StatusCode::kOk}, {50001, StatusCode::kOk}};
  // A limit equal to the size passes, while one byte less fails with nothing written.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    Read read = ReadEntry(folder, "a.zip", c.limit);
    EXPECT_EQ(read.status.code(), c.code) << read.status.cause();
    EXPECT_EQ(read.content.size(), c.code == StatusCode::kOk ? content.size() : 0u);
  }

  // A bomb: 64 MiB of zeros that say they are 1000 bytes.
  {
    ZipWriter bomb((folder.path() / "bomb.zip").string());
    bomb.BeginEntry("zeros");
    const std::string zeros(1 << 20, '\0');
    for (int i = 0; i < 64; ++i) bomb.Write(zeros);
  }
  std::string bomb = folder.Read("bomb.zip");
  // The recorded size is patched in both headers to 1000, under the limit of 2000, so only the
  // unpacked output running past its recorded size can stop this entry.
  Patch(bomb, kSize, 1000);
  folder.Write("bomb.zip", bomb);
  Read read = ReadEntry(folder, "bomb.zip", 2000);
  EXPECT_EQ(read.status.code(), StatusCode::kCorrupt) << read.status.cause();
  // Not even the recorded 1000 bytes reach the writer before the failure.
  EXPECT_EQ(read.content.size(), 0u);
}

TEST(ArchiveEntryReaderTest, StopsWhenTheWriterRefuses) {
  TempFolder folder;
  WriteZip((folder.path() / "a.zip").string(), {{"a", Content(1 << 20)}});
  int pieces = 0;
  StatusOr<ArchiveEntry> result =
      ReadFirstArchiveEntry(folder.Path("a.zip"), kNoLimit, [&](const char*, std::size_t) { return ++pieces == 1; });
  EXPECT_EQ(result.status().code(), StatusCode::kIoError);
  EXPECT_EQ(result.status().cause(), "写入解压数据失败");
  EXPECT_EQ(pieces, 2);
}

TEST(ArchiveEntryReaderTest, ReportsTheUnixPermissionBitsOfAPlainFileEntry) {
  TempFolder folder;
  struct Case {
    unsigned stored;
    unsigned expected;
  } cases[] = {
      {0755, 0755},
      {0640, 0640},
      // Set-user-ID and sticky bits never come from a download.
      {04755, 0755},
      // Without Unix bits in the archive, or for a link: none.
      {0, 0},
      {0120777, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    // The third value is the Unix mode stored in the entry. 0120777 carries the symbolic-link file
    // type.
    WriteZip((folder.path() / "a.zip").string(), {{"tool", "#!/bin/sh\n", c.stored}});
    Read read = ReadEntry(folder, "a.zip");
    ASSERT_TRUE(read.status.ok()) << read.status.cause();
    // Only permission bits come back, with the set-user-ID bit and file type removed, and a link
    // entry gets none.
    EXPECT_EQ(read.entry.unix_mode, c.expected);
  }
}

}  // namespace
}  // namespace zel
