#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/file_identity_linux.h"
#include "platform/fs/new_file.h"
#include "platform/text/wide_text.h"

namespace zel {

NewFile::NewFile(const std::wstring& path)
    : descriptor_(::open(WideToUtf8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666)) {
  if (descriptor_ < 0) error_ = errno;
}

NewFile::~NewFile() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

bool NewFile::Fail() {
  error_ = errno != 0 ? errno : EIO;
  errno = error_;
  return false;
}

bool NewFile::Write(const void* data, std::size_t size) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = ::write(descriptor_, next, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      if (written == 0) errno = EIO;
      return Fail();
    }
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool NewFile::SetMode(unsigned mode) { return ::fchmod(descriptor_, static_cast<mode_t>(mode & 07777)) == 0 || Fail(); }

void NewFile::StartFlush() { ::sync_file_range(descriptor_, 0, 0, SYNC_FILE_RANGE_WRITE); }

std::optional<FileIdentity> NewFile::Identity() {
  struct stat info {};
  if (::fstat(descriptor_, &info) != 0) {
    Fail();
    return std::nullopt;
  }
  return IdentityOf(info);
}

bool NewFile::Close() {
  int descriptor = descriptor_;
  descriptor_ = -1;
  return ::close(descriptor) == 0 || Fail();
}

}  // namespace zel
