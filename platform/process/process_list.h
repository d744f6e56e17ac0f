// The system's processes: a snapshot of the running ones, the executable each one runs, stopping one.
// Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

struct ProcessEntry {
  std::uint32_t id = 0;
  // File name of the executable; empty when the system does not tell (an ended process that was not yet
  // collected, a kernel thread, another user's process).
  std::wstring exe_name;
};

// Every process, by ascending identifier.
bool SnapshotProcesses(std::vector<ProcessEntry>& processes);

// Full path of the executable that the process runs; false when the process is gone or not ours to inspect.
bool GetProcessImagePath(std::uint32_t id, std::wstring& path);

// Ends the process at once (it cannot intercept this); false with errno when it cannot be signalled.
bool TerminateProcess(std::uint32_t id);

std::uint32_t CurrentProcessId();

}  // namespace zel
