// Permission bits of files: a replaced file keeps what its predecessor was allowed (an executable stays
// executable), a new one takes what its archive allows. Any thread.
#pragma once

#include <string>

namespace zel {

// The permission bits an installed file may have: read and execute for all, write for its owner only; never
// set-user-ID, set-group-ID or sticky.
inline constexpr unsigned kInstalledFileModeBits = 0755;

// Gives `to` the permission bits of the plain file `from` within kInstalledFileModeBits, neither followed when it
// is a link; anything but a plain file at `from` (a link, a FIFO) gives nothing and is no failure. False with
// errno when either cannot be reached.
bool CopyFileMode(const std::wstring& from, const std::wstring& to);

// Sets the permission bits (07777) of `path`, never through a link; false with errno.
bool SetFileMode(const std::wstring& path, unsigned mode);

}  // namespace zel
