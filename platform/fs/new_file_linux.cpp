#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/file_identity_linux.h"
#include "platform/fs/new_file.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

// Removes what stands at `path` and makes a new file there; a name taken again meanwhile fails (EEXIST), so that
// nothing planted in between is ever opened.
int OpenFresh(const std::string& path) {
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// The plain file at `path`, opened to append when it has no other name; -1 with errno 0 when something else
// stands there (a link, a file with another name, a FIFO or a socket), for the caller to replace.
int OpenOwnForAppend(const std::string& path) {
  // Not blocking: a FIFO at the name must not hold the program until someone reads it.
  const int descriptor =
      ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    if (errno == ELOOP || errno == ENXIO) errno = 0;
    return -1;
  }
  struct stat info {};
  int error = 0;
  if (::fstat(descriptor, &info) != 0) {
    error = errno;
  } else if (S_ISREG(info.st_mode) && info.st_nlink == 1) {
    if (::fcntl(descriptor, F_SETFL, O_APPEND) == 0) return descriptor;
    error = errno;
  }
  ::close(descriptor);
  errno = error;
  return -1;
}

}  // namespace

NewFile::NewFile(const std::wstring& path, Start start) {
  const std::string bytes = WideToUtf8(path);
  if (start == Start::kAppend) {
    descriptor_ = OpenOwnForAppend(bytes);
    if (descriptor_ >= 0) return;
    if (errno != 0) {
      error_ = errno;
      return;
    }
  }
  descriptor_ = OpenFresh(bytes);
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
