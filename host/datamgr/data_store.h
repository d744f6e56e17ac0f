// The host's stores on disk: one file per entry in a store folder under the host's data folder. Any thread; a
// reader sees an entry whole, as it was before or after a concurrent write, of this process or another.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/fs/contained_folder.h"

namespace zel {

// The largest entry read back: the largest answer that the transport takes.
inline constexpr size_t kMaxStoreEntryBytes = size_t{64} << 20;

// A store folder: `below` ("internal", "users/<id>/config") inside the host's data folder. The data folder is
// taken as the host was given it; nothing below it is ever taken through a link, so that no entry is read or
// written outside it.
struct StoreFolder {
  std::filesystem::path dataFolder;
  std::filesystem::path below;

  bool empty() const { return dataFolder.empty(); }
  auto operator<=>(const StoreFolder&) const = default;
  bool operator==(const StoreFolder&) const = default;
};

// Whether `name` can name a file of its own in a store folder: not empty, at most 200 bytes, no leading dot, no
// "/" and no NUL. Names come from answers and user ids, so nothing may lead out of the store folder.
bool IsStoreEntryName(std::string_view name);

// False when `folder` is empty, `name` cannot name a file of its own there (empty, a separator, a leading
// dot), or the file system refuses (its cause then on standard error). The first write of the process to a folder
// removes the temporaries that writes cut short left there more than an hour before.
bool WriteStoreEntry(const StoreFolder& folder, std::string_view name, std::string_view bytes,
                     ContainedFolder::Durability durability = ContainedFolder::Durability::kOnDisk);
// Reads only a regular file of at most kMaxStoreEntryBytes, without blocking: anything else there (a link, a FIFO,
// a device, a larger file) is a missing entry, with its cause on standard error.
bool ReadStoreEntry(const StoreFolder& folder, std::string_view name, std::string& bytes);

}  // namespace zel
