/*
 * Helpers for tests that run programs. ChildProcess spawns a program with this process's
 * environment, keeps its exit status once reaped, and on destruction kills and reaps it if that
 * has not happened yet. Wait and Ended poll through WaitFor. Ended looks without reaping, so Wait
 * can still collect the status afterwards.
 */
#include "tests/platform/process/child_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <stdexcept>

#include "tests/support/wait_for.h"

extern char** environ;

namespace zel {

std::string TestChildProgram() { return ZEL_TEST_CHILD; }

void CopyExecutable(const std::string& source, const std::string& destination) {
  std::filesystem::create_directories(std::filesystem::path(destination).parent_path());
  std::filesystem::copy_file(source, destination, std::filesystem::copy_options::overwrite_existing);
  // The owner gets all rights, the group read and run, and others none.
  std::filesystem::permissions(destination, std::filesystem::perms::owner_all | std::filesystem::perms::group_read |
                                                std::filesystem::perms::group_exec);
}

bool WaitForFile(const std::string& path, std::chrono::milliseconds limit) {
  return WaitFor([&] { return std::filesystem::exists(path); }, limit);
}

// texts owns the strings that argv points into, with the program itself as argv[0].
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments) {
  std::vector<std::string> texts{program};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);
  int error = posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (error != 0) throw std::runtime_error("cannot start " + program);
}

ChildProcess::~ChildProcess() {
  if (status_) return;
  Kill();
  Wait(std::chrono::seconds(10));
}

std::optional<int> ChildProcess::Wait(std::chrono::milliseconds limit) {
  WaitFor(
      [this] {
        int status = 0;
        // The status is kept, because a child can be reaped only once.
        if (::waitpid(pid_, &status, WNOHANG) == pid_) status_ = status;
        return status_.has_value();
      },
      limit);
  return status_;
}

bool ChildProcess::Ended() {
  if (status_) return true;
  siginfo_t info{};
  // WNOWAIT leaves the child for Wait to reap. With WNOHANG, waitid also succeeds while the child
  // still runs, leaving si_pid 0, hence the pid check.
  return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
}

bool ChildProcess::WaitUntilEnded(std::chrono::milliseconds limit) {
  return WaitFor([this] { return Ended(); }, limit);
}

// Once the child is reaped its pid no longer belongs to it, so no signal is sent.
void ChildProcess::Kill() {
  if (!status_) ::kill(pid_, SIGKILL);
}

}  // namespace zel
