/*
 * Two checks of the installation lock: one only reports whether the lock still holds, and the
 * other tries to take the name again after the lock was lost.
 */
#include "updater/startup/installation_lock.h"

#include "platform/error/system_error.h"
#include "platform/text/wide_text.h"

namespace zel {

Status CheckInstallationLock(const NamedLock& lock) {
  if (lock.StillHeld()) return {};
  return Status::PosixError(L"升级锁已失效：" + lock.path(), LastSystemError());
}

Status RetakeInstallationLock(NamedLock& lock) {
  if (lock.StillHeld()) return {};
  lock.Release();
  switch (lock.TryAcquire()) {
    case NamedLock::Result::kAcquired:
      return {};
    case NamedLock::Result::kAlreadyExists:
      return Status::Refused("另一个升级程序持有升级锁：" + WideToUtf8(lock.path()));
    case NamedLock::Result::kUnavailable:
      // Falls through to a system error carrying the last error code, unlike kAlreadyExists, which
      // is a refusal.
      break;
  }
  return Status::PosixError(L"lock " + lock.path(), LastSystemError());
}

}  // namespace zel
