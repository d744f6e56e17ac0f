// Reads the first entry of an update archive (a zip file) and hands its content to a writer in pieces,
// inflated with ISA-L and checked against the entry's sizes and CRC-32, with bounded memory. Any thread; calls
// share nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace zel {

enum class EntryReadStatus {
  kDone,
  // The archive cannot be opened or read, is no zip archive, holds no entry, or its first entry is encrypted
  // or packed with a method other than stored or deflate.
  kFailed,
  // The archive is cut short or damaged: records that disagree or point past their bounds, deflate data in
  // error, content longer or shorter than the entry says, a CRC-32 other than the entry's.
  kDamaged,
  // The entry says it is larger than the limit; nothing was handed to the writer.
  kTooLarge,
  // The writer refused a piece.
  kWriteFailed,
};

struct EntryReadResult {
  EntryReadStatus status = EntryReadStatus::kFailed;
  // Why it failed, for the caller's log; empty when kDone.
  std::wstring cause;
  // Bytes handed to the writer.
  std::uint64_t written = 0;
  // The entry's permission bits (read, write and execute only) when the archive was made on a Unix system,
  // else 0.
  unsigned unix_mode = 0;
};

// Takes the next piece of the entry's content; false stops the reading.
using EntryWriter = std::function<bool(const char* data, std::size_t size)>;

// Reads the first entry of the archive's central directory, whatever its name: the name never becomes a path,
// and a folder entry gives no content. The writer receives at most `size_limit` bytes, and never more than
// the entry says it holds. Unless kDone, what it received is incomplete or unverified and must be discarded.
EntryReadResult ReadFirstArchiveEntry(const std::wstring& archive, std::uint64_t size_limit, const EntryWriter& write);

}  // namespace zel
