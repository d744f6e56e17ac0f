#include "updater/download/entry_unpacker.h"

#include "platform/error/system_error.h"
#include "platform/fs/file_mode.h"
#include "platform/fs/file_system.h"
#include "updater/download/archive_entry_reader.h"

namespace zel {

namespace {

// Removes what a failed unpacking wrote; `failure`, and why the file stays when it cannot be removed.
Status Discard(const std::wstring& file, const Status& failure) {
  if (Files().DeleteFile(file)) return failure;
  const int error = LastSystemError();
  if (!Files().Exists(file)) return failure;
  const Status kept = Status::PosixError(L"unlink " + file, error);
  return Status(failure.code(), failure.cause() + "；" + kept.cause());
}

}  // namespace

StatusOr<KnownDigest> UnpackFirstEntry(const std::wstring& archive, const std::wstring& file, std::uint64_t size_limit,
                                       DigestingWriter& writer) {
  ZEL_RETURN_IF_ERROR(writer.Begin(file, size_limit));
  bool refused = false;
  StatusOr<ArchiveEntry> read = ReadFirstArchiveEntry(archive, size_limit, [&](const char* data, std::size_t size) {
    refused = !writer.Write(data, size);
    return !refused;
  });
  if (read.ok()) {
    StatusOr<KnownDigest> written = writer.Finish(read->unix_mode & kInstalledFileModeBits);
    if (!written.ok()) return Discard(file, written.status());
    return written;
  }
  // The writer knows why it refused a piece; the reader only that it did.
  const Status write_failure = writer.Abandon();
  return Discard(file, refused && !write_failure.ok() ? write_failure : read.status());
}

}  // namespace zel
