#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/lock/named_lock.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

void CloseKeepingErrno(int handle) {
  int saved = errno;
  ::close(handle);
  errno = saved;
}

}  // namespace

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
  // Close-on-exec: a program started by the holder must not keep the lock after the holder ends.
  int handle = ::open(WideToUtf8(path()).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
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
  handle_ = handle;
  return Result::kAcquired;
}

void NamedLock::Release() {
  if (!held()) return;
  // The file stays: removing it would let a newcomer lock a fresh file while another waits on the old one.
  ::close(handle_);
  handle_ = -1;
}

}  // namespace zel
