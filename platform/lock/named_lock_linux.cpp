#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/lock/lock_file_linux.h"
#include "platform/lock/named_lock.h"
#include "platform/text/wide_text.h"

namespace zel {

NamedLock::NamedLock(std::wstring name) : name_(std::move(name)) {}

NamedLock::NamedLock(std::wstring name, std::wstring folder) : name_(std::move(name)), folder_(std::move(folder)) {}

NamedLock::~NamedLock() { Release(); }

std::wstring NamedLock::path() const {
  if (!folder_.empty()) return folder_ + name_ + L".lock";
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') return Utf8ToWide(runtime) + L"/" + name_ + L".lock";
  // /tmp is shared by every user: the user id keeps one user's lock from blocking another's.
  return L"/tmp/" + name_ + L"." + std::to_wstring(::geteuid()) + L".lock";
}

NamedLock::Result NamedLock::TryAcquire() {
  if (held()) return Result::kAcquired;
  const std::string file = WideToUtf8(path());
  for (int attempt = 1;; ++attempt) {
    // Close-on-exec: a program started by the holder must not keep the lock after the holder ends.
    int handle = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (handle < 0) return Result::kUnavailable;
    struct stat info {};
    if (::fstat(handle, &info) != 0) {
      CloseKeepingErrno(handle);
      return Result::kUnavailable;
    }
    if (info.st_uid != ::geteuid()) {
      // A file planted by another user could otherwise hold our lock forever.
      ::close(handle);
      errno = EACCES;
      return Result::kUnavailable;
    }
    if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
      bool busy = errno == EWOULDBLOCK;
      CloseKeepingErrno(handle);
      return busy ? Result::kAlreadyExists : Result::kUnavailable;
    }
    if (NamesLockedFile(file, handle)) {
      handle_ = handle;
      return Result::kAcquired;
    }
    CloseKeepingErrno(handle);
    if (attempt == kLockAttempts) return Result::kUnavailable;
  }
}

bool NamedLock::StillHeld() const {
  if (!held()) {
    errno = EBADF;
    return false;
  }
  return NamesLockedFile(WideToUtf8(path()), handle_);
}

void NamedLock::Release() {
  if (!held()) return;
  // The file stays: removing it would let a newcomer lock a fresh file while another waits on the old one.
  ::close(handle_);
  handle_ = -1;
}

}  // namespace zel
