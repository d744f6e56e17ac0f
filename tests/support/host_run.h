// Runs the host program ZelHost as the client's user would, headless whatever the developer's display, and takes
// what it prints. For tests; one thread.
#pragma once

#include <filesystem>
#include <string>

namespace zel {

struct HostRun {
  int exit_code = -1;
  // Standard output, followed by the error output unless the run was asked without it.
  std::string output;
  std::string errors;
};

// `program` with `arguments` (shell words) and standard input that ends at once, so that a host showing windows
// ends then, in `working_folder` when one is given; its standard output, and its error output after it unless
// `errors` is false.
HostRun RunHost(const std::string& arguments, const std::string& program, bool errors = true,
                const std::filesystem::path& working_folder = {});

}  // namespace zel
