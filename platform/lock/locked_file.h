// An existing regular file opened without following a link and locked for one holder (an advisory, exclusive lock
// taken without waiting), so that two processes never act on it at once; the system drops the lock when its
// holder dies, and a program that the holder starts does not inherit it. Any thread; one object belongs to one
// thread at a time.
#pragma once

#include <cstdint>
#include <string>

namespace zel {

class LockedFile {
 public:
  enum class Result {
    kLocked,
    // No file at the path.
    kMissing,
    // Another holder has it: another process, or another LockedFile of this process.
    kBusy,
    // It cannot be opened or locked, or is no regular file; errno says why (EISDIR for a folder, EINVAL for
    // anything else that is no regular file, such as a FIFO, which is never waited on).
    kFailed,
  };

  LockedFile() = default;
  // Releases the lock when held.
  ~LockedFile();
  LockedFile(const LockedFile&) = delete;
  LockedFile& operator=(const LockedFile&) = delete;

  // Locks the file at `path`, in place of whatever this object held before. The file locked is the one at `path`
  // when this returns.
  Result Lock(const std::wstring& path);
  bool locked() const { return handle_ >= 0; }
  void Release();

  // The locked file's size in bytes; false with errno.
  bool Size(std::uint64_t& size) const;
  // The whole content of the locked file; false with errno (EFBIG when it holds more than `limit` bytes).
  bool ReadAll(std::uint64_t limit, std::string& bytes) const;

 private:
  int handle_ = -1;
};

}  // namespace zel
