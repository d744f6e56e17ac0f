/*
 * Lock hands the shared open-lock-and-check loop a test that accepts only regular files, and keeps
 * the descriptor that the loop yields; Size and ReadAll then read through that descriptor, and
 * Release or the destructor closes it, which drops the lock.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/lock/lock_file_linux.h"
#include "platform/lock/locked_file.h"
#include "platform/text/wide_text.h"

namespace zel {

LockedFile::~LockedFile() { Release(); }

LockedFile::Result LockedFile::Lock(const std::wstring& path) {
  // Releasing first means that a failed Lock leaves nothing held.
  Release();
  // Only a regular file is taken, and a FIFO at the name never holds the open.
  auto regular = [](int opened) {
    struct stat info {};
    if (::fstat(opened, &info) != 0) return false;
    if (S_ISREG(info.st_mode)) return true;
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return false;
  };
  // Without O_CREAT, a missing file comes back as kMissing and is never created.
  switch (LockFileAtName(WideToUtf8(path), O_RDONLY | O_NONBLOCK | O_NOCTTY, regular, handle_)) {
    case FileLockOutcome::kLocked:
      return Result::kLocked;
    case FileLockOutcome::kMissing:
      return Result::kMissing;
    case FileLockOutcome::kBusy:
      return Result::kBusy;
    case FileLockOutcome::kFailed:
      break;
  }
  return Result::kFailed;
}

void LockedFile::Release() {
  if (handle_ < 0) return;
  ::close(handle_);
  handle_ = -1;
}

bool LockedFile::Size(std::uint64_t& size) const {
  struct stat info {};
  if (::fstat(handle_, &info) != 0) return false;
  size = static_cast<std::uint64_t>(info.st_size);
  return true;
}

bool LockedFile::ReadAll(std::uint64_t limit, std::string& bytes) const {
  bytes.clear();
  char buffer[65536];
  for (;;) {
    // Reading at an offset equal to the bytes held so far leaves the descriptor's own position
    // untouched.
    const ssize_t count = ::pread(handle_, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    // Subtracting from the limit keeps the check from overflowing: with a limit of 10 and 8 bytes
    // held, a read of 3 fails with EFBIG.
    if (static_cast<std::uint64_t>(count) > limit - bytes.size()) {
      errno = EFBIG;
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(count));
  }
}

}  // namespace zel
