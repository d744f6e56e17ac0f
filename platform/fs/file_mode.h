// Permission bits of files: a replaced file keeps what its predecessor was allowed (an executable stays
// executable), a new one takes what its archive allows. Any thread.
#pragma once

#include <string>

namespace zel {

// Gives `to` the permission bits of `from`; false with errno when either cannot be reached.
bool CopyFileMode(const std::wstring& from, const std::wstring& to);

// Sets the permission bits (07777) of `path`, never through a link; false with errno.
bool SetFileMode(const std::wstring& path, unsigned mode);

}  // namespace zel
