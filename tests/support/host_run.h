// Runs the host program ZelHost as the client's user would, headless whatever the developer's display, and takes
// what it prints. For tests; one thread.
#pragma once

#include <string>

namespace zel {

struct HostRun {
  int exit_code = -1;
  std::string output;
};

// `program` with `arguments` (shell words) and standard input that ends at once, so that a host showing windows
// ends then; its standard output, and its error output too unless `errors` is false.
HostRun RunHost(const std::string& arguments, const std::string& program, bool errors = true);

}  // namespace zel
