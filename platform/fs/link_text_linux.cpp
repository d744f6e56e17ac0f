#include "platform/fs/link_text_linux.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace zel {

std::optional<std::string> ReadLinkText(const std::string& path) {
  // One byte more than a path may have, so that a text cut short is seen.
  std::vector<char> text(PATH_MAX + 1);
  const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
  if (length < 0) return std::nullopt;
  if (static_cast<std::size_t>(length) == text.size()) {
    errno = ENAMETOOLONG;
    return std::nullopt;
  }
  return std::string(text.data(), static_cast<std::size_t>(length));
}

}  // namespace zel
