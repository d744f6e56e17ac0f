// Replacing a file's whole content so that readers, in this process or in another, find the old content or the
// new one and never a mix, also while other processes replace the same file. Any thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace zel {

// What a replacement leaves after the machine stops (a power cut); readers of the running system find the old
// content or the new either way.
enum class ReplaceDurability {
  // The new content is on disk before it takes the name: the old content or the new.
  kOnDisk,
  // Nobody waits for the disk: the name may also be left empty or gone, for content that is made again when missing.
  kWholeOnly,
};

// Writes `bytes` to a new file of a name that no other writer uses (".<name>.XXXXXX.tmp", readable by this user
// only) in `path`'s folder, puts it on disk as `durability` asks, then renames it over `path`. False with errno
// when the file system refuses; nothing is then left beside `path`.
bool ReplaceFileWhole(const std::filesystem::path& path, std::string_view bytes,
                      ReplaceDurability durability = ReplaceDurability::kOnDisk);

// The common end of a whole replacement: writes `bytes` to `fd`, a new file open for writing at `temporary`, puts it
// on disk as `durability` asks, closes it and renames it over `path`. False with errno on any failure, `temporary`
// then removed.
bool CommitTemporaryFile(int fd, const std::filesystem::path& temporary, const std::filesystem::path& path,
                         std::string_view bytes, ReplaceDurability durability = ReplaceDurability::kOnDisk);

}  // namespace zel
