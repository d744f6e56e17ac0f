// The update window in the test process on the headless display, against a local update server: what its
// workers hand to the window's thread, and its buttons.
#include "updater/window/updater_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/fs/file_system.h"
#include "platform/lock/named_lock.h"
#include "platform/process/process_list.h"
#include "platform/text/wide_text.h"
#include "platform/window/window.h"
#include "platform/window/window_testing.h"
#include "tests/platform/fs/fault_file_system.h"
#include "tests/platform/process/child_process.h"
#include "tests/support/message_loop_thread.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/support/wait_for.h"
#include "tests/updater/download/update_fixture.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/progress.h"
#include "toolkit/skin_archive.h"
#include "toolkit/tab_box.h"
#include "toolkit/toolkit.h"
#include "toolkit/ui_thread.h"
#include "updater/flow/updater.h"
#include "updater/process/process_terminator.h"
#include "updater/resources/updater_skin.h"
#include "updater/startup/upgrade_state.h"
#include "updater/window/progress_text.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

// Upper bound for each WaitFor on the window appearing or being destroyed; a wait that runs out
// fails the assertion and prints the captured log.
constexpr auto kLimit = 30s;

// Starts each test with an installation at list "1" and a server offering list "2", so that
// exactly layout.txt differs. The window lives on loop_'s thread, and the test thread watches it
// through window queries and loop_.Run.
class UpdaterWindowTest : public UpdateFixture {
 protected:
  void SetUp() override {
    UseHeadlessDisplayForTesting();
    program_.Write("layout.txt", "layout of release 1");
    // The local list records release 1 and the server publishes release 2 of the same file, so
    // list "2" is newer and the download brings one file into Update/.
    WriteLocalList("1", {EntryOf("layout.txt", "layout of release 1")});
    PublishList("2", {Publish("layout.txt", "layout of release 2")});
  }

  // Opens the skin and creates the window hidden on the loop's thread, as the program does.
  void CreateWindow(const std::wstring& processName = L"", const std::wstring& mainProcessName = L"") {
    // The installation's lock is taken on the test thread before the Updater is built, because the
    // Updater is handed this lock; the test stops here if another holder already has it.
    ASSERT_EQ(instance_lock_.TryAcquire(), NamedLock::Result::kAcquired);
    // Thread registration, the skin and Startup come before the window is created, and all of them
    // run on the loop's thread, the same thread that later runs the clean-up given to loop_.
    ASSERT_TRUE(loop_.Run([&] {
      ASSERT_TRUE(ui::RegisterThread(ui::kThreadUi));
      auto skin = UpdaterSkinArchive();
      ASSERT_TRUE(ui::OpenSkinArchive(skin.data(), skin.size(), ""));
      ASSERT_TRUE(ui::Startup(ui::StartupOptions{}));
      // The first name is the client stopped before files are replaced and the second is the one
      // started afterwards, as the client tests below use them; both stay empty by default, so no
      // client is involved.
      updater_ = new UpdaterWindow(std::make_shared<Updater>(processName, mainProcessName, instance_lock_));
      window_ = updater_->Create(nullptr, L"ZelUpdater", 0xCE0000, 0);
      ASSERT_NE(window_, nullptr);
      updater_->CenterWindow();
      // The window stays hidden here: the first test sees it invisible right after creation and
      // visible only once the download is done.
      updater_->ShowWindow(false, true);
    }));
  }

  template <typename Control>
  Control* Find(const std::wstring& name) {
    // Like every control access in these tests, this runs inside loop_.Run on the window's thread.
    return dynamic_cast<Control*>(updater_->FindControl(name));
  }

  // Presses and releases the left button over the centre of a control.
  void Click(const std::wstring& name) {
    Rect place;
    // GetPos is relative to the window, so the window's rectangle is added. For example, a window
    // at left 100 and a control spanning 20..80 give x = 100 + 50 = 150.
    ASSERT_TRUE(loop_.Run([&] { place = updater_->FindControl(name)->GetPos(); }));
    Rect window = GetWindowRect(window_);
    Point centre{window.left + (place.left + place.right) / 2, window.top + (place.top + place.bottom) / 2};
    // The move comes first, so the pointer is over the control before it is pressed.
    SimulateMouse(MouseAction::kMove, centre);
    SimulateMouse(MouseAction::kPress, centre);
    SimulateMouse(MouseAction::kRelease, centre);
  }

  // Locks, launchers and the uninstall entry stay in the test's folders.
  TempFolder outside_;
  // Members are built in declaration order, so outside_ exists before these variables read its
  // path, and all of them are set before loop_ and the lock are built. They are restored only
  // after those members are destroyed.
  ScopedEnvironmentVariable runtime_{"XDG_RUNTIME_DIR", outside_.path().string()};
  ScopedEnvironmentVariable desktop_{"XDG_DESKTOP_DIR", (outside_.path() / "desktop").string()};
  ScopedEnvironmentVariable data_{"XDG_DATA_HOME", (outside_.path() / "data").string()};
  ScopedEnvironmentVariable registry_{"ZEL_REGISTRY_ROOT", (outside_.path() / "registry").string()};
  // What the program's main thread cleans up after its loop, so that the next test's window starts afresh.
  MessageLoopThread loop_{[] {
    ui::Shutdown();
    ui::CloseSkinArchive();
    ui::UnregisterThread();
  }};
  // The installation's lock, as start-up takes it.
  NamedLock instance_lock_{L"ZelUpdater.exe", program_.Path()};
  // Lives on the loop's thread until its window is destroyed.
  UpdaterWindow* updater_ = nullptr;
  // Used from the test thread only in window queries; IsWindow turning false is how each test sees
  // the window finish.
  WindowHandle window_ = nullptr;
};

TEST_F(UpdaterWindowTest, DownloadEndsOnTheConfirmationPageWithItsProgressShown) {
  CreateWindow();
  EXPECT_FALSE(IsWindowVisible(window_));
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window_); }, kLimit)) << log_.Text();

  ASSERT_TRUE(loop_.Run([&] {
    EXPECT_EQ(Find<ui::TabBox>(L"tab_switch")->GetCurSel(), 1);
    EXPECT_EQ(Find<ui::Label>(L"value")->GetText(), L"正在下载文件，已下载：100%");
    EXPECT_EQ(Find<ui::Progress>(L"process")->GetValue(), 100);
  }));
  EXPECT_EQ(program_.Read("Update/layout.txt"), "layout of release 2");

  Click(L"btn_later");
  EXPECT_TRUE(WaitFor([&] { return !IsWindow(window_); }, kLimit));
  EXPECT_EQ(loop_.Join(), 0);
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 1");
}

TEST_F(UpdaterWindowTest, ButtonsAreIgnoredOnceTheUpgradeRuns) {
  CreateWindow();
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window_); }, kLimit)) << log_.Text();

  // A second press of upgrade and a press of later, while the upgrade runs, must change nothing:
  // one replacement and one success line in the log.
  Click(L"btn_upgrade");
  Click(L"btn_upgrade");
  Click(L"btn_later");
  // WaitIdle makes sure the window's thread has handled all three clicks before the test checks
  // that the window still exists.
  loop_.WaitIdle();
  EXPECT_TRUE(IsWindow(window_)) << "the window waits for the replacement";

  ASSERT_TRUE(WaitFor([&] { return !IsWindow(window_); }, kLimit)) << log_.Text();
  EXPECT_EQ(loop_.Join(), 0);
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 2");
  EXPECT_EQ(log_.Count("文件升级成功！！！"), 1) << log_.Text();
  EXPECT_EQ(log_.Count("开始更新文件"), 1) << "one replacement";
}

// ProgressPercent gives a value only for a positive total with 0 <= done <= total. "%.0f" rounds,
// so 1/3 = 33.33 becomes "33" and 2/3 = 66.67 becomes "67".
TEST(ProgressTextTest, ReportsBecomePercentagesAndOddOnesAreLeftOut) {
  struct Case {
    double done;
    double total;
    std::optional<std::wstring> shown;
  } cases[] = {
      {0, 100, L"正在更新文件，已更新：0%"},
      {1, 3, L"正在更新文件，已更新：33%"},
      {2, 3, L"正在更新文件，已更新：67%"},
      {100, 100, L"正在更新文件，已更新：100%"},
      {101, 100, std::nullopt},
      {5, -1, std::nullopt},
      {0, 0, std::nullopt},
      {5, 0, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.done) + "/" + std::to_string(c.total));
    std::optional<double> percent = ProgressPercent(c.done, c.total);
    ASSERT_EQ(percent.has_value(), c.shown.has_value());
    if (percent) {
      EXPECT_EQ(ProgressText(L"正在更新文件，已更新：%.0f%%", *percent), *c.shown);
    }
  }
}

// The cases show that a report is shown when its percentage has moved at least a tenth from the
// last shown one, or when its written text changes. 0.9/1000 = 0.09 % is hidden, 1/1000 = 0.1 % is
// shown, and 1.5 is hidden because the reference stays 0.1. Invalid reports are hidden and do not
// move the reference.
TEST(ProgressTextTest, OnlyReportsThatChangeTheWindowAreShown) {
  ProgressFilter filter(L"正在下载文件，已下载：%.0f%%");
  struct Case {
    double done;
    double total;
    bool shown;
  } cases[] = {
      {0, 1000, true},
      {0, 1000, false},
      {0.9, 1000, false},
      {1, 1000, true},
      {1.5, 1000, false},
      {2, 1000, true},
      {5, -1, false},
      {2.5, 1000, false},
      {445, 1000, true},
      // 44.5 is written "44", 44.51 "45": the text moves within a tenth.
      {445.1, 1000, true},
      {445.2, 1000, false},
      {999.9, 1000, true},
      {1000, 1000, true},
      {1001, 1000, false},
      {1000, 1000, false},
      {0, 2000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.done) + "/" + std::to_string(c.total));
    EXPECT_EQ(filter.Shows(c.done, c.total), c.shown);
  }
}

TEST_F(UpdaterWindowTest, SilentUpdaterRunningClosesTheWindowWithoutRecordingAnything) {
  // While this lock, by this name, is held, pressing upgrade only logs and closes the window:
  // nothing is replaced and upgrade_state.ini is not created.
  NamedLock silent_updater(L"RARodazoDoreda.exe");
  ASSERT_EQ(silent_updater.TryAcquire(), NamedLock::Result::kAcquired);
  CreateWindow();
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window_); }, kLimit)) << log_.Text();

  Click(L"btn_upgrade");
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(window_); }, kLimit)) << log_.Text();
  EXPECT_EQ(loop_.Join(), 0);
  EXPECT_EQ(log_.Count("] 检查更新程序存在，退出升级逻辑\r\n"), 1) << log_.Text();
  EXPECT_EQ(log_.Count("开始更新文件"), 0) << log_.Text();
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "upgrade_state.ini"));
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 1");
}

TEST_F(UpdaterWindowTest, FailedLookAtTheListCountsAFailureAndClosesTheWindow) {
  // An earlier run left a newer list and its files in "Update/"; now the server answers with an error page.
  const std::string earlier = FileListXml("2", {EntryOf("layout.txt", "layout of release 2")});
  program_.Write("Update/filelists.xml", earlier);
  program_.Write("Update/layout.txt", "layout of release 2");
  // The server answers 500 for the list, so the window closes without ever being shown. The
  // failure is logged once with its URL, and a fail count of 1 is recorded under today's date.
  Refuse("filelists.xml", 500);
  CreateWindow();
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(window_); }, kLimit)) << log_.Text();
  EXPECT_EQ(loop_.Join(), 0);
  EXPECT_EQ(log_.Count("] 下载文件失败！，错误原因：下载文件列表失败：" + BaseUrl() + "filelists.xml: HTTP 500\r\n"), 1)
      << log_.Text();
  EXPECT_EQ(log_.Count("HTTP 500"), 1) << "the cause is written once: " << log_.Text();
  EXPECT_EQ(log_.Count("版本已更新"), 0) << log_.Text();
  // The error page is not saved over the list left in Update/ by the earlier run.
  EXPECT_EQ(program_.Read("Update/filelists.xml"), earlier) << "the answer's body is no list";
  EXPECT_EQ(program_.Read("upgrade_state.ini"), "[upgrade]\ndate=" + WideToUtf8(GetTodayText()) + "\nfail_count=1\n");
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 1");
}

TEST_F(UpdaterWindowTest, ListThatCannotBeComparedAtTheButtonCountsAFailure) {
  CreateWindow();
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window_); }, kLimit)) << log_.Text();
  // The list is changed after the download and before the click, with an id that is not a number;
  // comparing the lists at the click fails before any file is touched.
  program_.Write("Update/filelists.xml", FileListXml("2x", {EntryOf("layout.txt", "layout of release 2")}));

  Click(L"btn_upgrade");
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(window_); }, kLimit)) << log_.Text();
  EXPECT_EQ(loop_.Join(), 0);
  EXPECT_EQ(log_.Count("] 更新文件失败！，错误原因：文件列表ID不是数字：" +
                       WideToUtf8(program_.Path("Update/filelists.xml")) + " ID：2x\r\n"),
            1)
      << log_.Text();
  EXPECT_EQ(log_.Count("ID：2x"), 1) << "the cause is written once: " << log_.Text();
  EXPECT_EQ(log_.Count("开始更新文件"), 0) << log_.Text();
  EXPECT_EQ(program_.Read("upgrade_state.ini"), "[upgrade]\ndate=" + WideToUtf8(GetTodayText()) + "\nfail_count=1\n");
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 1");
}

TEST_F(UpdaterWindowTest, NewerListThatChangesNoFileBecomesTheInstallationsList) {
  // Only the version changes, not the content, so there is nothing to download. This list replaces
  // the one SetUp published; it becomes the installed list, and the fail count resets from 2 to 0.
  ListEntry same = EntryOf("layout.txt", "layout of release 1");
  same.version = "2.0.0";
  PublishList("2", {same});
  program_.Write("upgrade_state.ini", "[upgrade]\ndate=" + WideToUtf8(GetTodayText()) + "\nfail_count=2\n");
  CreateWindow();
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(window_); }, kLimit)) << log_.Text();
  EXPECT_EQ(loop_.Join(), 0);
  EXPECT_EQ(program_.Read("filelists.xml"), FileListXml("2", {same}));
  EXPECT_EQ(program_.Read("upgrade_state.ini"), "[upgrade]\ndate=" + WideToUtf8(GetTodayText()) + "\nfail_count=0\n");
  EXPECT_EQ(log_.Count("] 文件升级成功！！！\r\n"), 1) << log_.Text();
  EXPECT_EQ(log_.Count("ERROR"), 0) << log_.Text();
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 1");
  // A new downloader, checking after the window has gone, must find the installed list already up
  // to date.
  StatusOr<bool> newer = MakeDownloader()->checkVersionUpdate();
  ASSERT_TRUE(newer.ok()) << newer.status().cause();
  EXPECT_FALSE(*newer) << "the next look finds nothing newer";
}

TEST_F(UpdaterWindowTest, FailedReplacementCountsAFailureAndKeepsTheOldRelease) {
  CreateWindow();
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window_); }, kLimit)) << log_.Text();
  // Of its listed size: only its digest tells it from the verified file.
  program_.Write("Update/layout.txt", "layout of release X");

  // The digest check at the click rejects the changed file, so the failure is counted and the old
  // release stays in place.
  Click(L"btn_upgrade");
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(window_); }, kLimit)) << log_.Text();
  EXPECT_EQ(loop_.Join(), 0);
  EXPECT_EQ(log_.Count("] 更新文件失败！，错误原因：升级文件不存在或者文件MD5不一致：" +
                       WideToUtf8(program_.Path("Update/layout.txt")) + "\r\n"),
            1)
      << log_.Text();
  EXPECT_EQ(log_.Count("文件升级成功"), 0) << log_.Text();
  EXPECT_EQ(program_.Read("upgrade_state.ini"), "[upgrade]\ndate=" + WideToUtf8(GetTodayText()) + "\nfail_count=1\n");
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 1");
}

// Ends every client that runs from `path` when the test ends, also when it fails.
struct ClientsStopper {
  std::wstring path;
  ~ClientsStopper() {
    // The ids are collected first and then each is ended.
    const std::vector<std::uint32_t> ids = FindProcessIdsByPath(path).value();
    for (std::uint32_t id : ids) TerminateProcess(id);
  }
};

TEST_F(UpdaterWindowTest, ClientThatStartsAgainKeepsItsFilesAndIsNotStartedTwice) {
  const std::string client = (program_.path() / "ZelClient.exe").string();
  CopyExecutable(TestChildProgram(), client);
  // Declared before the watchdog, so it is destroyed after the watchdog object and ends any client
  // still running from this path.
  ClientsStopper stopper{Utf8ToWide(client)};
  // A watchdog that starts the client again as soon as it ends.
  ChildProcess watchdog("/bin/sh", {"-c", "while :; do \"$0\" sleep 60000; done", client});
  auto clients = [&] { return FindProcessIdsByPath(Utf8ToWide(client)).value(); };
  ASSERT_TRUE(WaitFor([&] { return clients().size() == 1; }, kLimit));
  // Kept to show later that the client running at the end is a restart and not this first process.
  const std::uint32_t first = clients().front();

  // Both names are the client. Because the watchdog restarts it, stopping it ends with the client
  // still running, so the upgrade is dropped with a fail count of 1, and the updater logs that it
  // will not start a second copy.
  CreateWindow(L"ZelClient.exe", L"ZelClient.exe");
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window_); }, kLimit)) << log_.Text();
  Click(L"btn_upgrade");
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(window_); }, kLimit)) << log_.Text();
  EXPECT_EQ(loop_.Join(), 0);

  EXPECT_EQ(log_.Count("] 强杀进程：ZelClient.exe 失败！，错误原因：客户端仍在运行：ZelClient.exe 进程ID："), 1)
      << log_.Text();
  EXPECT_EQ(log_.Count("开始更新文件"), 0) << log_.Text();
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 1");
  EXPECT_EQ(program_.Read("upgrade_state.ini"), "[upgrade]\ndate=" + WideToUtf8(GetTodayText()) + "\nfail_count=1\n");
  EXPECT_EQ(log_.Count("] 客户端仍在运行，不再启动：ZelClient.exe 进程ID："), 1) << log_.Text();
  // Gives a second client started by mistake time to appear before the processes are counted.
  std::this_thread::sleep_for(500ms);
  auto running = clients();
  ASSERT_EQ(running.size(), 1u) << "one client: the one its watchdog started again";
  EXPECT_NE(running.front(), first);
}

TEST_F(UpdaterWindowTest, InstallationLeftMixedByAFailedRollbackDoesNotStartTheClient) {
  // The script leaves a "started" file if it is ever run, so the test can tell whether the client
  // was started.
  program_.Write("start.sh", "#!/bin/sh\necho > started\n");
  std::filesystem::permissions(program_.path() / "start.sh", std::filesystem::perms(0755));
  CreateWindow(L"", L"start.sh");
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window_); }, kLimit)) << log_.Text();
  // Once the new file is in place, neither the program folder (where the file list goes) nor the backup folder
  // can be reached or made: the file list cannot be replaced, and the new file cannot go back.
  const std::wstring moved_in = program_.Path("Update/layout.txt");
  const std::wstring program = Utf8ToWide(program_.path().string());
  const std::wstring backups = program_.Path("Backup");
  // Set by the callback on the worker thread and read in later calls, hence atomic.
  std::atomic<bool> broken{false};
  {
    FaultFileSystem files([&](FaultFileSystem::Operation operation, const std::wstring& path, const std::wstring&) {
      // After the new file is moved in, folder checks and creations for the program folder and
      // Backup fail with EACCES. The list cannot be replaced, the rollback cannot make Backup, and
      // the journal stays for the next start.
      if (operation == FaultFileSystem::Operation::kMove && path == moved_in) broken = true;
      bool folder_check =
          operation == FaultFileSystem::Operation::kIsFolder || operation == FaultFileSystem::Operation::kCreateFolders;
      return broken && folder_check && (path == backups || path == program) ? EACCES : 0;
    });
    Click(L"btn_upgrade");
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(window_); }, kLimit)) << log_.Text();
  }
  EXPECT_EQ(loop_.Join(), 0);
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 2") << "the file that could not go back";
  EXPECT_TRUE(std::filesystem::exists(program_.path() / "upgrade.txn")) << "kept for the next start";
  EXPECT_EQ(log_.Count("] 回退文件失败：" + WideToUtf8(program_.Path("layout.txt")) + "，错误原因：mkdir " +
                       WideToUtf8(backups) + ": Permission denied\r\n"),
            1)
      << log_.Text();
  // The unfinished rollback is logged and the client is not started.
  EXPECT_EQ(log_.Count("] 回退未完成，安装目录不是完整的版本，不启动客户端：start.sh\r\n"), 1) << log_.Text();
  // Gives a wrongly started script time to write its file before the test checks for it.
  std::this_thread::sleep_for(500ms);
  EXPECT_FALSE(std::filesystem::exists(program_.path() / "started")) << "the client was started on a mixed tree";
}

TEST_F(UpdaterWindowTest, ClientThatCannotBeStartedAgainIsRecordedWithItsCause) {
  // The file is not executable, so the upgrade finishes but starting it fails, and the cause is
  // logged once with the path in the spawn error.
  program_.Write("start.txt", "not a program");
  CreateWindow(L"", L"start.txt");
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window_); }, kLimit)) << log_.Text();
  Click(L"btn_upgrade");
  ASSERT_TRUE(WaitFor([&] { return !IsWindow(window_); }, kLimit)) << log_.Text();
  EXPECT_EQ(loop_.Join(), 0);
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 2");
  EXPECT_EQ(log_.Count("] 启动客户端失败：start.txt，错误原因：spawn " + WideToUtf8(program_.Path("start.txt")) +
                       ": Permission denied\r\n"),
            1)
      << log_.Text();
}

// Stopping the client takes half a second or more and ends with a look for the product's libraries in the program
// folder; that look waits for the test, which finds the click already answered by the progress page.
TEST_F(UpdaterWindowTest, ProgressPageAnswersTheClickWhileTheClientIsStopped) {
  CreateWindow();
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window_); }, kLimit)) << log_.Text();
  // The callback compares paths exactly, and the listing of the program folder is made with a
  // trailing separator.
  const std::wstring program = Utf8ToWide(program_.path().string()) + L"/";
  std::atomic<bool> held{false};
  std::atomic<bool> released{false};
  {
    FaultFileSystem files([&](FaultFileSystem::Operation operation, const std::wstring& path, const std::wstring&) {
      if (operation == FaultFileSystem::Operation::kList && path == program) {
        held = true;
        // The wait is capped at 1000 × 10 ms = 10 s, so an unreleased hold cannot stall the test
        // forever.
        for (int i = 0; i < 1000 && !released; ++i) std::this_thread::sleep_for(10ms);
      }
      return 0;
    });
    Click(L"btn_upgrade");
    const bool reached = WaitFor([&] { return held.load(); }, kLimit);
    // WaitIdle lets the window's thread handle everything queued by the click, so the page checked
    // below is the one the click produced.
    loop_.WaitIdle();
    EXPECT_TRUE(reached) << log_.Text();
    EXPECT_EQ(log_.Count("开始更新文件"), 0) << "held before the replacement";
    EXPECT_TRUE(loop_.Run([&] {
      EXPECT_EQ(Find<ui::TabBox>(L"tab_switch")->GetCurSel(), 0);
      EXPECT_EQ(Find<ui::Label>(L"value")->GetText(), L"正在更新文件，已更新：0%");
      EXPECT_EQ(Find<ui::Progress>(L"process")->GetValue(), 0);
    }));
    // Lets the held listing go on, after which the replacement runs and the window closes.
    released = true;
    ASSERT_TRUE(WaitFor([&] { return !IsWindow(window_); }, kLimit)) << log_.Text();
  }
  EXPECT_EQ(loop_.Join(), 0);
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 2");
}

// Holds every file move until the test lets it go (at most 10 s), so the test can look at the window while
// the replacement has not touched a file yet.
class HeldMoves final : public FileSystem {
 public:
  // Every call is passed to RealFileSystem; only copies and moves wait in Hold first.
  bool Exists(const std::wstring& path) override { return RealFileSystem().Exists(path); }
  bool IsFolder(const std::wstring& path) override { return RealFileSystem().IsFolder(path); }
  bool CreateFolders(const std::wstring& path) override { return RealFileSystem().CreateFolders(path); }
  bool CopyFile(const std::wstring& from, const std::wstring& to) override {
    Hold();
    return RealFileSystem().CopyFile(from, to);
  }
  bool MoveFile(const std::wstring& from, const std::wstring& to) override {
    Hold();
    return RealFileSystem().MoveFile(from, to);
  }
  bool DeleteFile(const std::wstring& path) override { return RealFileSystem().DeleteFile(path); }
  bool DeleteFolder(const std::wstring& path) override { return RealFileSystem().DeleteFolder(path); }
  bool ListFolder(const std::wstring& path, std::vector<std::wstring>& names) override {
    return RealFileSystem().ListFolder(path, names);
  }
  bool ReplaceFileContent(const std::wstring& path, std::string_view bytes) override {
    return RealFileSystem().ReplaceFileContent(path, bytes);
  }

  // Written on the worker thread and read on the test thread, or the other way round, hence
  // atomic.
  std::atomic<bool> held{false};
  std::atomic<bool> released{false};

 private:
  void Hold() {
    held = true;
    for (int i = 0; i < 1000 && !released; ++i) std::this_thread::sleep_for(10ms);
  }
};

TEST_F(UpdaterWindowTest, ProgressPageShowsTheUpgradeFromTheMomentItAppears) {
  CreateWindow();
  ASSERT_TRUE(WaitFor([&] { return IsWindowVisible(window_); }, kLimit)) << log_.Text();
  HeldMoves files;
  // Copies and moves now wait for the test, so the page can be checked before any file is touched.
  SetFileSystemForTesting(&files);

  Click(L"btn_upgrade");
  bool held = WaitFor([&] { return files.held.load(); }, kLimit);
  loop_.WaitIdle();
  EXPECT_TRUE(held) << log_.Text();
  EXPECT_TRUE(loop_.Run([&] {
    EXPECT_EQ(Find<ui::TabBox>(L"tab_switch")->GetCurSel(), 0);
    EXPECT_EQ(Find<ui::Label>(L"value")->GetText(), L"正在更新文件，已更新：0%");
    EXPECT_EQ(Find<ui::Progress>(L"process")->GetValue(), 0);
  }));
  files.released = true;
  bool closed = WaitFor([&] { return !IsWindow(window_); }, kLimit);
  // Reset before the assertion: a failed ASSERT returns from the test, and the installed pointer
  // would then outlive the local files.
  SetFileSystemForTesting(nullptr);
  ASSERT_TRUE(closed) << log_.Text();
  EXPECT_EQ(program_.Read("layout.txt"), "layout of release 2");
}

}  // namespace
}  // namespace zel
