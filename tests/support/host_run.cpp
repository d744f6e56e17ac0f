/*
 * Runs a program through a shell with popen, collects its standard output from the pipe and its
 * error output from a file in a temporary folder. ExpectOptionAnswers runs each case under a 20 s
 * timeout and compares the exit code and the start of each stream.
 */
#include "tests/support/host_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

#include "tests/support/temp_folder.h"

namespace zel {

HostRun RunHost(const std::string& arguments, const std::string& program, bool errors,
                const std::filesystem::path& working_folder) {
  HostRun run;
  TempFolder error_folder;
  const std::string error_file = (error_folder.path() / "errors").string();
  // "true |" gives the program a standard input that ends at once, and env -u DISPLAY takes away
  // the display.
  std::string command = "true | env -u DISPLAY " + program + " " + arguments + " 2>" + error_file;
  if (!working_folder.empty()) command = "cd " + working_folder.string() + " && " + command;
  FILE* pipe = popen(command.c_str(), "r");
  // If the shell cannot be started, the result has exit code -1 and empty output.
  if (!pipe) return run;
  char buffer[4096];
  size_t read = 0;
  while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, read);
  int status = pclose(pipe);
  // A run ended by a signal keeps exit_code at -1.
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.errors = error_folder.Read("errors");
  if (errors) run.output += run.errors;
  return run;
}

void ExpectOptionAnswers(const std::string& program, const std::vector<OptionCase>& cases) {
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Under timeout, a program that hangs ends after 20 s and its exit code comes from timeout, so
    // the case fails.
    HostRun run = RunHost(c.arguments, "timeout 20 " + program, false);
    EXPECT_EQ(run.exit_code, c.exit_code);
    // An empty expected string means the stream must be empty; otherwise the stream only has to
    // begin with it.
    EXPECT_TRUE(*c.output ? run.output.starts_with(c.output) : run.output.empty()) << run.output;
    EXPECT_TRUE(*c.errors ? run.errors.starts_with(c.errors) : run.errors.empty()) << run.errors;
  }
}

}  // namespace zel
