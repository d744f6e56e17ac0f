// Unpacks an update archive (a zip file holding one file) into its file, with the file's digest. The thread that
// owns the writer.
#pragma once

#include <cstdint>
#include <string>

#include "updater/common/status.h"
#include "updater/download/digesting_writer.h"

namespace zel {

// Writes the archive's first entry to `file` (truncated, never through a link), whatever the entry's own name: a
// folder entry gives an empty file, a link entry a plain file holding the link's text. A plain file entry made on
// a Unix system gives the file its permission bits less write for group and others; any other file keeps the
// usual mode of a new one. Ok with the file's digest and identity. Otherwise no file is left: not for an entry
// larger than `size_limit` (kTooLarge), nor for one that the archive's sizes and CRC-32 show damaged (kCorrupt);
// the failure is the reader's (ReadFirstArchiveEntry) or, when the file cannot be written whole, errno's.
StatusOr<KnownDigest> UnpackFirstEntry(const std::wstring& archive, const std::wstring& file, std::uint64_t size_limit,
                                       DigestingWriter& writer);

}  // namespace zel
