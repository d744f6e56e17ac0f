/*
 * Tests RunUpdater's start-up with stubbed steps: argument parsing, the daily failure limit kept
 * in upgrade_state.ini, rollback of an upgrade.txn journal, the version check, and the
 * single-instance lock ZelUpdater.exe.lock in the program folder. A global environment opens the
 * log once in a folder of its own. Each case notes the log's size first and searches only what was
 * appended, matching severity, function and text with CountRecords. The fixture fixes the local
 * date and points the program folder and XDG_RUNTIME_DIR at temporary folders. RecordingSteps
 * notes each step run, the arguments, and whether the lock was held.
 */
#include "updater/startup/updater_startup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>

#include "platform/app/program_folder.h"
#include "platform/clock/local_clock.h"
#include "platform/text/wide_text.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/support/temp_folder.h"
#include "updater/log/updater_log.h"

namespace zel {
namespace {

// The log is opened once per process, so every start-up of this test program writes into one log
// folder; each case reads what was added while it ran.
class LogEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    // Opened here, before any test, so every later RunUpdater in this program writes into this one
    // log.
    folder_.emplace();
    OpenUpdaterLog(folder_->Path("Logs"));
  }
  static size_t Size() { return Text().size(); }
  // Without the byte-order mark, which reaches the file with the first record.
  static std::string Text() {
    std::string text = folder_->Read("Logs/ZelUpdater.log");
    // The three-byte mark is stripped so that sizes taken before and after the first record line
    // up as offsets into the same text.
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
  }

 private:
  static inline std::optional<TempFolder> folder_;
};

// Registering at static initialisation makes gtest run SetUp before the first test.
testing::Environment* const g_log_environment = testing::AddGlobalTestEnvironment(new LogEnvironment);

struct Record {
  std::string severity;  // "INFO" or "ERROR"
  std::string function;
  std::string text;
};

// Lines "date time.ms SEVERITY [thread] [function@line] text" of `log` that match `record`.
int CountRecords(const std::string& log, const Record& record) {
  // A 10-character date, a space, a 12-character time with milliseconds and another space come
  // before the severity.
  constexpr size_t kTimeLength = 24;
  int found = 0;
  size_t start = 0;
  // Walks the log one CRLF-terminated line at a time; a last line without CRLF is not examined.
  for (size_t end; (end = log.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string_view line(log.data() + start, end - start);
    if (line.size() < kTimeLength || !line.substr(kTimeLength).starts_with(record.severity + " ")) continue;
    // The text compared is what follows the "] " that closes the function tag, and it must equal
    // record.text exactly.
    size_t function = line.find("] [" + record.function + "@");
    size_t text = line.find("] ", function + 3);
    if (function != std::string_view::npos && text != std::string_view::npos && line.substr(text + 2) == record.text) {
      ++found;
    }
  }
  return found;
}

struct StartupCase {
  // The defaults describe a plain verify start: no state file, no journal, a newer list, no check
  // failure and exit code 0.
  std::string name{};
  std::vector<std::string> arguments{};  // after the program path
  std::optional<std::string> stateBefore{};
  bool journal = false;
  bool rollbackFinishes = true;
  bool newerList = true;
  std::string checkFailure{};  // the version check's cause, when it fails
  bool logsIsAFile = false;
  int exitCode = 0;
  std::string steps{};  // the steps run, in order
  UpgradeStage stage = UpgradeStage::Verify;
  std::wstring processName{};
  std::wstring mainProcessName{};
  std::optional<std::string> stateAfter{};
  std::vector<Record> records{};
};

void PrintTo(const StartupCase& c, std::ostream* out) { *out << c.name; }

// A fresh start writes the state with LF line ends and a zero count. The CRLF fixtures are
// compared byte for byte, which proves they were left unchanged.
const std::string kNewDay = "[upgrade]\ndate=2024-03-15\nfail_count=0\n";
const std::string kYesterdaySeven = "[upgrade]\r\ndate=2024-03-14\r\nfail_count=7\r\n";
const std::string kTodayTwo = "[upgrade]\r\ndate=2024-03-15\r\nfail_count=2\r\n";
const std::string kTodayThree = "[upgrade]\r\ndate=2024-03-15\r\nfail_count=3\r\n";
// Expected once whenever the start ends with -1 after a finished rollback (see the check below the
// table).
const Record kLimitRecord{"ERROR", "RunUpdater", "升级失败超过限制次数，跳过升级逻辑"};

Record ParseRecord(std::string text) { return Record{"INFO", "UpgradeArgs::Parse", std::move(text)}; }
Record UnknownArgument(std::string argument) {
  return Record{"ERROR", "UpgradeArgs::Parse", "未知的命令行参数，已忽略：" + std::move(argument)};
}
Record UnknownStage(std::string stage) {
  return Record{"ERROR", "UpgradeArgs::Parse", "未知的升级阶段（应为 verify 或 replace），已忽略：" + std::move(stage)};
}

// The error records of the command line's reading in `log`.
int CountParseErrors(const std::string& log) {
  int found = 0;
  // Counts ERROR lines whose function tag is UpgradeArgs::Parse; `at` moves past each match so
  // none is counted twice.
  for (size_t at = 0; (at = log.find(" ERROR [", at)) != std::string::npos; ++at) {
    size_t end = log.find("\r\n", at);
    if (log.substr(at, end - at).find("] [UpgradeArgs::Parse@") != std::string::npos) ++found;
  }
  return found;
}

class StartupTest : public testing::Test {
 protected:
  void SetUp() override {
    OverrideProgramFolder(program_.Path());
    // A fixed today makes "today" and "yesterday" in the state fixtures independent of when the
    // test runs.
    SetLocalTodayForTesting([] { return LocalDate{2024, 3, 15}; });
  }
  void TearDown() override {
    SetLocalTodayForTesting(nullptr);
    OverrideProgramFolder(L"");
  }

  // Steps that note their runs in `steps_`.
  StartupSteps RecordingSteps(StatusOr<bool> newerList, bool rollbackFinishes = true) {
    return StartupSteps{
        .rollBackJournal =
            [this, rollbackFinishes] {
              // The rollback stub checks that the journal exists, so it fails any case where
              // rollback runs without one.
              EXPECT_TRUE(std::filesystem::exists(program_.path() / "upgrade.txn"));
              steps_ += " rollback";
              // A failing rollback returns an IoError whose text reappears in the expected refusal
              // record.
              return rollbackFinishes ? Status() : Status::IoError("未能回退 1 个文件");
            },
        .checkVersionUpdate =
            [this, newerList] {
              steps_ += " check";
              return newerList;
            },
        .runMainThread =
            [this](const UpgradeArgs& args, NamedLock& instanceLock) {
              // Records whether the instance lock is held while the main step runs; cases ending
              // in "main" expect true.
              lockHeld_ = instanceLock.held();
              steps_ += " main";
              seen_ = args;
            },
    };
  }

  TempFolder program_;
  TempFolder runtime_;
  // runtime_ is declared first, so it exists before the variable is set to its path.
  ScopedEnvironmentVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.path().string()};
  std::string steps_;
  std::optional<UpgradeArgs> seen_;
  bool lockHeld_ = false;
};

class StartupTableTest : public StartupTest, public testing::WithParamInterface<StartupCase> {};

TEST_P(StartupTableTest, RunsTheStepsOfItsStage) {
  const StartupCase& c = GetParam();
  if (c.stateBefore) program_.Write("upgrade_state.ini", *c.stateBefore);
  if (c.journal) program_.Write("upgrade.txn", "target|backup|update|1\r\n");
  if (c.logsIsAFile) program_.Write("Logs", "not a folder");
  std::vector<std::string> arguments{"/opt/zel/ZelUpdater"};
  arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
  // Only records written after this point belong to this case.
  size_t logStart = LogEnvironment::Size();

  // A check failure replaces the boolean result with an error carrying that cause.
  StatusOr<bool> newer = c.checkFailure.empty() ? StatusOr<bool>(c.newerList) : Status::IoError(c.checkFailure);
  EXPECT_EQ(RunUpdater(arguments, RecordingSteps(newer, c.rollbackFinishes)), c.exitCode);

  // Each step adds a leading space, which is dropped before comparing.
  EXPECT_EQ(steps_.empty() ? steps_ : steps_.substr(1), c.steps);
  if (c.steps.ends_with("main")) {
    ASSERT_TRUE(seen_);
    EXPECT_TRUE(lockHeld_);
    EXPECT_EQ(seen_->stage, c.stage);
    EXPECT_EQ(seen_->processName, c.processName);
    EXPECT_EQ(seen_->mainProcessName, c.mainProcessName);
  }
  auto state = std::filesystem::exists(program_.path() / "upgrade_state.ini")
                   ? std::optional(program_.Read("upgrade_state.ini"))
                   : std::nullopt;
  EXPECT_EQ(state, c.stateAfter);
  // The stubbed rollback removes nothing, so the journal exists afterwards exactly when the case
  // wrote one; RunUpdater must neither remove nor create it.
  EXPECT_EQ(c.journal, std::filesystem::exists(program_.path() / "upgrade.txn"));
  // The Logs folder exists after the run unless a file named Logs blocks it.
  EXPECT_NE(c.logsIsAFile, std::filesystem::is_directory(program_.path() / "Logs"));

  std::string log = LogEnvironment::Text().substr(logStart);
  for (const Record& record : c.records) {
    EXPECT_EQ(CountRecords(log, record), 1) << record.text << "\n" << log;
  }
  // An unfinished rollback ends with -1 under its own cause and must not add the limit record.
  EXPECT_EQ(CountRecords(log, kLimitRecord), c.exitCode == -1 && c.rollbackFinishes ? 1 : 0) << log;
  const auto parse_errors = std::count_if(c.records.begin(), c.records.end(), [](const Record& record) {
    return record.severity == "ERROR" && record.function == "UpgradeArgs::Parse";
  });
  // Parse errors in the log must match, in count, the ones the case lists.
  EXPECT_EQ(CountParseErrors(log), parse_errors) << "no argument said to be unknown but those named\n" << log;
}

// Three failures today stop the verify stage with -1 and leave the state unchanged, while
// yesterday's count starts a fresh day. The replace stage skips both the limit and the check. A
// key takes the next token even when that is another key; a key with no value is ignored, and
// unknown tokens are logged once each.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupTableTest,
    testing::Values(
        StartupCase{.name = "NoArguments",
                    .steps = "check main",
                    .stateAfter = kNewDay,
                    .records = {ParseRecord("stage=verify, processName=, mainProcessName=")}},
        StartupCase{.name = "ReplaceStageGoesStraightToTheWindow",
                    .arguments = {"--upgrade-stage", "replace", "--process-name", "Client.exe", "--main-process-name",
                                  "客户端.exe"},
                    .stateBefore = kTodayThree,
                    .journal = true,
                    .steps = "main",
                    .stage = UpgradeStage::Replace,
                    .processName = L"Client.exe",
                    .mainProcessName = L"客户端.exe",
                    .stateAfter = kTodayThree,
                    .records = {ParseRecord("stage=replace, processName=Client.exe, mainProcessName=客户端.exe")}},
        StartupCase{.name = "StageKeyAsLastArgumentIsIgnored",
                    .arguments = {"--process-name", "Client.exe", "--upgrade-stage"},
                    .steps = "check main",
                    .processName = L"Client.exe",
                    .stateAfter = kNewDay,
                    .records = {ParseRecord("stage=verify, processName=Client.exe, mainProcessName=")}},
        StartupCase{.name = "UnknownStageValueKeepsVerify",
                    .arguments = {"--upgrade-stage", "Replace"},
                    .steps = "check main",
                    .stateAfter = kNewDay,
                    .records = {UnknownStage("Replace"), ParseRecord("stage=verify, processName=, mainProcessName=")}},
        StartupCase{.name = "UnknownStageValueKeepsAnEarlierStage",
                    .arguments = {"--upgrade-stage", "replace", "--upgrade-stage", "later"},
                    .steps = "main",
                    .stage = UpgradeStage::Replace,
                    .records = {UnknownStage("later"), ParseRecord("stage=replace, processName=, mainProcessName=")}},
        StartupCase{
            .name = "UnknownArgumentsAreNamedOnceAndTheStartGoesOn",
            .arguments = {"--bogus", "--proccess-name", "Client.exe", "--upgrade-stage", "bogus", "--bogus",
                          "--upgrade-stage", "bogus", "--main-process-name", "-x"},
            .steps = "check main",
            .mainProcessName = L"-x",
            .stateAfter = kNewDay,
            .records = {UnknownArgument("--bogus"), UnknownArgument("--proccess-name"), UnknownArgument("Client.exe"),
                        UnknownStage("bogus"), ParseRecord("stage=verify, processName=, mainProcessName=-x")}},
        StartupCase{
            .name = "KeyTakesTheNextKeyAsItsValue",
            .arguments = {"--process-name", "--main-process-name", "Main.exe"},
            .steps = "check main",
            .processName = L"--main-process-name",
            .mainProcessName = L"Main.exe",
            .stateAfter = kNewDay,
            .records = {ParseRecord("stage=verify, processName=--main-process-name, mainProcessName=Main.exe")}},
        StartupCase{.name = "YesterdaysFailuresStartANewDay",
                    .stateBefore = kYesterdaySeven,
                    .steps = "check main",
                    .stateAfter = kNewDay},
        StartupCase{
            .name = "TwoFailuresTodayGoOn", .stateBefore = kTodayTwo, .steps = "check main", .stateAfter = kTodayTwo},
        StartupCase{.name = "ThreeFailuresTodayStop",
                    .stateBefore = kTodayThree,
                    .exitCode = -1,
                    .stateAfter = kTodayThree,
                    .records = {ParseRecord("stage=verify, processName=, mainProcessName="), kLimitRecord}},
        StartupCase{.name = "JournalIsRolledBackBeforeTheVersionCheck",
                    .journal = true,
                    .steps = "rollback check main",
                    .stateAfter = kNewDay},
        StartupCase{.name = "JournalIsRolledBackAlsoWhenTheDayIsOverTheLimit",
                    .stateBefore = kTodayThree,
                    .journal = true,
                    .exitCode = -1,
                    .steps = "rollback",
                    .stateAfter = kTodayThree,
                    .records = {kLimitRecord}},
        StartupCase{
            .name = "UnfinishedRollbackStopsTheStartAndKeepsTheJournal",
            .journal = true,
            .rollbackFinishes = false,
            .exitCode = -1,
            .steps = "rollback",
            .records =
                {{"ERROR", "RunUpdater",
                  "未完成的升级未能全部回退，升级记录 upgrade.txn 保留，跳过升级逻辑，错误原因：未能回退 1 个文件"}}},
        StartupCase{
            .name = "NoNewerListEndsWithoutAWindow", .newerList = false, .steps = "check", .stateAfter = kNewDay},
        StartupCase{.name = "FailedVersionCheckEndsWithoutAWindowAndRecordsItsCause",
                    .checkFailure = "下载文件列表失败：https://127.0.0.1/update/filelists.xml: HTTP 404",
                    .steps = "check",
                    .stateAfter = kNewDay,
                    .records = {{"ERROR", "RunUpdater",
                                 "检查更新失败，跳过升级逻辑，错误原因：下载文件列表失败：https://127.0.0.1/update/"
                                 "filelists.xml: HTTP 404"}}},
        StartupCase{.name = "LogsFolderThatCannotBeMadeDoesNotStopTheStart",
                    .logsIsAFile = true,
                    .steps = "check main",
                    .stateAfter = kNewDay}),
    [](const testing::TestParamInfo<StartupCase>& info) { return info.param.name; });

// Every entry below `folder`, by relative path.
std::vector<std::string> Listing(const std::filesystem::path& folder) {
  // Paths are relative to `folder` and sorted, so two listings compare equal regardless of
  // iteration order.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    names.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(StartupTest, StateThatCannotBeReadEndsTheVerifyStageWithItsOwnCause) {
  // Nobody writes to the FIFO: a program that opens it for reading waits for good.
  const std::string state = WideToUtf8(program_.Path("upgrade_state.ini"));
  // A FIFO stands where the state file belongs; reading it must be refused as not a regular file
  // rather than block.
  ASSERT_EQ(::mkfifo(state.c_str(), 0600), 0);
  size_t logStart = LogEnvironment::Size();

  EXPECT_EQ(RunUpdater({"/opt/zel/ZelUpdater"}, RecordingSteps(true)), -1);

  // The refusal comes before any step, with -1, and counts no failure: the FIFO is left in place.
  EXPECT_EQ(steps_, "");
  const std::string log = LogEnvironment::Text().substr(logStart);
  const Record refusal{"ERROR", "RunUpdater",
                       "升级状态不可用，跳过升级逻辑，错误原因：read " + state + ": not a regular file"};
  EXPECT_EQ(CountRecords(log, refusal), 1) << log;
  EXPECT_EQ(CountRecords(log, kLimitRecord), 0) << "no failure was counted: " << log;
  EXPECT_TRUE(std::filesystem::is_fifo(state));
}

TEST_F(StartupTest, SecondInstanceExitsWhileTheFirstHoldsTheLock) {
  bool secondRan = false;
  StartupSteps secondSteps{
      .rollBackJournal =
          [&] {
            secondRan = true;
            return Status();
          },
      .checkVersionUpdate = [&] { return secondRan = true; },
      .runMainThread = [&](const UpgradeArgs&, NamedLock&) { secondRan = true; },
  };
  StartupSteps firstSteps = RecordingSteps(true);
  // The second start is made from inside the first one's main step, while the first still holds
  // the lock.
  firstSteps.runMainThread = [&](const UpgradeArgs&, NamedLock& instanceLock) {
    const std::vector<std::string> before = Listing(program_.path());
    size_t logStart = LogEnvironment::Size();
    testing::internal::CaptureStderr();
    // The refused second start runs no step and changes no file in the program folder.
    EXPECT_EQ(RunUpdater({"ZelUpdater", "--upgrade-stage", "replace"}, secondSteps), -1);
    std::string standardError = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(Listing(program_.path()), before);
    const std::string refusal =
        "另一个升级程序正在运行（锁文件：" + (program_.path() / "ZelUpdater.exe.lock").string() + "），退出";
    std::string log = LogEnvironment::Text().substr(logStart);
    EXPECT_EQ(CountRecords(log, {"ERROR", "RunUpdater", refusal}), 1) << log;
    // The refusal is the only line the second start adds to the log, and it is also printed to
    // standard error.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << "nothing but the refusal: " << log;
    EXPECT_NE(standardError.find("] " + refusal + "\n"), std::string::npos) << standardError;

    // The window's clean-up lets the next instance in.
    instanceLock.Release();
    NamedLock next(L"ZelUpdater.exe", ProgramFolder());
    EXPECT_EQ(next.TryAcquire(), NamedLock::Result::kAcquired);
  };
  EXPECT_EQ(RunUpdater({"ZelUpdater"}, firstSteps), 0);
  // One installation, one lock: the runtime folder is not where it lives.
  EXPECT_TRUE(std::filesystem::is_empty(runtime_.path()));
}

TEST_F(StartupTest, HelpPrintsTheUsageAndTouchesNothing) {
  // --help anywhere in the arguments prints the usage and returns 0.
  for (const auto& arguments : {std::vector<std::string>{"ZelUpdater", "--help"},
                                std::vector<std::string>{"ZelUpdater", "--upgrade-stage", "replace", "--help"}}) {
    SCOPED_TRACE(arguments.size());
    size_t logStart = LogEnvironment::Size();
    testing::internal::CaptureStdout();
    EXPECT_EQ(RunUpdater(arguments, RecordingSteps(true)), 0);
    std::string usage = testing::internal::GetCapturedStdout();
    EXPECT_EQ(usage, kUpdaterUsage);
    for (const char* option : {"--upgrade-stage verify", "--upgrade-stage replace", "--process-name CLIENT",
                               "--main-process-name CLIENT", "--help"}) {
      EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    EXPECT_EQ(steps_, "");
    // Nothing is created in either folder, not even the lock file, and nothing is logged.
    EXPECT_TRUE(std::filesystem::is_empty(program_.path()));
    EXPECT_TRUE(std::filesystem::is_empty(runtime_.path())) << "not even the lock file";
    EXPECT_EQ(LogEnvironment::Size(), logStart);
  }
}

TEST_F(StartupTest, LockIsFreeAfterTheStartUpEnds) {
  EXPECT_EQ(RunUpdater({"ZelUpdater"}, RecordingSteps(false)), 0);
  // After a start that ended, the lock can be taken again.
  NamedLock next(L"ZelUpdater.exe", ProgramFolder());
  EXPECT_EQ(next.TryAcquire(), NamedLock::Result::kAcquired);
}

TEST_F(StartupTest, LockThatCannotBeTakenEndsTheStartWithItsCause) {
  const std::filesystem::path lock = program_.path() / "ZelUpdater.exe.lock";
  struct Case {
    std::string name;
    std::function<bool()> arrange;  // false: cannot be arranged here
    std::string cause;
  } cases[] = {
      {"MadeByAnotherUser",
       [&] {
         program_.Write("ZelUpdater.exe.lock", "");
         // The chown to another user id works only as root; otherwise the case reports it cannot
         // be arranged and is skipped.
         return ::geteuid() == 0 && ::chown(lock.c_str(), 65534, 65534) == 0;
       },
       "Permission denied"},
      {"LinkInItsPlace",
       [&] {
         // The link's target does not exist. The expected cause shows the link is not followed,
         // and the check below confirms nothing appeared at its target.
         std::filesystem::create_symlink(program_.path() / "elsewhere", lock);
         return true;
       },
       "Too many levels of symbolic links"},
      {"FolderInItsPlace", [&] { return std::filesystem::create_directory(lock); }, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no lock file and an empty step record.
    std::filesystem::remove_all(lock);
    steps_.clear();
    if (!c.arrange()) {
      // A case that cannot be arranged is announced on standard output and skipped, not failed.
      std::cout << "skipped " << c.name << ": needs root and the user id 65534" << std::endl;
      continue;
    }
    size_t logStart = LogEnvironment::Size();
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunUpdater({"ZelUpdater"}, RecordingSteps(true)), -1);
    std::string standardError = testing::internal::GetCapturedStderr();
    EXPECT_EQ(steps_, "") << "never a run without the lock";
    // The refusal names the lock file and ends with the cause of the failed open.
    const std::string refusal = "另一个升级程序正在运行（锁文件：" + lock.string() + "），退出，错误原因：lock " +
                                lock.string() + ": " + c.cause;
    EXPECT_NE(standardError.find("] " + refusal + "\n"), std::string::npos) << standardError;
    EXPECT_EQ(CountRecords(LogEnvironment::Text().substr(logStart), {"ERROR", "RunUpdater", refusal}), 1);
    EXPECT_FALSE(std::filesystem::exists(program_.path() / "elsewhere")) << "nothing made through the link";
  }
}

}  // namespace
}  // namespace zel
