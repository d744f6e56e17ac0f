// What the Linux locks share: taking a lock on a file and then making sure that its name still leads to it.
// Any thread.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zel {

// Another process may remove the file or put another at its name between the open and the lock: the lock must
// be on the file that the next holder will find, so a lock is tried again this many times.
inline constexpr int kLockAttempts = 3;

inline void CloseKeepingErrno(int handle) {
  const int saved = errno;
  ::close(handle);
  errno = saved;
}

// Whether `path` names the file open at `handle`: false with errno ENOENT (no file there), ESTALE (another file
// there) or why either cannot be looked at.
inline bool NamesLockedFile(const std::string& path, int handle) {
  struct stat locked {};
  struct stat named {};
  if (::fstat(handle, &locked) != 0 || ::lstat(path.c_str(), &named) != 0) return false;
  if (locked.st_dev == named.st_dev && locked.st_ino == named.st_ino) return true;
  errno = ESTALE;
  return false;
}

}  // namespace zel
