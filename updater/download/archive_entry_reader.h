// Reads the first entry of an update archive (a zip file) and hands its content to a writer in pieces,
// inflated with ISA-L and checked against the entry's sizes and CRC-32, with bounded memory. Any thread; calls
// share nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "updater/common/status.h"

namespace zel {

// The first entry, once its content was handed to the writer whole and checked.
struct ArchiveEntry {
  // Bytes handed to the writer: the entry's size.
  std::uint64_t size = 0;
  // The permission bits (read, write and execute only) of a plain file entry made on a Unix system; 0 for a
  // link or a folder, and for an archive made elsewhere.
  unsigned unix_mode = 0;
};

// Takes the next piece of the entry's content; false stops the reading. A bool, not a Status: the writer knows why
// it refused (a file writer may learn it later, on its own thread) and says so when it is finished.
using EntryWriter = std::function<bool(const char* data, std::size_t size)>;

// Reads the first entry of the archive's central directory, whatever its name: the name never becomes a path,
// and a folder entry gives no content. The writer receives at most `size_limit` bytes, and never more than
// the entry says it holds. Unless ok, what it received is incomplete or unverified and must be discarded. Fails
// with kNotFound or kIoError when the archive cannot be opened; kCorrupt when it is no zip archive, holds
// no entry, or is cut short or damaged (records that disagree or point past their bounds, deflate data in error,
// content longer or shorter than the entry says, a CRC-32 other than the entry's); kRefused when the entry is
// encrypted or packed with a method other than stored or deflate; kTooLarge, before anything reaches the writer,
// when the entry says it is larger than `size_limit`; kIoError when the writer refused a piece.
StatusOr<ArchiveEntry> ReadFirstArchiveEntry(const std::wstring& archive, std::uint64_t size_limit,
                                             const EntryWriter& write);

}  // namespace zel
