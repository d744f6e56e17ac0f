/*
 * Takes the file's status with lstat, refuses anything but a regular file (a link included) with
 * EINVAL, and builds the identity through IdentityOf.
 */
#include "platform/fs/file_identity_linux.h"

#include <sys/stat.h>

#include <cerrno>

#include "platform/fs/file_identity.h"
#include "platform/text/wide_text.h"

namespace zel {

std::optional<FileIdentity> GetFileIdentity(const std::wstring& path) {
  struct stat info {};
  if (::lstat(WideToUtf8(path).c_str(), &info) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return std::nullopt;
  }
  return IdentityOf(info);
}

}  // namespace zel
