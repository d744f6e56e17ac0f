/*
 * Tests NamedLock, a lock on a name kept in a file. The file lives in the folder from
 * XDG_RUNTIME_DIR, in /tmp as a fallback, or in a folder passed in. LockHolderProcess runs the
 * helper program in a child that tries a name and prints its result. This lets the tests see the
 * lock across processes and free it by killing the child. The fixture points XDG_RUNTIME_DIR at a
 * fresh temporary folder for every test.
 */
#include "platform/lock/named_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/text/wide_text.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace zel {
namespace {

using Result = NamedLock::Result;

// The helper program in a child process, holding (or failing to take) a named lock until told to end.
class LockHolderProcess {
 public:
  // The child's stdin reads from input and its stdout writes to output. Both pipes are
  // close-on-exec, so only the dup2 copies reach the child. The helper keeps waiting while its
  // stdin stays open, and the parent holds the write end, so the child lives until it is killed.
  explicit LockHolderProcess(const std::string& name) {
    int input[2];
    int output[2];
    // Without pipes nothing starts and started() is false.
    if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    std::string program = NAMED_LOCK_HOLDER;
    char* argv[] = {program.data(), const_cast<char*>(name.c_str()), nullptr};
    // A failed spawn leaves pid_ at -1, so Kill and started() treat the child as absent.
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    input_ = input[1];
    output_ = output[0];
  }

  ~LockHolderProcess() {
    Kill();
    if (input_ >= 0) ::close(input_);
    if (output_ >= 0) ::close(output_);
  }

  // The helper's report, or nothing when it says nothing within five seconds.
  std::optional<std::string> Report() {
    // Gathers reads until a newline arrives, giving each poll only the time left. End of output or
    // a read error also gives nothing.
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (line.find('\n') == std::string::npos) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd ready{output_, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return std::nullopt;
      char buffer[64];
      ssize_t count = ::read(output_, buffer, sizeof buffer);
      if (count <= 0) return std::nullopt;
      line.append(buffer, static_cast<size_t>(count));
    }
    return line.substr(0, line.find('\n'));
  }

  // SIGKILL then waitpid, so the child has ended and its lock is released before Kill returns.
  // Setting pid_ to -1 makes a second call do nothing.
  void Kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

  bool started() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
};

class NamedLockTest : public testing::Test {
 protected:
  TempFolder runtime_;
  // Members are built in declaration order, so runtime_ exists before its path goes into
  // XDG_RUNTIME_DIR.
  ScopedEnvironmentVariable runtime_variable_{"XDG_RUNTIME_DIR", runtime_.path().string()};
};

TEST_F(NamedLockTest, SecondHolderInTheSameProcessSeesAlreadyExists) {
  NamedLock first(L"ZelUpdater.exe");
  NamedLock second(L"ZelUpdater.exe");
  NamedLock other(L"RARodazoDoreda.exe");
  ASSERT_EQ(first.TryAcquire(), Result::kAcquired);
  // Taking a lock the object already holds succeeds again.
  EXPECT_EQ(first.TryAcquire(), Result::kAcquired);
  // A second object of the same name is refused even in this process, while another name is free.
  EXPECT_EQ(second.TryAcquire(), Result::kAlreadyExists);
  EXPECT_FALSE(second.held());
  EXPECT_EQ(other.TryAcquire(), Result::kAcquired);

  first.Release();
  EXPECT_FALSE(first.held());
  EXPECT_EQ(second.TryAcquire(), Result::kAcquired);
}

TEST_F(NamedLockTest, LockEndsWithTheObject) {
  {
    NamedLock scoped(L"ZelUpdater.exe");
    ASSERT_EQ(scoped.TryAcquire(), Result::kAcquired);
  }
  NamedLock later(L"ZelUpdater.exe");
  EXPECT_EQ(later.TryAcquire(), Result::kAcquired);
}

TEST_F(NamedLockTest, OtherProcessSeesAlreadyExistsUntilTheHolderDies) {
  LockHolderProcess holder("ZelUpdater.exe");
  ASSERT_TRUE(holder.started());
  ASSERT_EQ(holder.Report(), "acquired");

  NamedLock mine(L"ZelUpdater.exe");
  EXPECT_EQ(mine.TryAcquire(), Result::kAlreadyExists);

  holder.Kill();
  // Kill has already reaped the child, so no retry is needed.
  EXPECT_EQ(mine.TryAcquire(), Result::kAcquired);
}

TEST_F(NamedLockTest, OtherProcessSeesOurLock) {
  NamedLock mine(L"RARodazoDoreda.exe");
  ASSERT_EQ(mine.TryAcquire(), Result::kAcquired);
  LockHolderProcess contender("RARodazoDoreda.exe");
  ASSERT_TRUE(contender.started());
  EXPECT_EQ(contender.Report(), "already exists");
}

TEST_F(NamedLockTest, ProgramStartedByTheHolderDoesNotKeepTheLock) {
  auto mine = std::make_unique<NamedLock>(L"ZelUpdater.exe");
  ASSERT_EQ(mine->TryAcquire(), Result::kAcquired);
  LockHolderProcess child("some other name");
  // The child is spawned while the lock is held, is still running, and takes another name. The
  // next holder still gets ours, so the child kept no share of it.
  ASSERT_EQ(child.Report(), "acquired");

  mine.reset();
  NamedLock next(L"ZelUpdater.exe");
  EXPECT_EQ(next.TryAcquire(), Result::kAcquired);
}

TEST_F(NamedLockTest, LockFileLivesInTheRuntimeFolderUnderItsName) {
  NamedLock lock(L"ZelUpdater.exe");
  // path() joins the runtime folder, a slash, the name and .lock.
  EXPECT_EQ(lock.path(), Utf8ToWide(runtime_.path().string()) + L"/ZelUpdater.exe.lock");
  ASSERT_EQ(lock.TryAcquire(), Result::kAcquired);
  EXPECT_TRUE(std::filesystem::exists(runtime_.path() / "ZelUpdater.exe.lock"));

  // An unset or relative XDG_RUNTIME_DIR falls back to /tmp with the effective user id in the
  // name. The same object's answer changes, so path() reads the variable on each call.
  std::wstring fallback = L"/tmp/ZelUpdater.exe." + std::to_wstring(::geteuid()) + L".lock";
  runtime_variable_.Unset();
  EXPECT_EQ(lock.path(), fallback);
  runtime_variable_.Set("relative/folder");
  EXPECT_EQ(lock.path(), fallback);
}

TEST_F(NamedLockTest, LockInAGivenFolderIsSharedByThatFolderAlone) {
  TempFolder installation;
  TempFolder other;
  // The given folder carries its trailing slash, and the name is joined to it directly.
  const std::wstring folder = Utf8ToWide(installation.path().string()) + L"/";
  NamedLock first(L"ZelUpdater.exe", folder);
  EXPECT_EQ(first.path(), folder + L"ZelUpdater.exe.lock");
  ASSERT_EQ(first.TryAcquire(), Result::kAcquired);
  EXPECT_TRUE(std::filesystem::exists(installation.path() / "ZelUpdater.exe.lock"));
  NamedLock second(L"ZelUpdater.exe", folder);
  EXPECT_EQ(second.TryAcquire(), Result::kAlreadyExists);
  NamedLock elsewhere(L"ZelUpdater.exe", Utf8ToWide(other.path().string()) + L"/");
  EXPECT_EQ(elsewhere.TryAcquire(), Result::kAcquired);
  // Another folder's lock of the same name is separate, and the runtime folder stays untouched.
  EXPECT_TRUE(std::filesystem::is_empty(runtime_.path()));
}

TEST_F(NamedLockTest, LockWhoseFileWentIsNoLongerHeldAndTheNextHolderLocksTheNewFile) {
  TempFolder installation;
  const std::wstring folder = Utf8ToWide(installation.path().string()) + L"/";
  const std::filesystem::path file = installation.path() / "ZelUpdater.exe.lock";
  // StillHeld must fail with ENOENT once the name is gone, and with ESTALE once the name points to
  // a different file.
  struct Case {
    const char* what;
    std::function<void()> change;
    int error;
  } cases[] = {
      {"removed", [&] { std::filesystem::remove(file); }, ENOENT},
      {"replaced",
       [&] {
         std::ofstream(installation.path() / "other") << "x";
         std::filesystem::rename(installation.path() / "other", file);
       },
       ESTALE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NamedLock first(L"ZelUpdater.exe", folder);
    ASSERT_EQ(first.TryAcquire(), Result::kAcquired);
    EXPECT_TRUE(first.StillHeld());

    c.change();
    errno = 0;
    EXPECT_FALSE(first.StillHeld());
    EXPECT_EQ(errno, c.error);
    // held() reports only the object's own state, while StillHeld compares the name with the
    // locked file.
    EXPECT_TRUE(first.held()) << "its own file stays locked";
    NamedLock second(L"ZelUpdater.exe", folder);
    ASSERT_EQ(second.TryAcquire(), Result::kAcquired);
    EXPECT_TRUE(second.StillHeld());
    EXPECT_FALSE(first.StillHeld());
  }
}

TEST_F(NamedLockTest, LockFileOfAnotherUserIsUnavailable) {
  // Root passes permission checks, so the refusal must come from the file belonging to another
  // user id.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to the user id 65534";
  const std::filesystem::path file = runtime_.path() / "ZelUpdater.exe.lock";
  { std::ofstream planted(file); }
  ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  NamedLock lock(L"ZelUpdater.exe");
  EXPECT_EQ(lock.TryAcquire(), Result::kUnavailable);
  EXPECT_EQ(errno, EACCES);
  EXPECT_FALSE(lock.held());
}

TEST_F(NamedLockTest, MissingRuntimeFolderMakesTheLockUnavailable) {
  // An absolute runtime folder that does not exist gives no /tmp fallback.
  runtime_variable_.Set((runtime_.path() / "missing").string());
  NamedLock lock(L"ZelUpdater.exe");
  EXPECT_EQ(lock.TryAcquire(), Result::kUnavailable);
  EXPECT_FALSE(lock.held());
}

TEST_F(NamedLockTest, SymbolicLinkInPlaceOfTheLockFileIsNotFollowed) {
  std::filesystem::path target = runtime_.path() / "target";
  std::filesystem::create_symlink(target, runtime_.path() / "ZelUpdater.exe.lock");
  NamedLock lock(L"ZelUpdater.exe");
  EXPECT_EQ(lock.TryAcquire(), Result::kUnavailable);
  // The link's target is never created.
  EXPECT_FALSE(std::filesystem::exists(target));
}

}  // namespace
}  // namespace zel
