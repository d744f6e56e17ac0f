/*
 * ZipWriter wraps one minizip handle. BeginEntry ends any open entry and opens the next, Write
 * appends bytes to the open entry, and Close ends the last entry and then the archive. WriteZip
 * drives a writer over a list of small entries at level 6. WriteSparseZerosZip builds every zip64
 * record by hand with a little-endian byte builder and gets the CRC of the zeros from
 * crc32_combine without reading them. It then seeks over the entry's data, so the file keeps a
 * hole there.
 */
#include "tests/support/zip_writer.h"

#include <zip.h>
#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace zel {

// A null handle throws here, so every other method can assume an open archive until Close.
ZipWriter::ZipWriter(const std::string& path) : zip_(zipOpen64(path.c_str(), APPEND_STATUS_CREATE)) {
  if (!zip_) throw std::runtime_error("cannot create " + path);
}

ZipWriter::~ZipWriter() { Close(); }

void ZipWriter::BeginEntry(const std::string& name, int level, unsigned unix_mode) {
  // Ending the previous entry first lets callers begin entries back to back.
  EndEntry();
  zip_fileinfo info{};
  // Level 0 selects method 0 (stored); any other level deflates.
  int method = level == 0 ? 0 : Z_DEFLATED;
  // "Version made by": host 3 (Unix) carries the mode in the high half of the external attributes.
  constexpr unsigned kMadeOnUnix = 3 << 8 | 20;
  // The regular-file bits are ORed into the mode. 0644 becomes 0100644. 0120777 stays 0120777,
  // because 0120000 already holds the 0100000 bit, so a link keeps its type.
  constexpr unsigned kRegularFile = 0100000;
  uLong made_by = 0;
  if (unix_mode != 0) {
    made_by = kMadeOnUnix;
    // The shift by 16 puts the mode in the high half of the external attributes.
    info.external_fa = static_cast<uLong>(kRegularFile | unix_mode) << 16;
  }
  // These arguments ask for a raw deflate stream (-MAX_WBITS), no password, "made by" set from
  // made_by, and a final 1 that asks for zip64 headers.
  if (zipOpenNewFileInZip4_64(zip_, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method, level, 0, -MAX_WBITS,
                              DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, made_by, 0, 1) != ZIP_OK) {
    throw std::runtime_error("cannot add " + name);
  }
  // entry_open_ is set only after a successful open, so EndEntry never closes an entry that failed
  // to open.
  entry_open_ = true;
}

void ZipWriter::Write(std::string_view bytes) {
  // Appends to the entry opened by the last BeginEntry; the size is cast to unsigned for minizip.
  if (zipWriteInFileInZip(zip_, bytes.data(), static_cast<unsigned>(bytes.size())) != ZIP_OK) {
    throw std::runtime_error("cannot write a zip entry");
  }
}

void ZipWriter::Close() {
  if (!zip_) return;
  EndEntry();
  zipClose(zip_, nullptr);
  // Nulling zip_ makes a second Close, such as the one from the destructor, return at once.
  zip_ = nullptr;
}

void ZipWriter::EndEntry() {
  if (!entry_open_) return;
  zipCloseFileInZip(zip_);
  entry_open_ = false;
}

void WriteZip(const std::string& path, const std::vector<ZipEntry>& entries) {
  ZipWriter writer(path);
  // Entries land in list order, since each BeginEntry ends the one before.
  for (const auto& entry : entries) {
    writer.BeginEntry(entry.name, 6, entry.unix_mode);
    writer.Write(entry.content);
  }
  writer.Close();
}

namespace {

// Appends each integer least significant byte first, in 2, 4 or 8 bytes. The setters return *this,
// so a record's fields chain in file order; U16(0x0102) appends 0x02, then 0x01.
class LittleEndian {
 public:
  LittleEndian& U16(std::uint64_t value) { return Bytes(value, 2); }
  LittleEndian& U32(std::uint64_t value) { return Bytes(value, 4); }
  LittleEndian& U64(std::uint64_t value) { return Bytes(value, 8); }
  LittleEndian& Text(const std::string& text) {
    bytes_ += text;
    return *this;
  }
  const std::string& bytes() const { return bytes_; }

 private:
  LittleEndian& Bytes(std::uint64_t value, int count) {
    // Bytes above count are dropped, so U16(name.size()) keeps only the low 16 bits of the length.
    for (int i = 0; i < count; ++i) bytes_ += static_cast<char>(value >> (8 * i) & 0xFF);
    return *this;
  }
  std::string bytes_;
};

// The CRC-32 of `size` zero bytes, joined from the CRC-32 of a block of them.
std::uint32_t ZerosCrc(std::uint64_t size) {
  const std::string block(1 << 20, '\0');
  const uLong block_crc = crc32(0, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(block.size()));
  uLong crc = 0;
  // Each full 1 MiB block is folded in by crc32_combine without rehashing. For 2.5 MiB, two
  // combine steps run and the last 0.5 MiB is hashed from the block's prefix.
  for (; size >= block.size(); size -= block.size()) crc = crc32_combine(crc, block_crc, block.size());
  // The tail shorter than a block is hashed directly. A size of 0 leaves the CRC at 0, because
  // crc32 over no bytes returns its seed.
  return static_cast<std::uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(block.data()), static_cast<uInt>(size)));
}

}  // namespace

void WriteSparseZerosZip(const std::string& path, const std::string& name, std::uint64_t size) {
  // 0xFFFFFFFF in a 32-bit size field sends readers to the zip64 extra field for the real value.
  constexpr std::uint64_t kInZip64 = 0xFFFFFFFF;
  constexpr unsigned kVersion = 45;
  const std::uint32_t crc = ZerosCrc(size);
  LittleEndian sizes;
  // This is the zip64 extra field: id 1, 16 data bytes, then the uncompressed and compressed
  // sizes. The two are equal because the entry is stored.
  sizes.U16(0x0001).U16(16).U64(size).U64(size);
  LittleEndian local;
  // Local header fields: signature, version needed, flags, method 0 (stored), time, date, CRC,
  // then both sizes deferred to zip64.
  local.U32(0x04034b50).U16(kVersion).U16(0).U16(0).U16(0).U16(0).U32(crc).U32(kInZip64).U32(kInZip64);
  local.U16(name.size()).U16(sizes.bytes().size()).Text(name).Text(sizes.bytes());
  // The directory follows the header and size data bytes. For name "a" the header is 30 + 1 + 20 =
  // 51 bytes, so the directory starts at 51 + size.
  const std::uint64_t directory_offset = local.bytes().size() + size;
  LittleEndian directory;
  directory.U32(0x02014b50).U16(kVersion).U16(kVersion).U16(0).U16(0).U16(0).U16(0).U32(crc).U32(kInZip64);
  // After the sizes come the name and extra lengths, then zero for comment length, disk, internal
  // and external attributes, and local header offset 0.
  directory.U32(kInZip64).U16(name.size()).U16(sizes.bytes().size()).U16(0).U16(0).U16(0).U32(0).U32(0);
  directory.Text(name).Text(sizes.bytes());
  const std::uint64_t zip64_end_offset = directory_offset + directory.bytes().size();
  LittleEndian end;
  // The zip64 end record: size 44 counts the bytes after its size field. It then gives the
  // versions, disk numbers 0, and one entry on this disk and in total.
  end.U32(0x06064b50).U64(44).U16(kVersion).U16(kVersion).U32(0).U32(0).U64(1).U64(1);
  end.U64(directory.bytes().size()).U64(directory_offset);
  // The locator points readers to the zip64 end record's offset, out of 1 disk.
  end.U32(0x07064b50).U32(0).U64(zip64_end_offset).U32(1);
  // The classic end record holds only 0xFFFF counts and 0xFFFFFFFF size and offset, so readers
  // must follow the locator.
  end.U32(0x06054b50).U16(0).U16(0).U16(0xFFFF).U16(0xFFFF).U32(kInZip64).U32(kInZip64).U16(0);

  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(local.bytes().data(), static_cast<std::streamsize>(local.bytes().size()));
  // Seeking past the end leaves the entry's bytes a hole that reads as zeros.
  file.seekp(static_cast<std::streamoff>(directory_offset));
  file.write(directory.bytes().data(), static_cast<std::streamsize>(directory.bytes().size()));
  file.write(end.bytes().data(), static_cast<std::streamsize>(end.bytes().size()));
  // Stream errors are sticky, so this one check also catches a failed earlier write or seek.
  if (!file.flush()) throw std::runtime_error("cannot write " + path);
}

}  // namespace zel
