#include "updater/download/entry_unpacker.h"

#include "platform/fs/file_mode.h"
#include "platform/fs/file_system.h"
#include "updater/download/archive_entry_reader.h"

namespace zel {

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
    if (!written.ok()) Files().DeleteFile(file);
    return written;
  }
  // The writer knows why it refused a piece; the reader only that it did.
  const Status write_failure = writer.Abandon();
  Files().DeleteFile(file);
  return refused && !write_failure.ok() ? write_failure : read.status();
}

}  // namespace zel
