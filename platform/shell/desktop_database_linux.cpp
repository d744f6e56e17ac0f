#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "platform/shell/desktop_database.h"
#include "platform/text/wide_text.h"

extern char** environ;

namespace zel {

namespace {

constexpr auto kLimit = std::chrono::seconds(10);
constexpr auto kPoll = std::chrono::milliseconds(20);

}  // namespace

void RefreshDesktopDatabase(const std::wstring& folder) {
  std::string tool = "update-desktop-database";
  std::string quiet = "-q";
  std::string path = WideToUtf8(folder);
  char* argv[] = {tool.data(), quiet.data(), path.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd = 0; fd <= 2; ++fd) {
    posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
  }
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  pid_t child = 0;
  int error = posix_spawnp(&child, tool.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return;

  auto deadline = std::chrono::steady_clock::now() + kLimit;
  while (true) {
    pid_t done = ::waitpid(child, nullptr, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(kPoll);
  }
  ::kill(child, SIGKILL);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace zel
