#include "updater/download/zip_extract.h"

#include <sys/stat.h>
#include <unzip.h>
#include <zlib.h>

#include <array>
#include <cstdio>

#include "platform/text/wide_text.h"
#include "updater/download/digesting_writer.h"

namespace zel {

namespace {

constexpr int kBlockSize = 8192;
// "Version made by" host systems of the zip format whose external attributes carry a mode in the high half.
constexpr unsigned kHostUnix = 3;
constexpr unsigned kHostMacOsX = 19;
constexpr unsigned kPermissionBits = 0777;

// The entry's permission bits, or 0 when the archive does not carry Unix ones.
unsigned EntryMode(unzFile zip) {
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return 0;
  unsigned host = static_cast<unsigned>(info.version >> 8);
  if (host != kHostUnix && host != kHostMacOsX) return 0;
  return static_cast<unsigned>(info.external_fa >> 16) & kPermissionBits;
}

// The archive's first entry, read raw and inflated here: the digest of what is written checks the content,
// so the archive's own CRC is not computed on the way.
class FirstEntry {
 public:
  explicit FirstEntry(const std::wstring& archive) : zip_(unzOpen64(WideToUtf8(archive).c_str())) {
    int level = 0;
    open_ = zip_ && unzGoToFirstFile(zip_) == UNZ_OK && unzOpenCurrentFile2(zip_, &method_, &level, 1) == UNZ_OK;
    if (open_ && method_ == Z_DEFLATED) inflating_ = inflateInit2(&stream_, -MAX_WBITS) == Z_OK;
    open_ = open_ && (method_ == 0 || inflating_);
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

  bool open() const { return open_; }
  unzFile zip() const { return zip_; }

  // Up to `size` bytes of the entry's content; 0 at its end, negative on a read or data error.
  int Read(char* out, int size) {
    if (method_ == 0) return unzReadCurrentFile(zip_, out, static_cast<unsigned>(size));
    if (ended_) return 0;
    stream_.next_out = reinterpret_cast<Bytef*>(out);
    stream_.avail_out = static_cast<uInt>(size);
    while (stream_.avail_out > 0) {
      if (stream_.avail_in == 0) {
        int read = unzReadCurrentFile(zip_, input_.data(), static_cast<unsigned>(input_.size()));
        if (read < 0) return read;
        if (read == 0) break;
        stream_.next_in = reinterpret_cast<Bytef*>(input_.data());
        stream_.avail_in = static_cast<uInt>(read);
      }
      int result = inflate(&stream_, Z_NO_FLUSH);
      if (result == Z_STREAM_END) {
        ended_ = true;
        break;
      }
      if (result != Z_OK) return -1;
    }
    return size - static_cast<int>(stream_.avail_out);
  }

 private:
  unzFile zip_;
  bool open_ = false;
  int method_ = 0;
  bool inflating_ = false;
  bool ended_ = false;
  z_stream stream_{};
  std::array<char, 65536> input_;
};

}  // namespace

Extraction ExtractFirstZipEntry(const std::wstring& archive, const std::wstring& file, std::uint64_t size_limit) {
  FirstEntry entry(archive);
  if (!entry.open()) return {};
  std::string path = WideToUtf8(file);
  std::wstring md5;
  bool written = false;
  bool too_large = false;
  {
    DigestingWriter out(path);
    if (!out.ok()) return {};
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
    return {.status = ExtractStatus::kTooLarge, .md5 = {}};
  }
  if (!written) return {};
  if (unsigned mode = EntryMode(entry.zip())) ::chmod(path.c_str(), mode);
  return {.status = ExtractStatus::kDone, .md5 = md5};
}

}  // namespace zel
