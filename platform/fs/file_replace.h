// Replacing a file's whole content so that readers, in this process or in another, find the old content or the
// new one and never a mix, also while other processes replace the same file. Any thread.
#pragma once

#include <filesystem>
#include <string_view>

namespace zel {

// Writes `bytes` to a new file of a name that no other writer uses (".<name>.XXXXXX.tmp", readable by this user
// only) in `path`'s folder, puts it on disk, then renames it over `path`. False with errno when the file system
// refuses; nothing is then left beside `path`.
bool ReplaceFileWhole(const std::filesystem::path& path, std::string_view bytes);

// Writes every byte of `bytes` to `fd`, going on after an interrupted write. False with errno on failure.
bool WriteAll(int fd, std::string_view bytes);

// The common end of a whole replacement: writes `bytes` to `fd`, a new file open for writing at `temporary`, puts it
// on disk, closes it and renames it over `path`. False with errno on any failure, `temporary` then removed.
bool CommitTemporaryFile(int fd, const std::filesystem::path& temporary, const std::filesystem::path& path,
                         std::string_view bytes);

}  // namespace zel
