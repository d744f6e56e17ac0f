// Writes "filelists.xml" documents as an update server publishes them, for tests and benchmarks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

// One "file" element (Windows separators in its paths, as servers write them).
struct ListEntry {
  std::string md5;
  std::string name;
  std::string localpath = "\\";
  std::string remotepath = "files\\";
  int restart = 0;
  int type = 0;
  std::string version = "1.0.0";
  std::int64_t zipsize = 0;
  std::int64_t filesize = 0;
};

std::string FileListXml(const std::string& id, const std::vector<ListEntry>& entries);

}  // namespace zel
