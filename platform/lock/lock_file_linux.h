// What the Linux locks share: taking a lock on a file and then making sure that its name still leads to it.
// Any thread.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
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

enum class FileLockOutcome {
  kLocked,
  // No file at the path (never with O_CREAT).
  kMissing,
  // Another holder has it.
  kBusy,
  // It cannot be opened, accepted or locked; errno says why.
  kFailed,
};

// Opens `path` with `flags` (never through a link, and closed on exec: a program that the holder starts must not
// keep the lock; a file it creates gets mode 0600), lets `accept` refuse the open file (false, errno set), locks
// it without waiting and keeps it only while `path` still names it. Another file that took the name meanwhile is
// tried again, up to kLockAttempts times. `handle` is the locked file's on kLocked.
template <typename Accept>
FileLockOutcome LockFileAtName(const std::string& path, int flags, Accept accept, int& handle) {
  for (int attempt = 1;; ++attempt) {
    const int opened = ::open(path.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (opened < 0) return errno == ENOENT ? FileLockOutcome::kMissing : FileLockOutcome::kFailed;
    if (!accept(opened)) {
      CloseKeepingErrno(opened);
      return FileLockOutcome::kFailed;
    }
    if (::flock(opened, LOCK_EX | LOCK_NB) != 0) {
      const bool busy = errno == EWOULDBLOCK;
      CloseKeepingErrno(opened);
      return busy ? FileLockOutcome::kBusy : FileLockOutcome::kFailed;
    }
    if (NamesLockedFile(path, opened)) {
      handle = opened;
      return FileLockOutcome::kLocked;
    }
    const bool gone = errno == ENOENT;
    CloseKeepingErrno(opened);
    // Removed by its last holder while this one waited to look: only a lock that creates its file finds one again.
    if (gone && (flags & O_CREAT) == 0) return FileLockOutcome::kMissing;
    if (attempt == kLockAttempts) return FileLockOutcome::kFailed;
  }
}

}  // namespace zel
