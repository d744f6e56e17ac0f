// The host's stores on disk: one file per entry in a store folder under the host's data folder. Any thread; a
// reader sees an entry whole, as it was before or after a concurrent write, of this process or another.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/fs/file_replace.h"

namespace zel {

// Whether `name` can name a file of its own in a store folder: not empty, at most 200 bytes, no leading dot, no
// "/" and no NUL. Names come from answers and user ids, so nothing may lead out of the store folder.
bool IsStoreEntryName(std::string_view name);

// False when `folder` is empty, `name` cannot name a file of its own there (empty, a separator, a leading
// dot), or the file system refuses.
bool WriteStoreEntry(const std::filesystem::path& folder, std::string_view name, std::string_view bytes,
                     ReplaceDurability durability = ReplaceDurability::kOnDisk);
bool ReadStoreEntry(const std::filesystem::path& folder, std::string_view name, std::string& bytes);

}  // namespace zel
