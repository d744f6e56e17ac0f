/*
 * Makes command-line paths absolute and checks that a file exists, is regular and can be read.
 */
#include "host/program/caller_paths.h"

#include <fstream>
#include <system_error>

namespace zel {

std::filesystem::path FromCallersFolder(const std::filesystem::path& path) {
  if (path.empty()) return path;
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(path, error);
  // When the path cannot be resolved, it is handed back as typed.
  return error ? path : absolute;
}

HostStatus CheckReadableFile(const std::filesystem::path& path) {
  std::error_code status_error;
  std::filesystem::file_status status = std::filesystem::status(path, status_error);
  // A status that cannot be read counts as missing.
  if (!std::filesystem::exists(status)) return HostStatus::Failure(path.string() + ": missing");
  if (!std::filesystem::is_regular_file(status)) return HostStatus::Failure(path.string() + ": not a file");
  std::ifstream file(path, std::ios::binary);
  // Peeking one byte makes a read error show as bad(); an empty file only reaches its end and
  // passes.
  if (file) file.peek();
  if (!file.is_open() || file.bad()) return HostStatus::Failure(path.string() + ": cannot be read");
  return {};
}

}  // namespace zel
