#include "tests/support/host_run.h"

#include <sys/wait.h>

#include <cstdio>

namespace zel {

HostRun RunHost(const std::string& arguments, const std::string& program, bool errors) {
  HostRun run;
  std::string command = "true | env -u DISPLAY " + program + " " + arguments + (errors ? " 2>&1" : " 2>/dev/null");
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t read = 0;
  while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, read);
  int status = pclose(pipe);
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  return run;
}

}  // namespace zel
