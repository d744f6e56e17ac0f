/*
 * Opens a name for reading only when it is a regular file, judging the opened descriptor with
 * fstat rather than the name, so what is checked is what gets read. RegularFileReader owns that
 * descriptor and retries reads cut short by signals.
 */
#include "platform/fs/regular_file_linux.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fs/regular_file.h"
#include "platform/text/wide_text.h"

namespace zel {

int OpenRegularFileAt(int folder, const char* name, int& error) {
  // Whatever stands at the name is looked at before a byte is read: O_NONBLOCK keeps a FIFO from holding the open.
  const int descriptor = ::openat(folder, name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    error = errno;
    return -1;
  }
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    // A folder gives EISDIR; a FIFO, device or socket gives 0, which the reader reports as
    // not_regular.
    error = S_ISDIR(info.st_mode) ? EISDIR : 0;
  } else {
    return descriptor;
  }
  ::close(descriptor);
  return -1;
}

RegularFileReader::RegularFileReader(const std::wstring& path) {
  descriptor_ = OpenRegularFileAt(AT_FDCWD, WideToUtf8(path).c_str(), error_);
  // ELOOP comes from O_NOFOLLOW meeting a link, so it also counts as not regular.
  not_regular_ = descriptor_ < 0 && (error_ == 0 || error_ == ELOOP);
}

RegularFileReader::~RegularFileReader() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::optional<std::size_t> RegularFileReader::Read(void* data, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(descriptor_, data, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    // Interrupted before any byte arrived; read again.
    if (errno == EINTR) continue;
    error_ = errno;
    return std::nullopt;
  }
}

}  // namespace zel
