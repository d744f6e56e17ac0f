// Permission bits of files: a replaced file keeps what its predecessor was allowed (an executable stays
// executable). Any thread.
#pragma once

#include <string>

namespace zel {

// Gives `to` the permission bits of `from`; false with errno when either cannot be reached.
bool CopyFileMode(const std::wstring& from, const std::wstring& to);

}  // namespace zel
