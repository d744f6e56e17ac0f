// The libraries and other files that a process has mapped (its loaded modules). Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

// Full paths of the process's mapped files, the executable first, each once, at most `limit` of them;
// false when the process is gone or not ours to inspect.
bool ListProcessModules(std::uint32_t id, std::vector<std::wstring>& paths, size_t limit = 1024);

}  // namespace zel
