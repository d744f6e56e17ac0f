// A lock shared by name between processes, standing in for a named mutex or semaphore: an advisory
// lock on a file in the user's runtime folder, or in a given folder for a lock that every user of that folder
// shares, dropped by the system when its holder dies. Any thread.
#pragma once

#include <string>

namespace zel {

class NamedLock {
 public:
  enum class Result {
    kAcquired,
    // Another holder has the lock: another process, or another NamedLock of this process.
    kAlreadyExists,
    // The lock file cannot be opened or locked, is a link or belongs to another user; errno says why.
    kUnavailable,
  };

  explicit NamedLock(std::wstring name);
  // The lock file <name>.lock in `folder` (which ends in "/").
  NamedLock(std::wstring name, std::wstring folder);
  // Releases the lock when held.
  ~NamedLock();
  NamedLock(const NamedLock&) = delete;
  NamedLock& operator=(const NamedLock&) = delete;

  // Takes the lock without waiting. Taking a lock this object already holds succeeds. The file locked is the one
  // at path() when this returns.
  Result TryAcquire();
  void Release();
  bool held() const { return handle_ >= 0; }
  // Held, and the file at path() is still the one locked: a lock whose file was removed or replaced keeps nobody
  // out, since the next holder locks the new file at its name. False with errno ENOENT (no file there), ESTALE
  // (another file there) or why the name cannot be looked at.
  bool StillHeld() const;

  // <folder><name>.lock with a folder; otherwise $XDG_RUNTIME_DIR/<name>.lock, or /tmp/<name>.<user id>.lock
  // without a runtime folder.
  std::wstring path() const;

 private:
  std::wstring name_;
  std::wstring folder_;
  int handle_ = -1;
};

}  // namespace zel
