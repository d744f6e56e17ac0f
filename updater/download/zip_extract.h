// Unpacking of the update server's single-file zip archives. Any thread.
#pragma once

#include <string>

namespace zel {

// Writes the archive's first entry to `file` (truncated), whatever the entry's own name; a folder entry
// gives an empty file. False when the archive, its first entry or the file cannot be opened; a read error
// part-way ends the copy early and leaves the file short.
bool ExtractFirstZipEntry(const std::wstring& archive, const std::wstring& file);

}  // namespace zel
