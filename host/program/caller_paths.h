// Paths that ZelHost's caller gives on the command line: read against the caller's working folder, which the data
// component changes once it looks its first address up, and checked before any request goes out. The host's
// thread.
#pragma once

#include <filesystem>

#include "host/host_status.h"

namespace zel {

// `path` made absolute against the current folder; empty stays empty.
std::filesystem::path FromCallersFolder(const std::filesystem::path& path);

// Whether `path` names a file that can be read; otherwise why not, with its name.
HostStatus CheckReadableFile(const std::filesystem::path& path);

}  // namespace zel
