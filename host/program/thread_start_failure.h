// A thread that the host needs and that the system would not start (its limit on threads or processes reached): the
// host says which on standard error and ends with kThreadNotStartedExitCode (host_exit_code.h). Any thread.
#pragma once

#include <string_view>
#include <system_error>

namespace zel {

// One line: "the network thread could not start: Resource temporarily unavailable".
void ReportThreadNotStarted(std::string_view what, const std::system_error& error);

}  // namespace zel
