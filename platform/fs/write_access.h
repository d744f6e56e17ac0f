// Whether this process may change a folder's entries or take a file out of its folder, as the system will judge
// it (permission bits, access lists, a read-only mount, a folder's sticky bit), asked before anything changes.
// Any thread.
#pragma once

#include <string>

namespace zel {

// This process may add entries to the existing folder `folder` and remove them; false with errno (EACCES, EROFS,
// ...).
bool CanChangeFolder(const std::wstring& folder);

// This process may rename or remove the existing file at `path` (a link is the file itself): it may change the
// file's folder, and where that folder has the sticky bit, the file or the folder is its own; false with errno.
bool CanTakeFileOut(const std::wstring& path);

}  // namespace zel
