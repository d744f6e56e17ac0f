// One entry of a file list ("filelists.xml") and the map of a whole list. Plain values; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace zel {

// The nine attributes of a "file" element, in the list's order. localpath and remotepath use "/" here.
struct FileInfo {
  std::wstring md5;
  std::wstring name;
  std::wstring localpath;
  std::wstring remotepath;
  std::int32_t restart = 0;
  std::int32_t type = 0;
  std::wstring version;
  std::uint64_t zipsize = 0;
  std::uint64_t filesize = 0;

  bool operator==(const FileInfo&) const = default;
};

// Entry key (program folder without its trailing separator + localpath + name) to entry.
using FileMap = std::unordered_map<std::wstring, FileInfo>;

}  // namespace zel
