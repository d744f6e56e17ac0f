#include "updater/download/zip_extract.h"

#include <sys/stat.h>
#include <unzip.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "platform/text/wide_text.h"
#include "updater/filelist/file_md5.h"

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

class OpenEntry {
 public:
  explicit OpenEntry(const std::wstring& archive) : zip_(unzOpen64(WideToUtf8(archive).c_str())) {
    open_ = zip_ && unzGoToFirstFile(zip_) == UNZ_OK && unzOpenCurrentFile(zip_) == UNZ_OK;
  }
  ~OpenEntry() {
    if (open_) unzCloseCurrentFile(zip_);
    if (zip_) unzClose(zip_);
  }
  OpenEntry(const OpenEntry&) = delete;
  OpenEntry& operator=(const OpenEntry&) = delete;

  bool open() const { return open_; }
  unzFile zip() const { return zip_; }

 private:
  unzFile zip_;
  bool open_ = false;
};

}  // namespace

Extraction ExtractFirstZipEntry(const std::wstring& archive, const std::wstring& file, std::uint64_t size_limit) {
  OpenEntry entry(archive);
  if (!entry.open()) return {};
  std::string path = WideToUtf8(file);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return {};
  Md5Digest digest;
  std::array<char, kBlockSize> block;
  std::uint64_t written = 0;
  for (;;) {
    int read = unzReadCurrentFile(entry.zip(), block.data(), kBlockSize);
    if (read <= 0) break;
    written += static_cast<std::uint64_t>(read);
    if (written > size_limit) {
      out.close();
      std::remove(path.c_str());
      return {.status = ExtractStatus::kTooLarge, .md5 = {}};
    }
    out.write(block.data(), read);
    digest.Update(block.data(), static_cast<size_t>(read));
  }
  out.close();
  if (!out) return {};
  if (unsigned mode = EntryMode(entry.zip())) ::chmod(path.c_str(), mode);
  return {.status = ExtractStatus::kDone, .md5 = digest.Hex()};
}

}  // namespace zel
