/*
 * Starts a program through posix_spawn after SpawnSetup has arranged a new session, /dev/null on
 * the three standard streams, descriptors from 3 up closed, and the given working folder. The
 * arguments become UTF-8 strings that stay alive while the argv array points into them. A detached
 * thread then waits for the child.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/process_launch.h"
#include "platform/text/wide_text.h"

extern char** environ;

namespace zel {

namespace {

// Owns the spawn file actions and attributes, so they are destroyed on every return path.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attributes_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attributes_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  int Prepare(const std::string& working_folder) {
    // The first failure stops the remaining steps and is returned as an error number; zero means
    // success.
    int error = posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSID);
    for (int fd = 0; fd <= 2 && error == 0; ++fd) {
      error = posix_spawn_file_actions_addopen(&actions_, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    }
    // Lock files and sockets of ours must not live on in the started program.
    if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    if (error == 0) error = posix_spawn_file_actions_addchdir_np(&actions_, working_folder.c_str());
    return error;
  }

  const posix_spawn_file_actions_t* actions() const { return &actions_; }
  const posix_spawnattr_t* attributes() const { return &attributes_; }

 private:
  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attributes_;
};

}  // namespace

bool LaunchDetached(const std::wstring& program, const std::vector<std::wstring>& arguments,
                    const std::wstring& working_folder) {
  std::vector<std::string> texts;
  texts.push_back(WideToUtf8(program));
  for (const auto& argument : arguments) texts.push_back(WideToUtf8(argument));
  std::vector<char*> argv;
  for (auto& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  int error = setup.Prepare(WideToUtf8(working_folder));
  pid_t child = 0;
  // argv[0] is the program path itself, which posix_spawn does not look up on PATH; the child gets
  // this process's environment.
  if (error == 0) error = posix_spawn(&child, argv[0], setup.actions(), setup.attributes(), argv.data(), environ);
  if (error != 0) {
    // posix_spawn and its helpers return error numbers instead of setting errno, hence the copy.
    errno = error;
    return false;
  }
  // Collects the child when it ends so that it leaves no zombie behind while we still run.
  std::thread([child] {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace zel
