// The update driven without a window, against a local update server: what it reports to its observer, and what
// the user's choice leads to.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/fs/file_system.h"
#include "platform/lock/named_lock.h"
#include "platform/text/wide_text.h"
#include "tests/support/paused_env.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/support/wait_for.h"
#include "tests/updater/download/update_fixture.h"
#include "updater/flow/updater.h"
#include "updater/layout/installation_layout.h"
#include "updater/startup/upgrade_state.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

// Upper bound for every wait in these tests, so WaitFor fails the test instead of hanging the
// suite.
constexpr auto kLimit = 30s;

// What the update reported, in order; a run of progress reports of one phase counts once.
class RecordingObserver final : public Updater::Observer {
 public:
  // The two numbers are ignored and only the phase is recorded, so a long stream of download
  // reports ends up as one "download" event through Note.
  void OnProgress(Phase phase, double, double) override { Note(phase == Phase::kDownload ? "download" : "upgrade"); }
  void OnReady() override { Note("ready"); }
  void OnEnded() override { Note("ended"); }

  // Returns a copy taken under the lock, so the test can read it while the update's workers keep
  // reporting.
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex_);
    return events_;
  }
  // Looks at a snapshot only; an event noted after the copy is seen on a later call, which is why
  // callers poll it through WaitFor.
  bool Saw(const std::string& event) {
    std::vector<std::string> events = Events();
    return std::find(events.begin(), events.end(), event) != events.end();
  }

 private:
  // An event equal to the last one is dropped, so download, download, ready is stored as download,
  // ready, while a repeat after some other event is kept.
  void Note(const std::string& event) {
    std::lock_guard lock(mutex_);
    if (events_.empty() || events_.back() != event) events_.push_back(event);
  }

  std::mutex mutex_;
  std::vector<std::string> events_;
};

class UpdaterFlowTest : public UpdateFixture {
 protected:
  // Release 1 is installed with its local list "1", and the server publishes list "2", which
  // replaces layout.txt. The installation's lock is taken here and handed to every Updater, as the
  // running program would hold it.
  void SetUp() override {
    program_.Write("layout.txt", "layout of release 1");
    WriteLocalList("1", {EntryOf("layout.txt", "layout of release 1")});
    PublishList("2", {Publish("layout.txt", "layout of release 2")});
    ASSERT_EQ(instance_lock_.TryAcquire(), NamedLock::Result::kAcquired);
  }

  // Starts the update and waits until it asks for the user's answer.
  std::shared_ptr<Updater> StartUntilReady() {
    // The updater is shared; its use_count drops back to 1 only when nothing but this test holds
    // it.
    auto updater = std::make_shared<Updater>(L"", L"", instance_lock_);
    updater->Start(observer_);
    EXPECT_TRUE(WaitFor([&] { return observer_->Saw("ready"); }, kLimit)) << log_.Text();
    // Seeing "ready" is not enough: the test goes on only after the download worker has let go of
    // the updater, so nothing from the download is still running when the click comes.
    EXPECT_TRUE(WaitFor([&] { return updater.use_count() == 1; }, kLimit)) << "the download worker ended";
    return updater;
  }

  // Waits until no worker holds the update any more.
  static bool WorkersDone(const std::shared_ptr<Updater>& updater) {
    // The same check StartUntilReady makes, used after the click, when the upgrade's worker must
    // also have let go.
    return WaitFor([&] { return updater.use_count() == 1; }, kLimit);
  }

  std::string State() const {
    return std::filesystem::exists(program_.path() / "upgrade_state.ini") ? program_.Read("upgrade_state.ini")
                                                                          : "<none>";
  }

  // Locks and launchers stay in the test's folders.
  TempFolder outside_;
  // Members are built in declaration order, so these variables already point into outside_ when
  // instance_lock_ and any Updater are created.
  ScopedEnvironmentVariable runtime_{"XDG_RUNTIME_DIR", outside_.path().string()};
  ScopedEnvironmentVariable desktop_{"XDG_DESKTOP_DIR", (outside_.path() / "desktop").string()};
  ScopedEnvironmentVariable data_{"XDG_DATA_HOME", (outside_.path() / "data").string()};
  ScopedEnvironmentVariable registry_{"ZEL_REGISTRY_ROOT", (outside_.path() / "registry").string()};
  // Taken in SetUp and passed to each Updater, which must see it as held by the installation.
  NamedLock instance_lock_{kInstallationLockName, program_.Path()};
  // Replaced at the start of each table case, so a case sees only its own events.
  std::shared_ptr<RecordingObserver> observer_ = std::make_shared<RecordingObserver>();
};

TEST_F(UpdaterFlowTest, DownloadThenTheUsersChoiceLeadToTheReplacementAndItsEnd) {
  std::shared_ptr<Updater> updater = StartUntilReady();
  // Before the answer only the download phase ran: the new file waits under Update/ while the
  // installed one is still release 1.
  EXPECT_EQ(observer_->Events(), (std::vector<std::string>{"download", "ready"}));
  EXPECT_EQ(program_.Read("Update/layout.txt"), "layout of release 2");
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 1") << "nothing replaced before the answer";

  // kUpgrading means the replacement goes on after the click returns, so the test waits for
  // "ended" and then for the workers before it looks at files.
  EXPECT_EQ(updater->UpgradeButtonClick(), Updater::Answer::kUpgrading);
  ASSERT_TRUE(WaitFor([&] { return observer_->Saw("ended"); }, kLimit)) << log_.Text();
  ASSERT_TRUE(WorkersDone(updater));
  EXPECT_EQ(observer_->Events(), (std::vector<std::string>{"download", "ready", "upgrade", "ended"}));
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 2");
  // A successful upgrade writes the state file with today's date and a fail count of zero.
  EXPECT_EQ(State(), "[upgrade]\ndate=" + WideToUtf8(GetTodayText()) + "\nfail_count=0\n");
  // The success record must appear exactly once in the log.
  EXPECT_EQ(log_.Count("] 文件升级成功！！！\r\n"), 1) << log_.Text();
}

// Each case changes the situation between download and click, and the click must then leave
// release 1 in place. Only the malformed server list ends the update and counts a failure.
TEST_F(UpdaterFlowTest, UsersChoiceIsAnsweredByWhatTheInstallationShows) {
  // Declared outside the table so the lock taken in the case's arrange stays held through the
  // click, until the reset at the end of the loop body.
  std::optional<NamedLock> silent_updater;
  struct Case {
    const char* name;
    std::function<void()> arrange;  // after the download, before the click
    Updater::Answer answer;
    bool ended;
    std::string record;
    bool failure_counted;
  } cases[] = {
      {"ListsEqualByNow", [this] { program_.Write("Update/filelists.xml", program_.Read("filelists.xml")); },
       Updater::Answer::kClose, false, "] 版本已更新，退出升级逻辑\r\n", false},
      {"ServersListNoLongerANumber",
       [this] { program_.Write("Update/filelists.xml", FileListXml("2x", {EntryOf("layout.txt", "x")})); },
       Updater::Answer::kEnded, true, "] 更新文件失败！，错误原因：文件列表ID不是数字：", true},
      {"SilentUpdaterRunning",
       [&silent_updater] {
         // A second named lock under that name stands for a silent updater that is running; while
         // it is held, the click answers kClose.
         silent_updater.emplace(L"RARodazoDoreda.exe");
         ASSERT_EQ(silent_updater->TryAcquire(), NamedLock::Result::kAcquired);
       },
       Updater::Answer::kClose, false, "] 检查更新程序存在，退出升级逻辑\r\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    observer_ = std::make_shared<RecordingObserver>();
    // Removed so a fail count written by an earlier case cannot show up in this one.
    std::filesystem::remove(program_.path() / "upgrade_state.ini");
    std::shared_ptr<Updater> updater = StartUntilReady();
    c.arrange();
    // log_ spans all cases, so the record is counted as the difference from just before the click.
    const int records_before = log_.Count(c.record);
    EXPECT_EQ(updater->UpgradeButtonClick(), c.answer);
    ASSERT_TRUE(WorkersDone(updater));
    EXPECT_EQ(observer_->Saw("ended"), c.ended);
    EXPECT_EQ(log_.Count(c.record) - records_before, 1) << log_.Text();
    // Only the counted failure writes a state file, with fail_count 1; the other cases leave none.
    EXPECT_EQ(State(), c.failure_counted ? "[upgrade]\ndate=" + WideToUtf8(GetTodayText()) + "\nfail_count=1\n"
                                         : std::string("<none>"));
    EXPECT_EQ(program_.Read("layout.txt"), "layout of release 1");
    // In no case did the replacement begin, so the record that marks its start never appears.
    EXPECT_EQ(log_.Count("开始更新文件"), 0);
    silent_updater.reset();
  }
}

// Refuses to set the installed "layout.txt" aside, as a file system that does not let it move would.
class RefusedMoves final : public FileSystem {
 public:
  // Every call passes straight to the real file system, except moves and renames whose target is
  // the backup of layout.txt.
  bool Exists(const std::wstring& path) override { return RealFileSystem().Exists(path); }
  bool IsFolder(const std::wstring& path) override { return RealFileSystem().IsFolder(path); }
  bool CreateFolders(const std::wstring& path) override { return RealFileSystem().CreateFolders(path); }
  bool CopyFile(const std::wstring& from, const std::wstring& to) override {
    return RealFileSystem().CopyFile(from, to);
  }
  bool MoveFile(const std::wstring& from, const std::wstring& to) override {
    return !Refused(to) && RealFileSystem().MoveFile(from, to);
  }
  bool RenameFile(const std::wstring& from, const std::wstring& to) override {
    return !Refused(to) && RealFileSystem().RenameFile(from, to);
  }
  bool DeleteFile(const std::wstring& path) override { return RealFileSystem().DeleteFile(path); }
  bool DeleteFolder(const std::wstring& path) override { return RealFileSystem().DeleteFolder(path); }
  bool ListFolder(const std::wstring& path, std::vector<std::wstring>& names) override {
    return RealFileSystem().ListFolder(path, names);
  }

 private:
  // errno is set to EPERM, so the updater's error text ends in "Operation not permitted", as the
  // MoveRefused case expects.
  static bool Refused(const std::wstring& to) {
    if (!to.ends_with(L"/Backup/layout.txt")) return false;
    errno = EPERM;
    return true;
  }
};

// Each case breaks one step. Cases marked clicked fail after the answer; the others fail during
// the download and end without a click. The cause must appear exactly once, on the same log line
// as its record.
TEST_F(UpdaterFlowTest, EachFailureIsRecordedOnceWithItsCause) {
  const std::string desktop = (outside_.path() / "desktop").string();
  // The state file's path as UTF-8, for the FIFO that StateCannotBeRead places there.
  const std::string state = WideToUtf8(program_.Path("upgrade_state.ini"));
  // Lives outside the case lambda, so the object handed to SetFileSystemForTesting stays alive
  // until the pointer is reset to nullptr after the case.
  std::optional<RefusedMoves> refused_moves;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool clicked;        // the failure comes after the user's answer
    std::string cause;   // in exactly one record
    std::string record;  // the record that carries it
  } cases[] = {
      {"Md5Mismatch",
       [this] {
         ListEntry entry = Publish("layout.txt", "layout of release 2");
         // The list promises an md5 the published content does not have, so the download fails
         // before "ready". The cause is the md5 computed from the content actually served.
         entry.md5 = Md5Of("what the list promised");
         PublishList("2", {entry});
       },
       false, Md5Of("layout of release 2"), "] MD5 不一致，计算值："},
      {"DamagedArchive",
       [this] {
         ListEntry entry = Publish("layout.txt", "layout of release 2");
         // Has exactly the size the list states but is all 'z' bytes, so the size check passes and
         // only the archive check can reject it.
         Serve("files/layout.txt.zip", std::string(static_cast<size_t>(entry.zipsize), 'z'));
         PublishList("2", {entry});
       },
       false, "不是zip压缩包：找不到目录结尾记录", "] 下载文件失败！，错误原因："},
      {"MoveRefused", [&refused_moves] { SetFileSystemForTesting(&refused_moves.emplace()); }, true,
       "move " + WideToUtf8(program_.Path("layout.txt")) + " to " + WideToUtf8(program_.Path("Backup/layout.txt")) +
           ": Operation not permitted",
       "] 更新文件失败！，错误原因："},
      {"LauncherCannotBeWritten",
       [&, this] {
         // softName changes from A to B between releases, so the upgrade writes a launcher named
         // B.desktop. The folder created at that name makes the write fail with "Is a directory".
         program_.Write("config/system.xml", "<root><softName>A</softName></root>");
         WriteLocalList("1", {EntryOf("layout.txt", "layout of release 1"),
                              EntryOf("system.xml", "<root><softName>A</softName></root>", "\\config\\")});
         PublishList("2", {Publish("layout.txt", "layout of release 2"),
                           Publish("system.xml", "<root><softName>B</softName></root>", "\\config\\")});
         std::filesystem::create_directories(desktop + "/B.desktop");
       },
       true, "写入启动器失败：" + desktop + "/B.desktop: Is a directory", "] 更新快捷方式和卸载信息失败，错误原因："},
      {"StateCannotBeRead", [&] { ASSERT_EQ(::mkfifo(state.c_str(), 0600), 0); }, true,
       "read " + state + ": not a regular file", "] 写入升级状态失败："},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case made, then restores release 1 and both lists, so every case
    // starts from the same installation.
    for (const char* made : {"Update", "Backup", "config", "upgrade_state.ini"}) {
      std::filesystem::remove_all(program_.path() / made);
    }
    std::filesystem::remove_all(desktop);
    program_.Write("layout.txt", "layout of release 1");
    WriteLocalList("1", {EntryOf("layout.txt", "layout of release 1")});
    PublishList("2", {Publish("layout.txt", "layout of release 2")});
    // arrange runs after the reset, so a case can overwrite the freshly published list.
    c.arrange();
    observer_ = std::make_shared<RecordingObserver>();
    PausedEnv env;
    // A capture per case, so the counts below see only this case's log.
    const LogCapture log;
    auto updater = std::make_shared<Updater>(L"", L"", instance_lock_, env);
    updater->Start(observer_);
    // Only failures that come after the answer need the wait for "ready" and the click; the others
    // end by themselves.
    if (c.clicked) {
      ASSERT_TRUE(WaitFor([&] { return observer_->Saw("ready"); }, kLimit)) << log.Text();
      ASSERT_TRUE(WorkersDone(updater));
      EXPECT_EQ(updater->UpgradeButtonClick(), Updater::Answer::kUpgrading);
    }
    ASSERT_TRUE(WaitFor([&] { return observer_->Saw("ended"); }, kLimit)) << log.Text();
    ASSERT_TRUE(WorkersDone(updater));
    // The real file system is restored before the next case, whatever this case installed.
    SetFileSystemForTesting(nullptr);

    EXPECT_EQ(log.Count(c.cause), 1) << log.Text();
    EXPECT_EQ(log.Count(c.record), 1) << log.Text();
    const std::string text = log.Text();
    const size_t found = text.find(c.cause);
    ASSERT_NE(found, std::string::npos);
    // Start of the line that holds the cause. If the cause is on the first line, rfind gives npos,
    // and npos + 1 wraps to 0.
    const size_t line = text.rfind('\n', found) + 1;
    // The record must stand earlier on that same line than the cause.
    EXPECT_NE(text.substr(line, found - line).find(c.record), std::string::npos)
        << "the cause stands in " << c.record << ": " << text.substr(line, found - line);
  }
}

}  // namespace
}  // namespace zel
