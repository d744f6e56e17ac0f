/*
 * Tests FileMover's retrying move, copy and delete, and its folder creation. A FaultFileSystem
 * rule, while in scope, returns an errno for chosen operations or 0 to let them run. A PausedEnv
 * records each pause instead of sleeping. The tests check the retry count and the doubling pauses,
 * which errors are retried, the time budget that stops a pause from running over, folders made one
 * level at a time without going through a link, and when a made folder's parent is flushed. The
 * fixture's LogCapture lets the tests count the log records each attempt writes.
 */
#include "updater/upgrade/file_mover.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <vector>

#include "platform/text/wide_text.h"
#include "tests/platform/fs/fault_file_system.h"
#include "tests/support/log_capture.h"
#include "tests/support/paused_env.h"
#include "tests/support/temp_folder.h"
#include "tests/updater/upgrade/release_fixture.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using Operation = FaultFileSystem::Operation;
using std::chrono::milliseconds;

class FileMoverTest : public ::testing::Test {
 protected:
  // At gives the narrow path used by filesystem calls and expected causes; Path gives the wide
  // form FileMover takes.
  std::string At(const std::string& relative) const { return (folder_.path() / relative).string(); }
  std::wstring Path(const std::string& relative = "") const { return folder_.Path(relative); }

  TempFolder folder_;
  LogCapture log_;
  // Pauses are recorded in clock_.pauses rather than waited out.
  PausedEnv clock_;
};

TEST_F(FileMoverTest, EachFailureIsRetriedThreeTimesWithDoublingPausesBetween) {
  WriteFile(At("locked.dll"), "x");
  FileMover mover(Path(), clock_);
  int attempts = 0;
  // The third attempt fails otherwise: its errno is the cause.
  FaultFileSystem locked([&](Operation operation, const std::wstring&, const std::wstring&) {
    if (operation != Operation::kMove && operation != Operation::kCopy && operation != Operation::kDelete) return 0;
    // Attempts 1 and 2 get EBUSY and attempt 3 gets EACCES, then the cycle repeats. Each of the
    // three operations below therefore fails twice with EBUSY and ends on EACCES.
    return ++attempts % 3 == 0 ? EACCES : EBUSY;
  });

  EXPECT_EQ(mover.MoveFileExRetry(Path("locked.dll"), Path("moved.dll")).cause(),
            "move " + At("locked.dll") + " to " + At("moved.dll") + ": Permission denied");
  EXPECT_EQ(attempts, 3);
  // Nothing is gained by waiting after the last attempt.
  EXPECT_EQ(clock_.pauses, (std::vector<milliseconds>{milliseconds(2000), milliseconds(4000)}));
  EXPECT_EQ(mover.CopyFileRetry(Path("locked.dll"), Path("copy.dll")).cause(),
            "copy " + At("locked.dll") + " to " + At("copy.dll") + ": Permission denied");
  EXPECT_EQ(mover.DeleteFileExRetry(Path("locked.dll")).cause(), "delete " + At("locked.dll") + ": Permission denied");
  // Three operations of three attempts each make 9 attempts, with 6 pauses in all.
  EXPECT_EQ(attempts, 9);
  EXPECT_EQ(clock_.pauses.size(), 6u);

  // Every attempt logs under its method's tag, so the move writes three records: two EBUSY and one
  // EACCES.
  EXPECT_EQ(log_.Count("[FileMover::MoveFileExRetry@"), 3) << log_.Text();
  EXPECT_EQ(log_.Count("移动到目标文件：" + At("moved.dll") + "错误，错误信息：Device or resource busy\r\n"), 2);
  EXPECT_EQ(log_.Count("移动到目标文件：" + At("moved.dll") + "错误，错误信息：Permission denied\r\n"), 1);
  EXPECT_EQ(log_.Count("复制到目标文件：" + At("copy.dll") + " 错误，错误信息：Device or resource busy\r\n"), 2);
  EXPECT_EQ(log_.Count(" 删除目标文件：" + At("locked.dll") + "错误，错误信息：Device or resource busy\r\n"), 2);
  // Each of the 9 failed attempts writes one ERROR record.
  EXPECT_EQ(log_.Count("ERROR "), 9);
}

// Errors that may pass (busy, interrupted, out of descriptors or memory) get three attempts and
// two pauses. The others fail on the first attempt with no pause.
TEST_F(FileMoverTest, OnlyErrorsThatMayPassAreTriedAgain) {
  struct Case {
    int error;
    int attempts;
  } cases[] = {
      {EBUSY, 3},  {ETXTBSY, 3}, {EAGAIN, 3}, {EINTR, 3},  {EMFILE, 3}, {ENFILE, 3}, {ENOMEM, 3},
      {EROFS, 1},  {EIO, 1},     {ENOSPC, 1}, {EACCES, 1}, {EPERM, 1},  {ENOENT, 1}, {EXDEV, 1},
  };
  WriteFile(At("a.dll"), "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // A fresh clock and mover per case keep each case's pause count its own.
    PausedEnv clock;
    FileMover mover(Path(), clock);
    int attempts = 0;
    FaultFileSystem failing([&](Operation operation, const std::wstring&, const std::wstring&) {
      if (operation != Operation::kMove) return 0;
      ++attempts;
      return c.error;
    });
    EXPECT_FALSE(mover.MoveFileExRetry(Path("a.dll"), Path("b.dll")).ok());
    EXPECT_EQ(attempts, c.attempts);
    EXPECT_EQ(clock.pauses.size(), static_cast<std::size_t>(c.attempts - 1));
  }
}

TEST_F(FileMoverTest, RetrySucceedsAfterOneFailure) {
  WriteFile(At("busy.dll"), "x");
  FileMover mover(Path(), clock_);
  int attempts = 0;
  FaultFileSystem once([&](Operation operation, const std::wstring&, const std::wstring&) {
    // Only the first move fails. The second attempt succeeds after one 2000 ms pause, and the log
    // holds one failure and one success record.
    return operation == Operation::kMove && ++attempts == 1 ? EBUSY : 0;
  });
  EXPECT_TRUE(mover.MoveFileExRetry(Path("busy.dll"), Path("moved.dll")).ok());
  EXPECT_EQ(ReadFile(At("moved.dll")), "x");
  EXPECT_EQ(clock_.pauses, std::vector<milliseconds>{milliseconds(2000)});
  EXPECT_EQ(log_.Count("错误，错误信息：Device or resource busy"), 1);
  EXPECT_EQ(log_.Count("源文件：" + At("busy.dll") + " 移动到目标文件：" + At("moved.dll") + " 成功！"), 1);
}

TEST_F(FileMoverTest, NoPauseRunsPastTheBudget) {
  WriteFile(At("locked.dll"), "x");
  FileMover mover(Path(), clock_);
  int attempts = 0;
  FaultFileSystem locked([&](Operation operation, const std::wstring&, const std::wstring&) {
    // Every move fails with EBUSY.
    return operation == Operation::kMove && ++attempts ? EBUSY : 0;
  });
  // With a 3000 ms budget, the first pause of 2000 ms fits. The second would end at 2000 + 4000 =
  // 6000 ms, so the mover gives up after the second attempt without pausing and counts itself out
  // of time. Setting the budget to nullopt removes it.
  mover.setBudget(milliseconds(3000));
  EXPECT_FALSE(mover.outOfTime());
  EXPECT_FALSE(mover.MoveFileExRetry(Path("locked.dll"), Path("moved.dll")).ok());
  // The second pause would end at 6 s.
  EXPECT_EQ(attempts, 2);
  EXPECT_EQ(clock_.pauses, std::vector<milliseconds>{milliseconds(2000)});
  EXPECT_TRUE(mover.outOfTime()) << "spent once a pause did not fit";
  mover.setBudget(std::nullopt);
  EXPECT_FALSE(mover.outOfTime());
}

// makeFolder works below the base "app". It makes a/b/c level by level. Where a level is a symlink
// to a folder, or a regular file, the mkdir under it fails with ENOTDIR, and nothing lands in the
// link's target.
TEST_F(FileMoverTest, FoldersAreMadeOneLevelAtATimeNeverThroughALink) {
  const fs::path outside = folder_.path() / "outside";
  fs::create_directories(outside);
  fs::create_directories(At("app"));
  fs::create_directory_symlink(outside, At("app/link"));
  WriteFile(At("app/file"), "not a folder");
  struct Case {
    const char* folder;
    const char* cause;  // empty: made
  } cases[] = {
      {"app/a/b/c", ""},
      {"app/link/sub", "mkdir {}/app/link/sub: Not a directory"},
      {"app/file/sub", "mkdir {}/app/file/sub: Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    FileMover mover(Path("app"), clock_);
    std::string cause = c.cause;
    // "{}" stands for the temporary folder's path, filled in for each case.
    if (auto at = cause.find("{}"); at != std::string::npos) cause.replace(at, 2, folder_.path().string());
    EXPECT_EQ(mover.makeFolder(Path(c.folder), FileMover::FolderFlush::kWithMoves).cause(), cause);
    // The folder exists exactly when no cause is expected.
    EXPECT_EQ(fs::is_directory(At(c.folder)), cause.empty());
  }
  EXPECT_TRUE(fs::is_empty(outside)) << "nothing made through the link";
}

// Making app/there/new/deeper creates two folders, whose parents are app/there and app/there/new.
// kNow flushes those parents during makeFolder. kWithMoves holds them until flush(). Either way
// each parent is flushed once, and a second flush() has nothing left to flush.
TEST_F(FileMoverTest, EachFolderMadeReachesTheDiskThroughItsParent) {
  for (auto when : {FileMover::FolderFlush::kWithMoves, FileMover::FolderFlush::kNow}) {
    const bool now = when == FileMover::FolderFlush::kNow;
    SCOPED_TRACE(now ? "at once" : "with the moves");
    // Removing app on each pass makes both passes create the same two folders.
    fs::remove_all(At("app"));
    fs::create_directories(At("app/there"));
    FileMover mover(Path("app"), clock_);
    std::vector<std::string> flushed;
    FaultFileSystem observer([&](Operation operation, const std::wstring& path, const std::wstring&) {
      if (operation == Operation::kFlush) flushed.push_back(WideToUtf8(path));
      return 0;
    });
    ASSERT_TRUE(mover.makeFolder(Path("app/there/new/deeper"), when).ok());
    const std::vector<std::string> parents = {At("app/there"), At("app/there/new")};
    EXPECT_EQ(flushed, now ? parents : std::vector<std::string>{});
    flushed.clear();
    ASSERT_TRUE(mover.flush().ok());
    EXPECT_EQ(flushed, now ? std::vector<std::string>{} : parents);
    flushed.clear();
    ASSERT_TRUE(mover.flush().ok());
    EXPECT_TRUE(flushed.empty()) << "once";
  }
}

}  // namespace
}  // namespace zel
