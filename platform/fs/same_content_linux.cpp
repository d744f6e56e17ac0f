#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/fs/same_content.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

constexpr std::size_t kChunk = 1 << 16;

std::optional<std::string> LinkText(const std::string& path) {
  std::vector<char> text(PATH_MAX + 1);
  const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
  if (length < 0) return std::nullopt;
  return std::string(text.data(), static_cast<std::size_t>(length));
}

// Reads up to `size` bytes, fewer only at the file's end; -1 with errno.
ssize_t ReadFully(int fd, char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t count = ::read(fd, data + done, size - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return -1;
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
  }
  return static_cast<ssize_t>(done);
}

std::optional<bool> SameBytes(const std::string& first, const std::string& second) {
  const int a = ::open(first.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (a < 0) return std::nullopt;
  const int b = ::open(second.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (b < 0) {
    const int saved = errno;
    ::close(a);
    errno = saved;
    return std::nullopt;
  }
  std::vector<char> left(kChunk), right(kChunk);
  std::optional<bool> same;
  while (!same) {
    const ssize_t read_left = ReadFully(a, left.data(), kChunk);
    const ssize_t read_right = read_left < 0 ? -1 : ReadFully(b, right.data(), kChunk);
    if (read_left < 0 || read_right < 0) break;
    if (read_left != read_right || std::memcmp(left.data(), right.data(), static_cast<std::size_t>(read_left)) != 0) {
      same = false;
    } else if (read_left == 0) {
      same = true;
    }
  }
  const int saved = errno;
  ::close(a);
  ::close(b);
  errno = saved;
  return same;
}

}  // namespace

std::optional<bool> SameContent(const std::wstring& first, const std::wstring& second) {
  const std::string a = WideToUtf8(first);
  const std::string b = WideToUtf8(second);
  struct stat left {
  }, right{};
  if (::lstat(a.c_str(), &left) != 0 || ::lstat(b.c_str(), &right) != 0) {
    if (errno == ENOENT) return false;
    return std::nullopt;
  }
  if (S_ISLNK(left.st_mode) && S_ISLNK(right.st_mode)) {
    const auto text_left = LinkText(a);
    const auto text_right = text_left ? LinkText(b) : std::nullopt;
    if (!text_left || !text_right) return std::nullopt;
    return *text_left == *text_right;
  }
  if (!S_ISREG(left.st_mode) || !S_ISREG(right.st_mode) || left.st_size != right.st_size) return false;
  return SameBytes(a, b);
}

}  // namespace zel
