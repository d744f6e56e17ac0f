// Runs the host program ZelHost as the client's user would, headless whatever the developer's display, and takes
// what it prints. For tests; one thread.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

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

// A command line and what the program must answer: its exit code, and the text each stream begins with (empty:
// the stream stays empty).
struct OptionCase {
  std::string arguments;
  int exit_code;
  const char* output;
  const char* errors;
};

// Runs `program` with each case's arguments (bounded: a program that took them for a start would run until
// stopped) and checks its exit code and both streams.
void ExpectOptionAnswers(const std::string& program, const std::vector<OptionCase>& cases);

}  // namespace zel
