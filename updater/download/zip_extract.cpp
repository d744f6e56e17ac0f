#include "updater/download/zip_extract.h"

#include <unzip.h>
#include <zlib.h>

#include <array>
#include <cstdio>

#include "platform/fs/file_mode.h"
#include "platform/fs/file_system.h"
#include "platform/text/wide_text.h"
#include "updater/download/digesting_writer.h"

namespace zel {

namespace {

constexpr int kBlockSize = 8192;
// "Version made by" host systems of the zip format whose external attributes carry a mode in the high half.
constexpr unsigned kHostUnix = 3;
constexpr unsigned kHostMacOsX = 19;
// The mode's file type and the type of a plain file, as Unix zip tools store them.
constexpr unsigned kFileTypeBits = 0170000;
constexpr unsigned kPlainFileType = 0100000;
// Read, write and execute for all, less write for group and others: an update never installs a file that
// another account may change.
constexpr unsigned kAllowedPermissionBits = 0755;

std::string MinizipError(const char* call, int code) {
  const char* name = "unknown error";
  switch (code) {
    case UNZ_END_OF_LIST_OF_FILE:
      name = "UNZ_END_OF_LIST_OF_FILE";
      break;
    case UNZ_ERRNO:
      name = "UNZ_ERRNO";
      break;
    case UNZ_PARAMERROR:
      name = "UNZ_PARAMERROR";
      break;
    case UNZ_BADZIPFILE:
      name = "UNZ_BADZIPFILE";
      break;
    case UNZ_INTERNALERROR:
      name = "UNZ_INTERNALERROR";
      break;
    case UNZ_CRCERROR:
      name = "UNZ_CRCERROR";
      break;
    default:
      break;
  }
  return std::string("minizip ") + call + ": " + name + " (" + std::to_string(code) + ")";
}

// The permission bits that the entry asks for, or 0 when the archive carries none for a plain file (a link or a
// folder entry, or an archive made elsewhere).
unsigned EntryMode(unzFile zip) {
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return 0;
  unsigned host = static_cast<unsigned>(info.version >> 8);
  if (host != kHostUnix && host != kHostMacOsX) return 0;
  unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
  unsigned type = mode & kFileTypeBits;
  if (type != 0 && type != kPlainFileType) return 0;
  return mode & kAllowedPermissionBits;
}

// The archive's first entry, read raw and inflated here: the digest of what is written checks the content,
// so the archive's own CRC is not computed on the way.
class FirstEntry {
 public:
  explicit FirstEntry(const std::wstring& archive) : zip_(unzOpen64(WideToUtf8(archive).c_str())) {
    if (!zip_) {
      error_ = Files().Exists(archive) ? Status::Error("minizip unzOpen64: not a zip archive")
                                       : Status::PosixError(L"open " + archive, ENOENT);
      return;
    }
    int code = unzGoToFirstFile(zip_);
    if (code != UNZ_OK) {
      error_ = Status::Error(MinizipError("unzGoToFirstFile", code));
      return;
    }
    int level = 0;
    code = unzOpenCurrentFile2(zip_, &method_, &level, 1);
    if (code != UNZ_OK) {
      error_ = Status::Error(MinizipError("unzOpenCurrentFile2", code));
      return;
    }
    if (method_ == Z_DEFLATED) {
      inflating_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
      if (!inflating_) error_ = Status::Error("zlib inflateInit2 failed");
    } else if (method_ != 0) {
      error_ = Status::Error("minizip: compression method " + std::to_string(method_) + " is not supported");
    }
  }
  ~FirstEntry() {
    if (inflating_) inflateEnd(&stream_);
    if (zip_) {
      unzCloseCurrentFile(zip_);
      unzClose(zip_);
    }
  }
  FirstEntry(const FirstEntry&) = delete;
  FirstEntry& operator=(const FirstEntry&) = delete;

  // Why the entry cannot be read, or why reading it stopped early.
  const Status& error() const { return error_; }
  unzFile zip() const { return zip_; }

  // Up to `size` bytes of the entry's content; 0 at its end, negative on a read or data error (then error()).
  int Read(char* out, int size) {
    if (method_ == 0) {
      int read = unzReadCurrentFile(zip_, out, static_cast<unsigned>(size));
      if (read < 0) error_ = Status::Error(MinizipError("unzReadCurrentFile", read));
      return read;
    }
    if (ended_) return 0;
    stream_.next_out = reinterpret_cast<Bytef*>(out);
    stream_.avail_out = static_cast<uInt>(size);
    while (stream_.avail_out > 0) {
      if (stream_.avail_in == 0) {
        int read = unzReadCurrentFile(zip_, input_.data(), static_cast<unsigned>(input_.size()));
        if (read < 0) {
          error_ = Status::Error(MinizipError("unzReadCurrentFile", read));
          return read;
        }
        if (read == 0) break;
        stream_.next_in = reinterpret_cast<Bytef*>(input_.data());
        stream_.avail_in = static_cast<uInt>(read);
      }
      int result = inflate(&stream_, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        ended_ = true;
        break;
      }
      if (result != Z_OK) {
        error_ = Status::Error("zlib inflate: " + std::string(stream_.msg ? stream_.msg : zError(result)));
        return -1;
      }
    }
    return size - static_cast<int>(stream_.avail_out);
  }

 private:
  unzFile zip_;
  int method_ = 0;
  bool inflating_ = false;
  bool ended_ = false;
  Status error_;
  z_stream stream_{};
  std::array<char, 65536> input_;
};

}  // namespace

Extraction ExtractFirstZipEntry(const std::wstring& archive, const std::wstring& file, std::uint64_t size_limit) {
  FirstEntry entry(archive);
  if (!entry.error().ok()) return {.status = ExtractStatus::kFailed, .md5 = {}, .cause = entry.error()};
  std::string path = WideToUtf8(file);
  std::wstring md5;
  Status written;
  bool too_large = false;
  {
    DigestingWriter out(path);
    if (!out.ok()) return {.status = ExtractStatus::kFailed, .md5 = {}, .cause = out.opened()};
    std::array<char, kBlockSize> block;
    std::uint64_t total = 0;
    for (;;) {
      int read = entry.Read(block.data(), kBlockSize);
      if (read <= 0) break;
      total += static_cast<std::uint64_t>(read);
      too_large = total > size_limit;
      if (too_large) break;
      out.Write(block.data(), static_cast<std::size_t>(read));
    }
    if (!too_large) written = out.Finish(md5);
  }
  if (too_large) {
    std::remove(path.c_str());
    return {.status = ExtractStatus::kTooLarge,
            .md5 = {},
            .cause = Status::Error("解压后超过列表大小 " + std::to_string(size_limit) + " 字节")};
  }
  if (!written.ok()) return {.status = ExtractStatus::kFailed, .md5 = {}, .cause = written};
  // A damaged archive says so here rather than through a digest that does not match.
  if (!entry.error().ok()) return {.status = ExtractStatus::kFailed, .md5 = {}, .cause = entry.error()};
  if (unsigned mode = EntryMode(entry.zip())) SetFileMode(file, mode);
  return {.status = ExtractStatus::kDone, .md5 = md5, .cause = {}};
}

}  // namespace zel
