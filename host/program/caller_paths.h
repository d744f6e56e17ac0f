// Paths that ZelHost's caller gives on the command line: read against the caller's working folder, which the data
// component changes once it looks its first address up, and checked before any request goes out. The host's
// thread.
#pragma once

#include <filesystem>
#include <string>

namespace zel {

// `path` made absolute against the current folder; empty stays empty.
std::filesystem::path FromCallersFolder(const std::filesystem::path& path);

// Whether `path` names a file that can be read; otherwise why not, with its name, in `error`.
bool CheckReadableFile(const std::filesystem::path& path, std::string& error);

}  // namespace zel
