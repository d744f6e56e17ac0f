// The system's processes: a snapshot of the running ones, the executable each one runs, stopping one.
// Any thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

// Identifiers of every process, ascending; false with errno when the list cannot be read whole, or ESRCH when
// what it holds lacks the calling process (it is no list of this system's processes).
bool ListProcessIds(std::vector<std::uint32_t>& ids);

// Full path of the executable that the process runs; false when the process is gone, has ended without
// being collected yet, is a kernel thread or is not ours to inspect (errno EACCES: another user's process).
bool GetProcessImagePath(std::uint32_t id, std::wstring& path);

// What the system shows anyone of a process, also of another user's: its command name (the file name it was
// started from, cut to 15 bytes) and its first argument (as its starter wrote it: a path or a bare name). False
// when the process is gone, has ended without being collected yet, or is a kernel thread.
bool GetProcessNames(std::uint32_t id, std::wstring& command_name, std::wstring& first_argument);

// Ends the process at once (it cannot intercept this); false with errno when it cannot be signalled.
bool TerminateProcess(std::uint32_t id);

std::uint32_t CurrentProcessId();

}  // namespace zel
