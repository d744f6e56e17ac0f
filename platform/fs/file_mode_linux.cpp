#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/file_mode.h"
#include "platform/text/wide_text.h"

namespace zel {

bool CopyFileMode(const std::wstring& from, const std::wstring& to) {
  struct stat info {};
  if (::lstat(WideToUtf8(from).c_str(), &info) != 0) return false;
  // What a link leads to was never the installation's: its mode is not taken over.
  if (!S_ISREG(info.st_mode)) return true;
  return SetFileMode(to, info.st_mode & kInstalledFileModeBits);
}

bool SetFileMode(const std::wstring& path, unsigned mode) {
  // Through a descriptor opened without following links: chmod by name would follow one.
  int fd = ::open(WideToUtf8(path).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  bool set = ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0;
  int saved = errno;
  ::close(fd);
  errno = saved;
  return set;
}

}  // namespace zel
