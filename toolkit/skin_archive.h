// The skin: a zip archive held in memory (embedded in the program) from which the toolkit reads its
// XML and images. Any thread; one archive per process.
#pragma once

#include <cstddef>
#include <string>

namespace zel::ui {

// Opens the archive in `data` (the bytes are copied); an archive already open is closed first. An
// empty password reads unencrypted entries. False when the bytes are not a zip archive.
bool OpenSkinArchive(const void* data, size_t size, const std::string& password);
void CloseSkinArchive();
bool IsSkinArchiveOpen();

// Reads the entry at `path` inside the archive ("resources/themes/default/global.xml"). False when no
// archive is open or the entry is missing or unreadable.
bool ReadSkinFile(const std::string& path, std::string& bytes);

}  // namespace zel::ui
