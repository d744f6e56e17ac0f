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
  Release();
  const std::string file = WideToUtf8(path);
  for (int attempt = 1;; ++attempt) {
    int handle = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (handle < 0) return errno == ENOENT ? Result::kMissing : Result::kFailed;
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
      const bool busy = errno == EWOULDBLOCK;
      CloseKeepingErrno(handle);
      return busy ? Result::kBusy : Result::kFailed;
    }
    if (NamesLockedFile(file, handle)) {
      handle_ = handle;
      return Result::kLocked;
    }
    const bool gone = errno == ENOENT;
    CloseKeepingErrno(handle);
    // Removed by its last holder while this one waited to look: nothing left to lock.
    if (gone) return Result::kMissing;
    if (attempt == kLockAttempts) return Result::kFailed;
  }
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
    const ssize_t count = ::pread(handle_, buffer, sizeof buffer, static_cast<off_t>(bytes.size()));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    if (static_cast<std::uint64_t>(count) > limit - bytes.size()) {
      errno = EFBIG;
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(count));
  }
}

}  // namespace zel
