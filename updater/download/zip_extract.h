// Unpacking of the update server's single-file zip archives, with the digest of what was written. Any thread.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

enum class ExtractStatus {
  kDone,
  // The archive, its first entry or the file cannot be opened, or the file could not be written whole.
  kFailed,
  // The entry grew past the size limit; the file is removed.
  kTooLarge,
};

struct Extraction {
  ExtractStatus status = ExtractStatus::kFailed;
  // MD5 of the bytes written, 32 lowercase hexadecimal characters; empty unless kDone.
  std::wstring md5;
};

// Writes the archive's first entry to `file` (truncated), whatever the entry's own name; a folder entry gives
// an empty file. Stops once the entry outgrows `size_limit` bytes. The file takes the entry's permission bits
// when the archive was made on a Unix system (read, write and execute bits only). A read error part-way ends
// the copy early and leaves the file short, which its digest shows.
Extraction ExtractFirstZipEntry(const std::wstring& archive, const std::wstring& file, std::uint64_t size_limit);

}  // namespace zel
