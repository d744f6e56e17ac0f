/*
 * Probes a second, unprivileged user id in a forked child, so the test process itself stays root:
 * the child drops to kOtherUserId and reports by exit code whether it could enter a folder.
 */
#include "tests/support/other_user.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zel {

namespace {

constexpr int kUnreachable = 255;

// A child process that becomes kOtherUserId and tries to enter `folder`: 0, kUnreachable, or the errno of taking
// the id; -1 when no child could be started.
int TryAsOtherUser(const std::filesystem::path& folder) {
  const pid_t child = ::fork();
  if (child < 0) return -1;
  if (child == 0) {
    // _exit rather than exit, so the forked copy runs none of the parent's atexit handlers.
    if (!BecomeOtherUser()) ::_exit(errno);
    ::_exit(::access(folder.c_str(), X_OK) == 0 ? 0 : kUnreachable);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace

bool BecomeOtherUser() {
  // Groups are dropped first, while still root; after setresuid the process could no longer change
  // them.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(kOtherUserId, kOtherUserId, kOtherUserId) == 0 &&
         ::setresuid(kOtherUserId, kOtherUserId, kOtherUserId) == 0;
}

std::string WhyNoOtherUser() {
  const std::string who = "user id " + std::to_string(kOtherUserId);
  if (::geteuid() != 0) return "needs root to run a process as " + who;
  const int result = TryAsOtherUser(FolderOtherUserReaches());
  if (result == 0) return "";
  if (result == -1) return "no child process to try " + who + " in";
  if (result == kUnreachable) return who + " can enter neither the temporary folder nor /tmp";
  return "root cannot take " + who + " here: " + std::strerror(result);
}

std::filesystem::path FolderOtherUserReaches() {
  const std::filesystem::path temporary = std::filesystem::temp_directory_path();
  // Without root no probe is possible, so the temporary folder is taken as it is.
  if (::geteuid() != 0 || TryAsOtherUser(temporary) == 0) return temporary;
  return "/tmp";
}

}  // namespace zel
