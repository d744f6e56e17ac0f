#include "updater/download/entry_unpacker.h"

#include "platform/fs/file_system.h"
#include "updater/download/archive_entry_reader.h"

namespace zel {

namespace {

// Read, write and execute for all, less write for group and others: an update never installs a file that
// another account may change.
constexpr unsigned kAllowedPermissionBits = 0755;

}  // namespace

StatusOr<KnownDigest> UnpackFirstEntry(const std::wstring& archive, const std::wstring& file, std::uint64_t size_limit,
                                       DigestingWriter& writer) {
  ZEL_RETURN_IF_ERROR(writer.Begin(file, size_limit));
  bool refused = false;
  StatusOr<ArchiveEntry> read = ReadFirstArchiveEntry(archive, size_limit, [&](const char* data, std::size_t size) {
    refused = !writer.Write(data, size);
    return !refused;
  });
  KnownDigest digest;
  Status result;
  if (read.ok()) {
    result = writer.Finish(read->unix_mode & kAllowedPermissionBits, digest);
  } else {
    // The writer knows why it refused a piece; the reader only that it did.
    Status write_failure = writer.Abandon();
    result = refused && !write_failure.ok() ? write_failure : read.status();
  }
  if (result.ok()) return digest;
  Files().DeleteFile(file);
  return result;
}

}  // namespace zel
