/*
 * Turns a freshly forked child into a silent ZelHost and reads the monotonic clock that the
 * benchmarks time runs with.
 */
#include "bench/support/host_exec.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

namespace zel {

void ExecHostQuietly(const std::string& host, std::vector<std::string> arguments, const std::string& plugin) {
  int null_fd = open("/dev/null", O_WRONLY);
  // The redirections survive execv, so the host writes nothing.
  dup2(null_fd, STDOUT_FILENO);
  dup2(null_fd, STDERR_FILENO);
  arguments.insert(arguments.begin(), host);
  arguments.push_back(plugin);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  execv(host.c_str(), argv.data());
  // Reached only when execv returns, that is, when the host could not start.
  _exit(127);
}

double WallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace zel
