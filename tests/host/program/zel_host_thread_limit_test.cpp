// The host program under a limit on the threads its user may run: each thread it cannot start is named, and the host
// ends with its own exit code instead of aborting. The limit binds only a user other than root.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/other_user.h"

extern char** environ;

namespace zel {
namespace {

using namespace std::chrono_literals;

struct LimitedRun {
  std::optional<int> status;  // the wait status; nothing when the host did not end in time
  std::string errors;
};

// ZelHost with the data component and no request, as kOtherUserId with at most `processes` threads for that user,
// headless and with input that ends at once; its standard error.
LimitedRun RunHostWithThreadLimit(rlim_t processes) {
  LimitedRun run;
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    if (std::strncmp(*entry, "DISPLAY=", 8) != 0 && std::strncmp(*entry, "ASAN_OPTIONS=", 13) != 0) {
      environment.emplace_back(*entry);
    }
  }
  // A sanitizer's leak check at exit starts a task of its own, which the limit refuses.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  environment.push_back(std::string("ASAN_OPTIONS=") + (sanitizer ? sanitizer : "") + ":detect_leaks=0");
  std::vector<char*> env;
  for (std::string& entry : environment) env.push_back(entry.data());
  env.push_back(nullptr);
  std::string program = ZEL_HOST_PROGRAM;
  std::string plugin = ZEL_DATACOM_PLUGIN;
  char* argv[] = {program.data(), plugin.data(), nullptr};

  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) return run;
  const pid_t child = fork();
  if (child < 0) {
    close(errors[0]);
    close(errors[1]);
    return run;
  }
  if (child == 0) {
    const rlimit limit{processes, processes};
    const int nothing = open("/dev/null", O_RDWR);
    if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0 || dup2(nothing, STDOUT_FILENO) < 0 ||
        dup2(errors[1], STDERR_FILENO) < 0 || setrlimit(RLIMIT_NPROC, &limit) != 0 || !BecomeOtherUser()) {
      _exit(126);
    }
    execve(argv[0], argv, env.data());
    _exit(127);
  }
  close(errors[1]);
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, nullptr, 0);
      close(errors[0]);
      return run;
    }
    std::this_thread::sleep_for(20ms);
  }
  run.status = status;
  char buffer[4096];
  for (ssize_t read_bytes; (read_bytes = read(errors[0], buffer, sizeof buffer)) > 0;)
    run.errors.append(buffer, read_bytes);
  close(errors[0]);
  return run;
}

TEST(ZelHostThreadLimitTest, AThreadThatCannotStartIsNamedAndEndsTheHostWithItsOwnCode) {
  if (const std::string why_not = WhyNoOtherUser(); !why_not.empty()) GTEST_SKIP() << why_not;
  // One thread is the host itself; each further one allowed lets the host go one start further: its network thread,
  // its watch for interrupts, its wait for answers.
  const std::regex named(
      "(the network thread|the watch for Ctrl-C and SIGTERM|the wait for answers) could not start: [^\n]+\n");
  for (rlim_t processes : {1, 2, 3}) {
    SCOPED_TRACE("threads allowed: " + std::to_string(processes));
    const LimitedRun run = RunHostWithThreadLimit(processes);
    ASSERT_TRUE(run.status) << "the host did not end";
    ASSERT_TRUE(WIFEXITED(*run.status)) << "ended by signal " << WTERMSIG(*run.status) << "\n" << run.errors;
    EXPECT_EQ(WEXITSTATUS(*run.status), 7) << run.errors;
    EXPECT_TRUE(std::regex_match(run.errors, named)) << run.errors;
  }
}

}  // namespace
}  // namespace zel
