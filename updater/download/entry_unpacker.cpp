#include "updater/download/entry_unpacker.h"

#include "platform/fs/file_system.h"
#include "platform/text/wide_text.h"
#include "updater/download/archive_entry_reader.h"

namespace zel {

namespace {

// Read, write and execute for all, less write for group and others: an update never installs a file that
// another account may change.
constexpr unsigned kAllowedPermissionBits = 0755;

}  // namespace

Unpacked UnpackFirstEntry(const std::wstring& archive, const std::wstring& file, std::uint64_t size_limit,
                          DigestingWriter& writer) {
  Unpacked unpacked;
  unpacked.cause = writer.Begin(file, size_limit);
  if (!unpacked.cause.ok()) return unpacked;
  EntryReadResult read = ReadFirstArchiveEntry(
      archive, size_limit, [&writer](const char* data, std::size_t size) { return writer.Write(data, size); });
  if (read.status == EntryReadStatus::kDone) {
    unpacked.cause = writer.Finish(read.unix_mode & kAllowedPermissionBits, unpacked.file);
    if (unpacked.cause.ok()) {
      unpacked.status = UnpackStatus::kDone;
      return unpacked;
    }
  } else {
    Status write_failure = writer.Abandon();
    unpacked.status = read.status == EntryReadStatus::kTooLarge ? UnpackStatus::kTooLarge : UnpackStatus::kFailed;
    unpacked.cause = read.status == EntryReadStatus::kWriteFailed && !write_failure.ok() ? write_failure
                     : read.status == EntryReadStatus::kTooLarge ? Status::TooLarge(WideToUtf8(read.cause))
                     : read.status == EntryReadStatus::kDamaged  ? Status::Corrupt(WideToUtf8(read.cause))
                                                                 : Status::IoError(WideToUtf8(read.cause));
  }
  Files().DeleteFile(file);
  return unpacked;
}

}  // namespace zel
