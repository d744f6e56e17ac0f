// Unpacking of the update server's single-file zip archives, with the digest of what was written. Any thread.
#pragma once

#include <cstdint>
#include <string>

#include "updater/common/status.h"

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
  // Why not kDone: minizip's or zlib's error, or errno's text for the file.
  Status cause;
};

// Writes the archive's first entry to `file` (truncated, never through a link), whatever the entry's own name; a
// folder entry gives an empty file and a link entry a plain file holding the link's text. Stops once the entry
// outgrows `size_limit` bytes. A plain file entry made on a Unix system gives the file its permission bits, less
// write for group and others. A read error part-way ends the copy early and leaves the file short, which its
// digest shows.
Extraction ExtractFirstZipEntry(const std::wstring& archive, const std::wstring& file, std::uint64_t size_limit);

}  // namespace zel
