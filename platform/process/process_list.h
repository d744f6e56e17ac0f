// The system's processes: a snapshot of the running ones, the executable each one runs, stopping one.
// Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

// Identifiers of every process, ascending.
bool ListProcessIds(std::vector<std::uint32_t>& ids);

// Full path of the executable that the process runs; false when the process is gone, has ended without
// being collected yet, is a kernel thread or is not ours to inspect.
bool GetProcessImagePath(std::uint32_t id, std::wstring& path);

// Ends the process at once (it cannot intercept this); false with errno when it cannot be signalled.
bool TerminateProcess(std::uint32_t id);

std::uint32_t CurrentProcessId();

}  // namespace zel
