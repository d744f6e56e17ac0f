// Kills a replacement (and a recovery) with SIGKILL at every change it makes to the disk, torn half way
// where a change can tear and inside each copy it writes (also with a folder of the release on another file
// system, where moves are copies), and at arbitrary moments; after each kill the start-up recovery must leave the
// installation wholly the old release (no file of the new one beside it), or wholly the new one when the
// replacement got that far, its file list included, with nothing lost, and a later attempt must still succeed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <thread>

#include "platform/app/program_folder.h"
#include "platform/text/wide_text.h"
#include "tests/platform/process/child_process.h"
#include "tests/support/paused_env.h"
#include "tests/support/small_file_system.h"
#include "tests/support/temp_folder.h"
#include "tests/updater/upgrade/crash_release.h"
#include "updater/upgrade/file_upgrade.h"

namespace zel {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

enum class Release { kOld, kNew, kMixed };

class UpgradeCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = root_.path().string() + "/app/";
    OverrideProgramFolder(Utf8ToWide(program_));
  }
  void TearDown() override {
    ::unsetenv("ZEL_CRASH_REFUSED_MOVE");
    OverrideProgramFolder(L"");
    std::cout << "kill points tried: " << kill_points_ << std::endl;
    RecordProperty("kill_points", kill_points_);
  }

  // The same folder every time, so that the replacement visits the files in the same order. A failing
  // replacement cannot move the last of them into place, after it has replaced all others.
  void Stage(bool failing) {
    Clear(root_.path());
    StageRelease(program_, CrashTestRelease());
    if (failing) {
      ::setenv("ZEL_CRASH_REFUSED_MOVE", (program_ + "Update/" + LastInOrder()).c_str(), 1);
    } else {
      ::unsetenv("ZEL_CRASH_REFUSED_MOVE");
    }
  }

  // Puts the program's "bin/" on a file system of its own, in this process's own mount namespace (the children
  // share it): every move to and from it is a copy. Empty when it is there; otherwise why not.
  std::string UseOtherFileSystem() {
    std::string why_not = SmallFileSystem::UsePrivateMounts();
    if (!why_not.empty()) return why_not;
    mount_ = program_ + "bin";
    other_ = std::make_unique<SmallFileSystem>(mount_, root_.path(), 512 << 20);
    if (other_->mounted()) return {};
    why_not = other_->why_not();
    other_.reset();
    return why_not;
  }

  // Everything below `folder` goes, but the other file system's mount point, which is only emptied.
  void Clear(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    for (const auto& path : entries) {
      if (other_ && (path == mount_ || mount_.string().rfind(path.string() + "/", 0) == 0)) {
        Clear(path);
      } else {
        fs::remove_all(path);
      }
    }
  }

  // The replacement goes through the update list in the list's order.
  std::string LastInOrder() const {
    std::string last;
    for (const auto& [target, info] : MakeUpdateList(program_, CrashTestRelease())) {
      last = WideToUtf8(target).substr(program_.size());
    }
    return last;
  }

  // How a change is interrupted: before it, half way (as the child's Tear leaves it), or inside its own copy.
  enum Torn { kBefore = 0, kHalfWay = 1, kInsideCopy = 2 };

  int Run(const std::string& mode, long kill_at, Torn torn, const std::string& trace = {}) {
    std::vector<std::string> arguments{mode, program_, std::to_string(kill_at), std::to_string(torn)};
    if (!trace.empty()) arguments.push_back(trace);
    ChildProcess child(ZEL_UPGRADE_CRASH_CHILD, arguments);
    auto status = child.Wait(milliseconds(60000));
    EXPECT_TRUE(status) << "the child did not end";
    return status.value_or(-1);
  }

  // The kinds of change that an uninterrupted run makes, in order.
  std::vector<std::string> Trace(bool failing) {
    Stage(failing);
    const std::string trace = (root_.path().parent_path() / ("trace-" + std::to_string(::getpid()))).string();
    Run("commit", 0, kBefore, trace);
    std::vector<std::string> kinds;
    std::ifstream file(trace);
    for (std::string line; std::getline(file, line);) kinds.push_back(line);
    fs::remove(trace);
    return kinds;
  }

  // What the verify stage does at start-up; once everything is back, the journal goes with it.
  void Recover() {
    FileUpgrade recovery;
    if (!fs::exists(program_ + "upgrade.txn")) return;
    EXPECT_TRUE(recovery.recover().ok());
    EXPECT_FALSE(fs::exists(program_ + "upgrade.txn"));
  }

  // Every file of both lists and the list itself must match one release; a file that only the new release
  // has is foreign beside the old one.
  Release Classify() const {
    const auto list = ReadFile(program_ + "filelists.xml");
    bool old_release = list == kOldFileList;
    bool new_release = list == kNewFileList;
    for (const auto& file : CrashTestRelease()) {
      auto content = ReadFile(program_ + file.relative);
      if (content != file.new_content) new_release = false;
      if (content != file.old_content) old_release = false;
    }
    return old_release ? Release::kOld : new_release ? Release::kNew : Release::kMixed;
  }

  void CheckRecovered(int status, bool failing, const std::string& context) {
    SCOPED_TRACE(context);
    ++kill_points_;
    const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    const bool finished = WIFEXITED(status);
    ASSERT_TRUE(killed || finished) << status;
    Recover();
    const Release release = Classify();
    if (finished && WEXITSTATUS(status) == 0) {
      EXPECT_EQ(release, Release::kNew);
      EXPECT_FALSE(fs::exists(program_ + "upgrade.txn"));
    } else if (finished) {
      EXPECT_EQ(release, Release::kOld);
      EXPECT_FALSE(fs::exists(program_ + "upgrade.txn"));
    } else {
      ASSERT_NE(release, Release::kMixed);
      if (failing) {
        EXPECT_EQ(release, Release::kOld);
      }
      if (release == Release::kNew) {
        // Only a run that got past its journal ends new; the old files are all still in Backup/.
        for (const auto& file : CrashTestRelease()) {
          if (file.old_content) {
            EXPECT_TRUE(ReadFile(program_ + "Backup/" + file.relative) == file.old_content) << file.relative;
          }
        }
      }
    }
    CheckNextAttemptSucceeds();
  }

  // The download brings back what is missing under Update/; then a new replacement must succeed.
  void CheckNextAttemptSucceeds() {
    for (const auto& file : CrashTestRelease()) WriteFile(program_ + "Update/" + file.relative, file.new_content);
    WriteFile(program_ + "Update/filelists.xml", kNewFileList);
    PausedEnv quick;
    FileUpgrade upgrade(quick);
    ASSERT_TRUE(
        upgrade.prepare(MakeUpdateList(program_, CrashTestRelease()), Md5Hex(kNewFileList), kCrashTestProcess).ok());
    EXPECT_TRUE(upgrade.commit().ok());
    EXPECT_EQ(Classify(), Release::kNew);
    EXPECT_EQ(ReadFile(program_ + "filelists.xml"), kNewFileList);
  }

  void KillAtEveryChange(bool failing) {
    const auto kinds = Trace(failing);
    ASSERT_GT(kinds.size(), 20u);
    for (size_t change = 1; change <= kinds.size(); ++change) {
      for (Torn torn : {kBefore, kHalfWay, kInsideCopy}) {
        const std::string& kind = kinds[change - 1];
        const bool copies = kind == "copy" || (other_ && kind == "move");
        if (torn == kHalfWay && !copies && kind != "journal") continue;
        if (torn == kInsideCopy && !copies) continue;
        Stage(failing);
        int status = Run("commit", static_cast<long>(change), torn);
        CheckRecovered(status, failing,
                       "killed before change " + std::to_string(change) + " (" + kinds[change - 1] + ")" +
                           (torn == kHalfWay      ? " torn half way"
                            : torn == kInsideCopy ? " inside its copy"
                                                  : ""));
        if (HasFatalFailure()) return;
      }
    }
    Stage(failing);
    CheckRecovered(Run("commit", 0, kBefore), failing, "not killed");
  }

  TempFolder root_;
  std::string program_;
  int kill_points_ = 0;
  fs::path mount_;
  std::unique_ptr<SmallFileSystem> other_;
};

TEST_F(UpgradeCrashTest, EveryKillDuringAReplacementIsRecovered) { KillAtEveryChange(false); }

TEST_F(UpgradeCrashTest, EveryKillDuringAFailingReplacementAndItsRollbackIsRecovered) { KillAtEveryChange(true); }

TEST_F(UpgradeCrashTest, EveryKillWithAFolderOnAnotherFileSystemIsRecovered) {
  const std::string why_not = UseOtherFileSystem();
  if (!why_not.empty()) GTEST_SKIP() << why_not;
  KillAtEveryChange(false);
  if (HasFatalFailure()) return;
  KillAtEveryChange(true);
}

TEST_F(UpgradeCrashTest, InterruptedRecoveryIsRecoveredAgain) {
  const auto kinds = Trace(false);
  for (size_t change = 4; change <= kinds.size(); change += 5) {
    // Recovery itself is killed at each of its changes until it runs through.
    for (long recovery_change = 1; recovery_change < 100; ++recovery_change) {
      Stage(false);
      int status = Run("commit", static_cast<long>(change), kBefore);
      ASSERT_TRUE(WIFSIGNALED(status));
      int recovery = Run("recover", recovery_change, kBefore);
      CheckRecovered(status, false,
                     "replacement killed before change " + std::to_string(change) + ", recovery before change " +
                         std::to_string(recovery_change));
      if (HasFatalFailure() || WIFEXITED(recovery)) break;
    }
  }
}

// Every file below `folder` with its content.
std::map<std::string, std::optional<std::string>> Snapshot(const fs::path& folder) {
  std::map<std::string, std::optional<std::string>> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    files[fs::relative(entry.path(), folder).string()] =
        entry.is_directory() ? std::nullopt : ReadFile(entry.path().string());
  }
  return files;
}

TEST_F(UpgradeCrashTest, OwnFoldersThatAreLinksAreNeverWrittenThroughNorLeftBehindByAKill) {
  const long middle = static_cast<long>(Trace(false).size() / 2);
  for (const std::string own : {"Backup", "Update"}) {
    SCOPED_TRACE(own);
    Stage(false);
    // Backup/ leads to the user's documents; Update/ to a folder that holds the downloaded files.
    const fs::path outside = root_.path() / "outside";
    fs::create_directories(outside);
    WriteFile((outside / "letter.txt").string(), "the user's");
    if (own == "Update") fs::rename(program_ + "Update", outside / "downloads");
    fs::create_directory_symlink(own == "Update" ? outside / "downloads" : outside, program_ + own);
    const auto before = Snapshot(outside);

    const int status = Run("commit", middle, kBefore);
    ASSERT_TRUE(WIFSIGNALED(status) || WIFEXITED(status));
    Recover();
    EXPECT_EQ(Classify(), Release::kOld);
    EXPECT_EQ(Snapshot(outside), before) << "nothing written or deleted through the link";
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(program_ + own))) << "a real folder in its place";
    CheckNextAttemptSucceeds();
    if (HasFatalFailure()) return;
  }
}

TEST_F(UpgradeCrashTest, KillsAtArbitraryMomentsAreRecovered) {
  Stage(false);
  auto start = std::chrono::steady_clock::now();
  Run("commit", 0, kBefore);
  const auto duration = std::chrono::steady_clock::now() - start;
  constexpr int kMoments = 30;
  for (int moment = 0; moment < kMoments; ++moment) {
    Stage(false);
    ChildProcess child(ZEL_UPGRADE_CRASH_CHILD, {"commit", program_, "0", "0"});
    std::this_thread::sleep_for(duration * moment / kMoments);
    child.Kill();
    auto status = child.Wait(milliseconds(60000));
    ASSERT_TRUE(status);
    CheckRecovered(*status, false, "killed after " + std::to_string(moment) + "/" + std::to_string(kMoments));
    if (HasFatalFailure()) return;
  }
}

}  // namespace
}  // namespace zel
