/*
 * Lists a process's mapped files by reading /proc/<id>/maps line by line. Each line's path follows
 * its five leading fields, and only the first occurrence of each path is kept, until `limit` paths
 * are held.
 */
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <string>
#include <string_view>

#include "platform/process/process_modules.h"
#include "platform/text/wide_text.h"

namespace zel {

namespace {

constexpr std::string_view kDeletedMark = " (deleted)";

// A line of /proc/<id>/maps: address, permissions, offset, device, inode, then the path (which may hold
// blanks) for mappings of files.
std::string_view MappedPath(std::string_view line) {
  size_t position = 0;
  // Each pass skips the blanks before a field and then the field itself; a line that ends early
  // has no path.
  for (int field = 0; field < 5; ++field) {
    position = line.find_first_not_of(' ', position);
    if (position == std::string_view::npos) return {};
    position = line.find(' ', position);
    if (position == std::string_view::npos) return {};
  }
  position = line.find_first_not_of(' ', position);
  // Only paths starting with '/' count, so anonymous and bracketed pseudo mappings are skipped.
  if (position == std::string_view::npos || line[position] != '/') return {};
  std::string_view path = line.substr(position);
  if (path.ends_with(kDeletedMark)) path.remove_suffix(kDeletedMark.size());
  return path;
}

}  // namespace

bool ListProcessModules(std::uint32_t id, std::vector<std::wstring>& paths, size_t limit) {
  std::ifstream maps("/proc/" + std::to_string(id) + "/maps");
  if (!maps) {
    // Any failure to open is reported as ESRCH, whatever its cause.
    errno = ESRCH;
    return false;
  }
  paths.clear();
  std::string line;
  while (paths.size() < limit && std::getline(maps, line)) {
    std::string_view path = MappedPath(line);
    if (path.empty()) continue;
    std::wstring wide = Utf8ToWide(path);
    // A linear search keeps the order of first appearance; its cost grows with the square of the
    // count, bounded by `limit`.
    if (std::find(paths.begin(), paths.end(), wide) == paths.end()) paths.push_back(std::move(wide));
  }
  return true;
}

}  // namespace zel
