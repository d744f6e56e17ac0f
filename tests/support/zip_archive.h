// Builds zip archives in memory for tests (skins, packages). For tests; any thread.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace zel {

// The bytes of a zip archive holding each (path, bytes) entry, deflated.
std::string MakeZipArchive(const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace zel
