// Where a path really leads, for checks that a path read from a file stays inside a folder. Any thread.
#pragma once

#include <string>

namespace zel {

// `path` made absolute, with its "." and ".." parts taken out and every link among its existing leading folders
// and file followed; the part that does not exist yet is kept as written. Empty when it cannot be resolved.
std::wstring ResolvedPath(const std::wstring& path);

}  // namespace zel
