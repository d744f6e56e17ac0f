// Reading what a symbolic link says, never following it, shared by the platform's Linux file code. Any thread.
#pragma once

#include <optional>
#include <string>

namespace zel {

// The text of the link at `path`; none, with errno, when it cannot be read (EINVAL when `path` is no link,
// ENAMETOOLONG when the text is longer than a path may be).
std::optional<std::string> ReadLinkText(const std::string& path);

}  // namespace zel
