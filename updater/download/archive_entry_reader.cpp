#include "updater/download/archive_entry_reader.h"

#include <isa-l/crc.h>
#include <isa-l/igzip_lib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/error/system_error.h"
#include "platform/text/wide_text.h"

// The zip records are read here rather than by minizip (which reads the skin) ahead of a raw read: Debian's
// minizip 1.1 never takes sizes from the zip64 field on 64-bit systems, and its 1 KiB and 16 KiB seek-and-read
// steps made unpacking about 1.4 times slower.
namespace zel {

namespace {

constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kMaxCommentSize = 0xFFFF;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kEncryptedFlag = 0x0001;
constexpr std::uint16_t kStored = 0;
constexpr std::uint16_t kDeflated = 8;
// A 32-bit field with this value says that the zip64 record holds the real one.
constexpr std::uint32_t kInZip64 = 0xFFFFFFFF;
constexpr std::uint16_t kCountInZip64 = 0xFFFF;
// "Version made by" host systems whose external attributes carry a mode in the high half.
constexpr unsigned kHostUnix = 3;
constexpr unsigned kHostMacOsX = 19;
constexpr unsigned kPermissionBits = 0777;
// The mode's file type, and that of a plain file, as Unix zip tools store them; 0 where a tool stores no type.
constexpr unsigned kFileTypeBits = 0170000;
constexpr unsigned kPlainFileType = 0100000;
constexpr std::size_t kInputPiece = 64 * 1024;
constexpr std::size_t kOutputPiece = 256 * 1024;

std::uint16_t Le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Le32(const unsigned char* p) { return Le16(p) | static_cast<std::uint32_t>(Le16(p + 2)) << 16; }
std::uint64_t Le64(const unsigned char* p) { return Le32(p) | static_cast<std::uint64_t>(Le32(p + 4)) << 32; }

std::string Hex32(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

Status Damaged(const std::string& what) { return Status::Corrupt("压缩包损坏：" + what); }

Status NoEndRecord() { return Status::Corrupt("不是zip压缩包：找不到目录结尾记录"); }

Status WriteRefused() { return Status::IoError("写入解压数据失败"); }

class ArchiveFile {
 public:
  explicit ArchiveFile(const std::wstring& path) : stream_(WideToUtf8(path), std::ios::binary | std::ios::ate) {
    if (!stream_) {
      open_error_ = LastSystemError();
      return;
    }
    std::streamoff end = stream_.tellg();
    // A folder opens but has no end.
    if (end < 0) {
      open_error_ = LastSystemError();
      stream_.close();
      return;
    }
    size_ = static_cast<std::uint64_t>(end);
  }

  bool ok() const { return static_cast<bool>(stream_.is_open()); }
  int open_error() const { return open_error_; }
  std::uint64_t size() const { return size_; }

  // True when `length` bytes at `offset` lie inside the file.
  bool Holds(std::uint64_t offset, std::uint64_t length) const { return offset <= size_ && length <= size_ - offset; }

  // Exactly `length` bytes at `offset`; false when they do not lie inside the file or cannot be read. A bool, not a
  // cause: each caller names the record that is missing, and bytes of a file that opened and told its size that
  // cannot be read are as good as cut off.
  bool ReadAt(std::uint64_t offset, void* out, std::size_t length) {
    if (!Holds(offset, length)) return false;
    stream_.clear();
    stream_.seekg(static_cast<std::streamoff>(offset));
    stream_.read(static_cast<char*>(out), static_cast<std::streamsize>(length));
    return stream_.gcount() == static_cast<std::streamsize>(length);
  }

 private:
  std::ifstream stream_;
  int open_error_ = 0;
  std::uint64_t size_ = 0;
};

struct Directory {
  std::uint64_t entries = 0;
  std::uint64_t offset = 0;
};

struct Entry {
  unsigned made_by = 0;
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t packed = 0;
  std::uint64_t size = 0;
  std::uint64_t local_offset = 0;
  std::uint32_t external_attributes = 0;
  // Where its data begins, from its local header.
  std::uint64_t data_offset = 0;
};

// The end record and, when the archive needs it, the zip64 end record. Searched from the end back, across
// a comment of at most 64 KiB.
StatusOr<Directory> ReadDirectory(ArchiveFile& file) {
  std::size_t tail_size = static_cast<std::size_t>(std::min<std::uint64_t>(file.size(), kEndSize + kMaxCommentSize));
  std::vector<unsigned char> tail(tail_size);
  if (tail_size < kEndSize || !file.ReadAt(file.size() - tail_size, tail.data(), tail_size)) return NoEndRecord();
  std::size_t at = tail_size - kEndSize + 1;
  do {
    --at;
  } while (at > 0 && Le32(&tail[at]) != kEndSignature);
  if (Le32(&tail[at]) != kEndSignature) return NoEndRecord();
  const unsigned char* end = &tail[at];
  Directory directory{Le16(end + 10), Le32(end + 16)};
  if (directory.entries != kCountInZip64 && directory.offset != kInZip64) return directory;

  std::uint64_t end_offset = file.size() - tail_size + at;
  unsigned char locator[kZip64LocatorSize];
  unsigned char zip64_end[kZip64EndSize];
  if (end_offset < kZip64LocatorSize || !file.ReadAt(end_offset - kZip64LocatorSize, locator, sizeof locator) ||
      Le32(locator) != kZip64LocatorSignature || !file.ReadAt(Le64(locator + 8), zip64_end, sizeof zip64_end) ||
      Le32(zip64_end) != kZip64EndSignature) {
    return Damaged("找不到zip64目录结尾记录");
  }
  return Directory{Le64(zip64_end + 32), Le64(zip64_end + 48)};
}

// The sizes and offset that a 32-bit field leaves to the zip64 extra field, in the order that field holds them.
Status ReadZip64Extra(const std::vector<unsigned char>& extra, Entry& entry, bool size_in_zip64, bool packed_in_zip64,
                      bool offset_in_zip64) {
  for (std::size_t at = 0; at + 4 <= extra.size();) {
    std::uint16_t id = Le16(&extra[at]);
    std::size_t length = Le16(&extra[at + 2]);
    std::size_t data = at + 4;
    if (length > extra.size() - data) return Damaged("目录条目的扩展字段超出其长度");
    if (id == kZip64ExtraId) {
      std::size_t end = data + length;
      for (auto [wanted, field] : {std::pair{size_in_zip64, &entry.size}, std::pair{packed_in_zip64, &entry.packed},
                                   std::pair{offset_in_zip64, &entry.local_offset}}) {
        if (!wanted) continue;
        if (data + 8 > end) return Damaged("目录条目的zip64扩展字段不完整");
        *field = Le64(&extra[data]);
        data += 8;
      }
      return {};
    }
    at = data + length;
  }
  if (size_in_zip64 || packed_in_zip64 || offset_in_zip64) return Damaged("目录条目缺少zip64扩展字段");
  return {};
}

// The first entry of the central directory, and where its data begins; a failure when it cannot be read.
StatusOr<Entry> ReadFirstEntry(ArchiveFile& file, const Directory& directory) {
  unsigned char header[kCentralHeaderSize];
  if (!file.ReadAt(directory.offset, header, sizeof header) || Le32(header) != kCentralHeaderSignature) {
    return Damaged("找不到第一个目录条目");
  }
  Entry entry;
  entry.made_by = Le16(header + 4) >> 8;
  entry.flags = Le16(header + 8);
  entry.method = Le16(header + 10);
  entry.crc = Le32(header + 16);
  entry.packed = Le32(header + 20);
  entry.size = Le32(header + 24);
  entry.external_attributes = Le32(header + 38);
  entry.local_offset = Le32(header + 42);
  std::uint16_t name_length = Le16(header + 28);
  std::vector<unsigned char> extra(Le16(header + 30));
  if (!file.ReadAt(directory.offset + kCentralHeaderSize + name_length, extra.data(), extra.size())) {
    return Damaged("目录条目的扩展字段不完整");
  }
  ZEL_RETURN_IF_ERROR(
      ReadZip64Extra(extra, entry, entry.size == kInZip64, entry.packed == kInZip64, entry.local_offset == kInZip64));
  if (entry.flags & kEncryptedFlag) return Status::Refused("压缩包条目已加密");
  if (entry.method != kStored && entry.method != kDeflated) {
    return Status::Refused("不支持的压缩方法：" + std::to_string(entry.method));
  }

  unsigned char local[kLocalHeaderSize];
  if (!file.ReadAt(entry.local_offset, local, sizeof local) || Le32(local) != kLocalHeaderSignature) {
    return Damaged("找不到条目的本地头");
  }
  if (Le16(local + 8) != entry.method) {
    return Damaged("本地头与目录的压缩方法不一致");
  }
  entry.data_offset = entry.local_offset + kLocalHeaderSize + Le16(local + 26) + Le16(local + 28);
  if (!file.Holds(entry.data_offset, entry.packed) || entry.data_offset + entry.packed > directory.offset) {
    return Damaged("条目数据超出压缩包（已截断）");
  }
  if (entry.method == kStored && entry.packed != entry.size) {
    return Damaged("未压缩条目的两个大小不一致");
  }
  return entry;
}

class EntryCopy {
 public:
  EntryCopy(ArchiveFile& file, const Entry& entry, const EntryWriter& write)
      : file_(file), entry_(entry), write_(write), output_(kOutputPiece) {}

  Status Run() {
    ZEL_RETURN_IF_ERROR(entry_.method == kStored ? CopyStored() : Inflate());
    return Verify();
  }

 private:
  Status CopyStored() {
    for (std::uint64_t at = 0; at < entry_.packed;) {
      std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(kOutputPiece, entry_.packed - at));
      if (!file_.ReadAt(entry_.data_offset + at, output_.data(), piece)) return Damaged("读取条目数据失败");
      crc_ = crc32_gzip_refl(crc_, output_.data(), piece);
      if (!Hand(piece)) return WriteRefused();
      at += piece;
    }
    return {};
  }

  Status Inflate() {
    auto state = std::make_unique<inflate_state>();
    isal_inflate_init(state.get());
    // Raw deflate, with the CRC-32 of the output (the zip one) computed on the way.
    state->crc_flag = ISAL_GZIP_NO_HDR;
    std::vector<unsigned char> input(kInputPiece);
    std::uint64_t read = 0;
    while (state->block_state != ISAL_BLOCK_FINISH) {
      if (state->avail_in == 0 && read < entry_.packed) {
        std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(kInputPiece, entry_.packed - read));
        if (!file_.ReadAt(entry_.data_offset + read, input.data(), piece)) return Damaged("读取条目数据失败");
        read += piece;
        state->next_in = input.data();
        state->avail_in = static_cast<std::uint32_t>(piece);
      }
      std::uint32_t available = state->avail_in;
      state->next_out = output_.data();
      state->avail_out = static_cast<std::uint32_t>(kOutputPiece);
      int code = isal_inflate(state.get());
      if (code != ISAL_DECOMP_OK) return Damaged("deflate 数据错误，错误码：" + std::to_string(code));
      std::size_t produced = kOutputPiece - state->avail_out;
      if (produced > entry_.size - written_) {
        return Damaged("解压数据超出记录大小 " + std::to_string(entry_.size));
      }
      if (produced > 0 && !Hand(produced)) return WriteRefused();
      // No input taken and no output made: the data ended before the stream did.
      if (produced == 0 && state->avail_in == available && state->block_state != ISAL_BLOCK_FINISH) {
        return Damaged("deflate 数据不完整");
      }
    }
    crc_ = state->crc;
    return {};
  }

  Status Verify() const {
    if (written_ != entry_.size) {
      return Damaged("解压大小 " + std::to_string(written_) + " 与记录大小 " + std::to_string(entry_.size) + " 不符");
    }
    if (crc_ != entry_.crc) {
      return Damaged("CRC32 不一致，计算值：" + Hex32(crc_) + " 记录值：" + Hex32(entry_.crc));
    }
    return {};
  }

  // A bool, as the writer's: false only stops the reading; the writer keeps why, and its owner asks it.
  bool Hand(std::size_t size) {
    if (!write_(reinterpret_cast<const char*>(output_.data()), size)) return false;
    written_ += size;
    return true;
  }

  ArchiveFile& file_;
  const Entry& entry_;
  const EntryWriter& write_;
  std::vector<unsigned char> output_;
  std::uint64_t written_ = 0;
  std::uint32_t crc_ = 0;
};

}  // namespace

StatusOr<ArchiveEntry> ReadFirstArchiveEntry(const std::wstring& archive, std::uint64_t size_limit,
                                             const EntryWriter& write) {
  ArchiveFile file(archive);
  if (!file.ok()) {
    return Status(StatusCodeOfErrno(file.open_error()),
                  "无法打开压缩包：" + WideToUtf8(SystemErrorText(file.open_error())));
  }
  ZEL_ASSIGN_OR_RETURN(const Directory directory, ReadDirectory(file));
  if (directory.entries == 0) return Status::Corrupt("压缩包中没有条目");
  ZEL_ASSIGN_OR_RETURN(const Entry entry, ReadFirstEntry(file, directory));
  if (entry.size > size_limit) {
    return Status::TooLarge("条目大小 " + std::to_string(entry.size) + " 超出上限 " + std::to_string(size_limit));
  }
  ZEL_RETURN_IF_ERROR(EntryCopy(file, entry, write).Run());
  ArchiveEntry read{.size = entry.size};
  const unsigned mode = entry.external_attributes >> 16;
  const unsigned type = mode & kFileTypeBits;
  if ((entry.made_by == kHostUnix || entry.made_by == kHostMacOsX) && (type == 0 || type == kPlainFileType)) {
    read.unix_mode = mode & kPermissionBits;
  }
  return read;
}

}  // namespace zel
