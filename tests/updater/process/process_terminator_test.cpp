/*
 * Tests how the updater stops its client processes, finds processes by path or name, checks
 * product libraries and launches the client. Every process involved is a real child started from a
 * copy of a test program under a temporary folder. SetUp makes that folder's "app" subfolder the
 * program folder, and TearDown clears the override, so only processes started under "app" count as
 * clients. Start copies the program at most once per path and runs it sleeping; KilledBySignal
 * then tells whether the child ended by SIGKILL. Cases that need another user or a private /proc
 * run the stop in a separate credentials helper and read back the report it writes.
 */
#include "updater/process/process_terminator.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/app/program_folder.h"
#include "platform/process/process_list.h"
#include "platform/text/wide_text.h"
#include "tests/platform/process/child_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/other_user.h"
#include "tests/support/temp_folder.h"
#include "updater/process/launch_program.h"

namespace zel {
namespace {

using std::chrono::milliseconds;

// Waits up to five seconds for the child. It returns true only for a SIGKILL death; a normal exit,
// another signal or a timeout gives false.
bool KilledBySignal(ChildProcess& child) {
  auto status = child.Wait(milliseconds(5000));
  return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL;
}

// The lists hold unsigned 32-bit ids, so the pid is cast to that type before the search.
bool Contains(const std::vector<std::uint32_t>& ids, pid_t pid) {
  return std::find(ids.begin(), ids.end(), static_cast<std::uint32_t>(pid)) != ids.end();
}

class ProcessTerminatorTest : public ::testing::Test {
 protected:
  // The folder the temporary folder is created under can be chosen; OtherUserTest passes one that
  // another user can reach.
  explicit ProcessTerminatorTest(const std::filesystem::path& under = std::filesystem::temp_directory_path())
      : program_(under) {}

  // The empty path in TearDown removes the override, so the next test does not inherit this
  // temporary folder.
  void SetUp() override { OverrideProgramFolder(program_.Path("app")); }
  void TearDown() override { OverrideProgramFolder(L""); }

  // A stand-in program copied to `relative` under the temporary folder and started there.
  std::unique_ptr<ChildProcess> Start(const std::string& relative, const std::string& sleep_ms = "60000") {
    std::string program = (program_.path() / relative).string();
    // The copy is made only when missing, so two children at one path, as in the first test, share
    // one executable.
    if (!std::filesystem::exists(program)) CopyExecutable(TestChildProgram(), program);
    // The program gets "sleep" and a count in milliseconds; the default of 60000 keeps it alive
    // well past any test unless something kills it.
    return std::make_unique<ChildProcess>(program, std::vector<std::string>{"sleep", sleep_ms});
  }

  std::string Log() const { return log_.Text(); }

  // Runs the credentials helper's stop of `client` in a mount namespace whose /proc is as `proc_and_logs` says
  // (and with a log folder when a second argument names one): the outcome and cause lines of its report.
  std::pair<std::string, std::string> StopWithoutProcessList(const std::string& helper, const std::string& client,
                                                             const std::vector<std::string>& proc_and_logs) {
    // The helper's "stop-blind" mode takes the program folder, the client name and the report
    // path, then the /proc mode and an optional log folder appended below.
    std::vector<std::string> arguments{"stop-blind", (program_.path() / "app").string(), client,
                                       (program_.path() / "report.txt").string()};
    arguments.insert(arguments.end(), proc_and_logs.begin(), proc_and_logs.end());
    ChildProcess stop(helper, arguments);
    // A helper that exits non-zero or runs past 60 s fails the test, but the report is still read,
    // so its outcome can show what went wrong.
    auto status = stop.Wait(milliseconds(60000));
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the stop did not run";
    // The first line of the report is the outcome and the second the cause; a missing line leaves
    // its string empty.
    std::istringstream lines(program_.Read("report.txt"));
    std::string outcome;
    std::string cause;
    std::getline(lines, outcome);
    std::getline(lines, cause);
    return {outcome, cause};
  }

  // program_ is the temporary folder every path here is built from; log_ captures the updater's
  // log text for Log().
  TempFolder program_;
  LogCapture log_;
};

TEST_F(ProcessTerminatorTest, StopsTheClientsOfTheProgramFolderOnly) {
  auto first_client = Start("app/ZelClient.exe");
  auto second_client = Start("app/ZelClient.exe");
  auto web = Start("app/ZelWeb.exe");
  auto web_new = Start("app/ZelWebNew.exe");
  auto elsewhere = Start("other/ZelWeb.exe");
  // A product library sits beside the clients, but no process has it loaded, so it does not hold
  // up the stop.
  program_.Write("app/libZelDataCom.so", "not loaded by anyone");

  // Stopping by the main name also stops ZelWeb.exe and ZelWebNew.exe in the program folder. The
  // ZelWeb.exe under "other" keeps running because its path lies outside the program folder.
  EXPECT_TRUE(ProcessTerminator::KillMainProcess(L"ZelClient.exe").ok());

  EXPECT_TRUE(KilledBySignal(*first_client));
  EXPECT_TRUE(KilledBySignal(*second_client));
  EXPECT_TRUE(KilledBySignal(*web));
  EXPECT_TRUE(KilledBySignal(*web_new));
  EXPECT_FALSE(elsewhere->Ended());

  // The main-process record is expected with the lower of the two client ids, the first one met in
  // ascending id order.
  const auto first = std::to_string(std::min(first_client->pid(), second_client->pid()));
  std::string log = Log();
  // Matching from the "] " that ends the record header through the closing "\r\n" pins the whole
  // text of the record, not just part of it.
  EXPECT_NE(log.find("] 主进程名：ZelClient.exe 进程ID：" + first + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("结束进程：ZelClient.exe 进程ID：" + first + " 返回：1\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("结束进程：ZelWeb.exe 进程ID：" + std::to_string(web->pid()) + " 返回：1\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("结束进程：ZelWebNew.exe 进程ID：" + std::to_string(web_new->pid()) + " 返回：1\r\n"),
            std::string::npos)
      << log;
  // Records carry "[function@line]"; only the function part is checked, so moving the logging line
  // does not break the test.
  EXPECT_NE(log.find("[ProcessTerminator::KillMainProcess@"), std::string::npos) << log;
}

TEST_F(ProcessTerminatorTest, EmptyProcessNameStopsOnlyTheWebProcessesAndLogsIdentifierZero) {
  auto client = Start("app/ZelClient.exe");
  auto web = Start("app/ZelWeb.exe");

  // An empty name stops no client. The main record shows id 0, and no end record has a blank name.
  EXPECT_TRUE(ProcessTerminator::KillMainProcess(L"").ok());

  EXPECT_TRUE(KilledBySignal(*web));
  EXPECT_FALSE(client->Ended());
  std::string log = Log();
  EXPECT_NE(log.find("] 主进程名： 进程ID：0\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("结束进程： "), std::string::npos) << log;
  // No ZelWebNew.exe runs here, yet its record says result 1 with id 0: a process that was not
  // found counts as stopped.
  EXPECT_NE(log.find("结束进程：ZelWebNew.exe 进程ID：0 返回：1\r\n"), std::string::npos) << log;
}

TEST_F(ProcessTerminatorTest, FindsByFullPathOrFileNameIgnoringCase) {
  auto web = Start("app/ZelWeb.exe");
  auto elsewhere = Start("other/ZelWeb.exe");

  // The file name differs from the started file only in case, and it still matches; the copy in
  // "other" is excluded by its folder.
  std::wstring upper_path = program_.Path("app/ZELWEB.exe");
  auto by_path = FindProcessIdsByPath(upper_path).value();
  EXPECT_TRUE(Contains(by_path, web->pid()));
  EXPECT_FALSE(Contains(by_path, elsewhere->pid()));

  // A bare file name matches in any folder, with case ignored, and the ids come back in ascending
  // order.
  auto by_name = FindProcessIdsByPath(L"zelweb.EXE").value();
  EXPECT_TRUE(Contains(by_name, web->pid()));
  EXPECT_TRUE(Contains(by_name, elsewhere->pid()));
  EXPECT_TRUE(std::is_sorted(by_name.begin(), by_name.end()));

  // Empty input and a path with no running process both give an empty list rather than an error.
  EXPECT_TRUE(FindProcessIdsByPath(L"").value().empty());
  EXPECT_TRUE(FindProcessIdsByPath(program_.Path("app/ZelWebNew.exe")).value().empty());

  // The check compares only file names, ignoring case, so the folder given here does not matter; a
  // different name gives false.
  EXPECT_TRUE(IsProcessRunning(static_cast<std::uint32_t>(web->pid()), L"/anywhere/zelWEB.exe"));
  EXPECT_FALSE(IsProcessRunning(static_cast<std::uint32_t>(web->pid()), L"ZelClient.exe"));
}

TEST_F(ProcessTerminatorTest, ProcessThatEndsByItselfCountsAsStopped) {
  // A sleep of "0" makes the child exit almost at once.
  auto quick = Start("app/ZelWeb.exe", "0");
  const std::wstring path = program_.Path("app/ZelWeb.exe");
  ASSERT_TRUE(quick->WaitUntilEnded(milliseconds(10000)));
  const auto id = static_cast<std::uint32_t>(quick->pid());

  // Ended, not yet collected: no longer found, and stopping it succeeds.
  EXPECT_FALSE(IsProcessRunning(id, path));
  // Both the single stop and the stop by name succeed for a process that has already ended.
  EXPECT_TRUE(TerminateProcessAndWait(id, path).ok());
  EXPECT_TRUE(StopProcessesByName(L"ZelWeb.exe").ok());

  // Collected: it cannot even be signalled, and it is still counted as stopped.
  auto status = quick->Wait(milliseconds(5000));
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_TRUE(TerminateProcessAndWait(id, path).ok());
  // The log shows the not-found form, id 0 with result 1.
  EXPECT_NE(Log().find("结束进程：ZelWeb.exe 进程ID：0 返回：1\r\n"), std::string::npos);
}

// The tests run as root, which may read every process's executable link and stop every process: the client or
// the stop runs under another user id here (credentials_child), so that the system itself refuses. That user
// runs the programs copied to a folder it reaches.
class OtherUserTest : public ProcessTerminatorTest {
 protected:
  // The temporary folder is created under a folder the other user can reach, because that user
  // must run the copied programs.
  OtherUserTest() : ProcessTerminatorTest(FolderOtherUserReaches()) {}

  void SetUp() override {
    // A non-empty reason means no other user is available here, and the whole test is skipped
    // before anything is copied.
    const std::string why_not = WhyNoOtherUser();
    if (!why_not.empty()) GTEST_SKIP() << why_not;
    ProcessTerminatorTest::SetUp();
    // The other user runs programs from here and writes its report here.
    CopyExecutable(TestChildProgram(), (program_.path() / "app" / "ZelClient.exe").string());
    CopyExecutable(ZEL_CREDENTIALS_CHILD, Helper());
    std::filesystem::create_directories(program_.path() / "report");
    for (const std::string& program : {Client(), Helper()}) {
      // Mode 0755 lets the other user execute both the client and the helper.
      std::filesystem::permissions(program, std::filesystem::perms(0755));
    }
    // The top folder must be searchable by the other user; the report folder is world-writable, so
    // a helper running as that user can create its report.
    std::filesystem::permissions(program_.path(), std::filesystem::perms(0755));
    std::filesystem::permissions(program_.path() / "report", std::filesystem::perms(0777));
  }

  std::string Helper() const { return (program_.path() / "credentials_child").string(); }
  std::string Client() const { return (program_.path() / "app" / "ZelClient.exe").string(); }
  std::string Report() const { return (program_.path() / "report" / "stop.txt").string(); }

  // Waits until `pid` runs the client (after the helper's exec); whether it came in time.
  static bool RunsTheClient(pid_t pid) {
    std::wstring command;
    std::wstring first;
    for (int i = 0; i < 500; ++i) {
      if (GetProcessNames(static_cast<std::uint32_t>(pid), command, first) && command == L"ZelClient.exe") return true;
      std::this_thread::sleep_for(milliseconds(20));
    }
    return false;
  }

  // Stops the client as the update program would, in `stopper`'s arguments; the report's lines.
  std::vector<std::string> RunStop(std::vector<std::string> stopper) {
    ChildProcess stop(Helper(), stopper);
    auto status = stop.Wait(milliseconds(60000));
    EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "the stop did not run";
    std::vector<std::string> lines;
    std::istringstream report(ReadAll(Report()));
    for (std::string line; std::getline(report, line);) lines.push_back(line);
    return lines;
  }

  static std::string ReadAll(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    // A missing report file reads as empty, so the caller sees zero lines and the size assertion
    // fails.
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  }
};

TEST_F(OtherUserTest, ClientOfAnotherUserIsFoundByItsNameAndStopped) {
  // The helper starts the client under kOtherUserId, while the stop below runs under this test's
  // own user and is given the client's pid.
  ChildProcess client(Helper(), {"run-as", std::to_string(kOtherUserId), Client(), "sleep", "60000"});
  ASSERT_TRUE(RunsTheClient(client.pid()));

  auto report = RunStop({"stop", (program_.path() / "app").string(), "ZelClient.exe", Report(),
                         std::to_string(client.pid()), "--without-ptrace"});
  ASSERT_EQ(report.size(), 3u);
  // If the link can be read, the stop does not depend on the name, so this case has nothing to
  // check.
  if (report[0] != "exe_readable=0") GTEST_SKIP() << "this system lets the stop read another user's executable link";
  // Unable to read the link, the stop must still find the client by its name and kill it.
  EXPECT_EQ(report[1], "ok") << report[2];
  EXPECT_TRUE(KilledBySignal(client)) << "the client of another user still runs";
}

TEST_F(OtherUserTest, ClientThatCannotBeStoppedIsAFailureWithItsCause) {
  auto client = Start("app/ZelClient.exe");

  // The roles are reversed here: the stop runs as the other user against this test's client, so
  // the system refuses the kill.
  auto report = RunStop({"run-as", std::to_string(kOtherUserId), Helper(), "stop", (program_.path() / "app").string(),
                         "ZelClient.exe", Report(), std::to_string(client->pid())});
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[0], "exe_readable=0");
  EXPECT_EQ(report[1], "failed");
  // The first client the stop meets may be another test's started by a bare name (the demo's "./ZelClient.exe"):
  // it is found by that name, since its link cannot be read, and refused just the same.
  EXPECT_TRUE(report[2].starts_with("kill ") && report[2].ends_with(": Operation not permitted")) << report[2];
  // A refused kill leaves the client running, and the stop reports "failed" rather than success.
  EXPECT_FALSE(client->Ended());
}

// Not looking is not finding none: without a process list the client may run, and nothing may be replaced.
TEST_F(ProcessTerminatorTest, ProcessListThatCannotBeReadFailsTheStopAndLeavesTheClient) {
  // The helper needs root to make a mount namespace with its own /proc.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace with /proc of its own";
  auto client = Start("app/ZelClient.exe");
  const std::string helper = (program_.path() / "credentials_child").string();
  CopyExecutable(ZEL_CREDENTIALS_CHILD, helper);
  // An empty /proc and an unreadable /proc each fail the listing, and the cause carries the
  // system's error text.
  struct Case {
    const char* proc;
    const char* cause;
  } cases[] = {
      {"empty", "读取进程列表失败: No such process"},
      {"unreadable", "读取进程列表失败: Permission denied"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.proc);
    auto [outcome, cause] = StopWithoutProcessList(helper, "ZelClient.exe", {c.proc});
    // The helper reports "no namespace" when it cannot create one; the case is skipped rather than
    // failed.
    if (outcome == "no namespace") GTEST_SKIP() << "no mount namespace here: " << cause;
    EXPECT_EQ(outcome, "failed");
    EXPECT_EQ(cause, c.cause);
    // The client lives in the real /proc, so a failed listing must not touch it.
    EXPECT_FALSE(client->Ended()) << "the client was stopped";
  }
}

// The step's own record says that it failed; why is recorded once, by whoever decides what follows.
TEST_F(ProcessTerminatorTest, FailedStopRecordsItsStepAndLeavesTheCauseToTheCaller) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace with /proc of its own";
  const std::string helper = (program_.path() / "credentials_child").string();
  CopyExecutable(ZEL_CREDENTIALS_CHILD, helper);
  // An empty client name and a log folder are passed, so the step writes its own log that can be
  // inspected below.
  auto [outcome, cause] = StopWithoutProcessList(helper, "", {"empty", (program_.path() / "Logs").string()});
  if (outcome == "no namespace") GTEST_SKIP() << "no mount namespace here: " << cause;
  EXPECT_EQ(outcome, "failed");
  EXPECT_EQ(cause, "读取进程列表失败: No such process");
  const std::string log = program_.Read("Logs/ZelUpdater.log");
  // The step logs only its own record, with result 0. The cause appears in the report and never in
  // this log.
  EXPECT_NE(log.find("] 结束进程：ZelWeb.exe 进程ID：0 返回：0\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("读取进程列表失败"), std::string::npos) << log;
}

// Only regular files named libZel...so count as product libraries. Other libraries, a .dll and a
// folder named like a library are excluded.
TEST_F(ProcessTerminatorTest, ProductLibrariesAreTheFilesNamedLibZelSo) {
  program_.Write("app/libZelDataCom.so", "x");
  program_.Write("app/libZelBackGround.so", "x");
  program_.Write("app/libOther.so", "x");
  program_.Write("app/ZelWeb.dll", "x");
  std::filesystem::create_directories(program_.path() / "app" / "libZelFolder.so");

  auto libraries = ListProductLibraries(program_.Path("app")).value();
  std::sort(libraries.begin(), libraries.end());
  EXPECT_EQ(libraries, (std::vector<std::wstring>{L"libZelBackGround.so", L"libZelDataCom.so"}));
  // A trailing separator on the folder gives the same list.
  EXPECT_EQ(ListProductLibraries(program_.Path("app/")).value(), ListProductLibraries(program_.Path("app")).value());
  // A missing folder fails with a "list" cause that names the folder with a trailing slash and the
  // system's error text.
  EXPECT_EQ(ListProductLibraries(program_.Path("missing")).status().cause(),
            "list " + (program_.path() / "missing").string() + "/: No such file or directory");
}

TEST_F(ProcessTerminatorTest, LibraryStepSucceedsOnlyWhenTheModuleIsGone) {
  const std::uint32_t self = CurrentProcessId();
  // The test process itself has libstdc++ loaded, so the bare name is found in it, and the release
  // check fails with a cause naming the pid.
  EXPECT_TRUE(FindModuleInProcess(self, L"libstdc++").value());
  EXPECT_EQ(CheckModuleReleased(self, L"libstdc++").cause(), "进程 " + std::to_string(self) + " 仍加载着 libstdc++");
  EXPECT_TRUE(CheckModuleReleased(self, L"libZelDataCom.so").ok());
  // A library that is not loaded, or pid 0, counts as released.
  EXPECT_TRUE(CheckModuleReleased(0, L"libstdc++").ok());
}

TEST_F(ProcessTerminatorTest, LaunchProgramStartsTheClientInTheProgramFolder) {
  CopyExecutable(TestChildProgram(), (program_.path() / "app" / "ZelClient.exe").string());
  std::string report = (program_.path() / "report file.txt").string();

  // A quoted path with a space stays one argument. Runs of spaces and a tab separate arguments,
  // and "" gives an empty argument. The program writes its report to the first argument.
  EXPECT_TRUE(
      LaunchProgram(ProgramFolder(), L"ZelClient.exe", L"report \"" + Utf8ToWide(report) + L"\"  two\tthree \"\"")
          .ok());
  // An empty program name starts nothing and still succeeds.
  EXPECT_TRUE(LaunchProgram(ProgramFolder(), L"", L"").ok()) << "nothing to start";

  EXPECT_TRUE(WaitForFile(report, milliseconds(10000)));
  std::string text = program_.Read("report file.txt");
  // The child runs with the program folder as its working directory and in a session of its own.
  EXPECT_NE(text.find("cwd=" + (program_.path() / "app").string() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("session_leader=1\n"), std::string::npos) << text;
  // After the report path, the arguments arrive as "two", "three" and an empty one.
  EXPECT_NE(text.find("arg=two\narg=three\narg=\n"), std::string::npos) << text;
}

TEST_F(ProcessTerminatorTest, ClientThatCannotBeStartedSaysWhy) {
  program_.Write("app/not-a-program.txt", "text");
  const std::string app = (program_.path() / "app").string();
  struct Case {
    const wchar_t* file;
    std::string cause;
  } cases[] = {
      {L"missing.exe", "spawn " + app + "/missing.exe: No such file or directory"},
      {L"not-a-program.txt", "spawn " + app + "/not-a-program.txt: Permission denied"},
  };
  // Spawn failures name the full path and the system's error text; a non-executable file gives
  // Permission denied.
  for (const auto& c : cases) {
    Status started = LaunchProgram(ProgramFolder(), c.file, L"");
    EXPECT_EQ(started.cause(), c.cause);
  }
}

}  // namespace
}  // namespace zel
