#include "updater/process/process_terminator.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "platform/app/program_folder.h"
#include "platform/process/process_list.h"
#include "platform/text/wide_text.h"
#include "tests/platform/process/child_process.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "updater/process/launch_program.h"

namespace zel {
namespace {

using std::chrono::milliseconds;

bool KilledBySignal(ChildProcess& child) {
  auto status = child.Wait(milliseconds(5000));
  return status && WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL;
}

bool Contains(const std::vector<std::uint32_t>& ids, pid_t pid) {
  return std::find(ids.begin(), ids.end(), static_cast<std::uint32_t>(pid)) != ids.end();
}

class ProcessTerminatorTest : public ::testing::Test {
 protected:
  void SetUp() override { OverrideProgramFolder(program_.Path("app")); }
  void TearDown() override { OverrideProgramFolder(L""); }

  // A stand-in program copied to `relative` under the temporary folder and started there.
  std::unique_ptr<ChildProcess> Start(const std::string& relative, const std::string& sleep_ms = "60000") {
    std::string program = (program_.path() / relative).string();
    if (!std::filesystem::exists(program)) CopyExecutable(TestChildProgram(), program);
    return std::make_unique<ChildProcess>(program, std::vector<std::string>{"sleep", sleep_ms});
  }

  std::string Log() const { return log_.Text(); }

  TempFolder program_;
  LogCapture log_;
};

TEST_F(ProcessTerminatorTest, StopsTheClientsOfTheProgramFolderOnly) {
  auto first_client = Start("app/ZelClient.exe");
  auto second_client = Start("app/ZelClient.exe");
  auto web = Start("app/ZelWeb.exe");
  auto web_new = Start("app/ZelWebNew.exe");
  auto elsewhere = Start("other/ZelWeb.exe");
  program_.Write("app/libZelDataCom.so", "not loaded by anyone");

  EXPECT_TRUE(ProcessTerminator::KillMainProcess(L"ZelClient.exe"));

  EXPECT_TRUE(KilledBySignal(*first_client));
  EXPECT_TRUE(KilledBySignal(*second_client));
  EXPECT_TRUE(KilledBySignal(*web));
  EXPECT_TRUE(KilledBySignal(*web_new));
  EXPECT_FALSE(elsewhere->Ended());

  const auto first = std::to_string(std::min(first_client->pid(), second_client->pid()));
  std::string log = Log();
  EXPECT_NE(log.find("] 主进程名：ZelClient.exe 进程ID：" + first + "\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("结束进程：ZelClient.exe 进程ID：" + first + " 返回：1\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("结束进程：ZelWeb.exe 进程ID：" + std::to_string(web->pid()) + " 返回：1\r\n"), std::string::npos)
      << log;
  EXPECT_NE(log.find("结束进程：ZelWebNew.exe 进程ID：" + std::to_string(web_new->pid()) + " 返回：1\r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[ProcessTerminator::KillMainProcess@"), std::string::npos) << log;
}

TEST_F(ProcessTerminatorTest, EmptyProcessNameStopsOnlyTheWebProcessesAndLogsIdentifierZero) {
  auto client = Start("app/ZelClient.exe");
  auto web = Start("app/ZelWeb.exe");

  EXPECT_TRUE(ProcessTerminator::KillMainProcess(L""));

  EXPECT_TRUE(KilledBySignal(*web));
  EXPECT_FALSE(client->Ended());
  std::string log = Log();
  EXPECT_NE(log.find("] 主进程名： 进程ID：0\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("结束进程： "), std::string::npos) << log;
  EXPECT_NE(log.find("结束进程：ZelWebNew.exe 进程ID：0 返回：1\r\n"), std::string::npos) << log;
}

TEST_F(ProcessTerminatorTest, FindsByFullPathOrFileNameIgnoringCase) {
  auto web = Start("app/ZelWeb.exe");
  auto elsewhere = Start("other/ZelWeb.exe");

  std::wstring upper_path = program_.Path("app/ZELWEB.exe");
  auto by_path = FindProcessIdsByPath(upper_path);
  EXPECT_TRUE(Contains(by_path, web->pid()));
  EXPECT_FALSE(Contains(by_path, elsewhere->pid()));

  auto by_name = FindProcessIdsByPath(L"zelweb.EXE");
  EXPECT_TRUE(Contains(by_name, web->pid()));
  EXPECT_TRUE(Contains(by_name, elsewhere->pid()));
  EXPECT_TRUE(std::is_sorted(by_name.begin(), by_name.end()));

  EXPECT_TRUE(FindProcessIdsByPath(L"").empty());
  EXPECT_TRUE(FindProcessIdsByPath(program_.Path("app/ZelWebNew.exe")).empty());

  EXPECT_TRUE(IsProcessRunning(static_cast<std::uint32_t>(web->pid()), L"/anywhere/zelWEB.exe"));
  EXPECT_FALSE(IsProcessRunning(static_cast<std::uint32_t>(web->pid()), L"ZelClient.exe"));
}

TEST_F(ProcessTerminatorTest, ProcessThatEndsByItselfCountsAsStopped) {
  auto quick = Start("app/ZelWeb.exe", "0");
  const std::wstring path = program_.Path("app/ZelWeb.exe");
  ASSERT_TRUE(quick->WaitUntilEnded(milliseconds(10000)));
  const auto id = static_cast<std::uint32_t>(quick->pid());

  // Ended, not yet collected: no longer found, and stopping it succeeds.
  EXPECT_FALSE(IsProcessRunning(id, path));
  EXPECT_TRUE(TerminateProcessAndWait(id, path));
  EXPECT_TRUE(StopProcessesByName(L"ZelWeb.exe"));

  // Collected: it cannot even be signalled, and it is still counted as stopped.
  auto status = quick->Wait(milliseconds(5000));
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status));
  EXPECT_TRUE(TerminateProcessAndWait(id, path));
  EXPECT_NE(Log().find("结束进程：ZelWeb.exe 进程ID：0 返回：1\r\n"), std::string::npos);
}

TEST_F(ProcessTerminatorTest, ProductLibrariesAreTheFilesNamedLibZelSo) {
  program_.Write("app/libZelDataCom.so", "x");
  program_.Write("app/libZelBackGround.so", "x");
  program_.Write("app/libOther.so", "x");
  program_.Write("app/ZelWeb.dll", "x");
  std::filesystem::create_directories(program_.path() / "app" / "libZelFolder.so");

  auto libraries = ListProductLibraries(program_.Path("app"));
  std::sort(libraries.begin(), libraries.end());
  EXPECT_EQ(libraries, (std::vector<std::wstring>{L"libZelBackGround.so", L"libZelDataCom.so"}));
  EXPECT_EQ(ListProductLibraries(program_.Path("app/")), ListProductLibraries(program_.Path("app")));
  EXPECT_TRUE(ListProductLibraries(program_.Path("missing")).empty());
}

TEST_F(ProcessTerminatorTest, LibraryStepSucceedsOnlyWhenTheModuleIsGone) {
  const std::uint32_t self = CurrentProcessId();
  EXPECT_TRUE(FindModuleInProcess(self, L"libstdc++"));
  EXPECT_FALSE(ForceUnloadModule(self, L"libstdc++"));
  EXPECT_TRUE(ForceUnloadModule(self, L"libZelDataCom.so"));
  EXPECT_TRUE(ForceUnloadModule(0, L"libstdc++"));
}

TEST_F(ProcessTerminatorTest, LaunchProgramStartsTheClientInTheProgramFolder) {
  CopyExecutable(TestChildProgram(), (program_.path() / "app" / "ZelClient.exe").string());
  std::string report = (program_.path() / "report file.txt").string();

  LaunchProgram(ProgramFolder(), L"ZelClient.exe", L"report \"" + Utf8ToWide(report) + L"\"  two\tthree \"\"");
  LaunchProgram(ProgramFolder(), L"", L"");

  EXPECT_TRUE(WaitForFile(report, milliseconds(10000)));
  std::string text = program_.Read("report file.txt");
  EXPECT_NE(text.find("cwd=" + (program_.path() / "app").string() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("session_leader=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("arg=two\narg=three\narg=\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace zel
