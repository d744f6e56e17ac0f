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
  // A file planted by another user could otherwise hold our lock forever.
  auto own = [](int handle) {
    struct stat info {};
    if (::fstat(handle, &info) != 0) return false;
    if (info.st_uid == ::geteuid()) return true;
    errno = EACCES;
    return false;
  };
  switch (LockFileAtName(WideToUtf8(path()), O_RDWR | O_CREAT, own, handle_)) {
    case FileLockOutcome::kLocked:
      return Result::kAcquired;
    case FileLockOutcome::kBusy:
      return Result::kAlreadyExists;
    case FileLockOutcome::kMissing:
    case FileLockOutcome::kFailed:
      break;
  }
  return Result::kUnavailable;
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
