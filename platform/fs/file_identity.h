// What tells one state of a file from any later one without reading it: a digest taken of a file stands for
// it for as long as its identity stays the same. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zel {

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  std::uint64_t size = 0;
  // Last change of the content, and of the file in any way (written, truncated, its mode or times set), in
  // nanoseconds; the second one no program can set back.
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  // Names the file has: more than one when a hard link elsewhere leads to the same content.
  std::uint64_t links = 0;

  bool operator==(const FileIdentity&) const = default;
};

// The identity of the plain file at `path`, a link not followed; nothing (errno set) when it cannot be read or
// is no plain file.
std::optional<FileIdentity> GetFileIdentity(const std::wstring& path);

}  // namespace zel
