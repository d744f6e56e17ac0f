// A thread that the host needs and that the system would not start (its limit on threads or processes reached): the
// host says which on standard error and ends with its own exit code. Any thread.
#pragma once

#include <string_view>
#include <system_error>

namespace zel {

inline constexpr int kThreadNotStartedExitCode = 7;

// One line: "the network thread could not start: Resource temporarily unavailable".
void ReportThreadNotStarted(std::string_view what, const std::system_error& error);

}  // namespace zel
