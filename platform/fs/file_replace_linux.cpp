/*
 * Replaces files through a temporary beside the target. ReplaceFileWhole creates one with
 * mkostemps and hands it to CommitTemporaryFile, which writes it with WriteAll, syncs, closes and
 * renames it, and removes it on failure.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/fs/file_replace.h"

namespace zel {

namespace {

constexpr std::string_view kTemporarySuffix = ".tmp";

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A short write drops only the bytes it took; the loop sends the rest.
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return true;
}

bool ReplaceFileWhole(const std::filesystem::path& path, std::string_view bytes) {
  std::string temporary =
      (path.parent_path() / ("." + path.filename().string() + ".XXXXXX" + std::string(kTemporarySuffix))).string();
  // mkostemps fills in the six X before the four-byte suffix and creates the file exclusively with
  // mode 0600.
  int fd = ::mkostemps(temporary.data(), static_cast<int>(kTemporarySuffix.size()), O_CLOEXEC);
  if (fd < 0) return false;
  return CommitTemporaryFile(fd, temporary, path, bytes);
}

bool CommitTemporaryFile(int fd, const std::filesystem::path& temporary, const std::filesystem::path& path,
                         std::string_view bytes) {
  // On disk before it takes the name, so that no reader, nor a crash, finds the name with part of the bytes.
  bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  int saved = errno;
  if (::close(fd) != 0 && written) {
    written = false;
    saved = errno;
  }
  if (written && ::rename(temporary.c_str(), path.c_str()) == 0) return true;
  if (written) saved = errno;
  ::unlink(temporary.c_str());
  // The first failure's errno is restored after unlink may have changed it.
  errno = saved;
  return false;
}

}  // namespace zel
