#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "platform/process/process_launch.h"
#include "platform/process/process_list.h"
#include "platform/process/process_modules.h"
#include "platform/text/wide_text.h"
#include "tests/platform/process/child_process.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait_for.h"

namespace zel {
namespace {

using std::chrono::milliseconds;

bool Listed(std::uint32_t id) {
  std::vector<std::uint32_t> ids;
  EXPECT_TRUE(ListProcessIds(ids));
  EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

std::wstring SelfPath() { return Utf8ToWide(std::filesystem::read_symlink("/proc/self/exe").string()); }

TEST(ProcessListTest, ListsRunningProcessesWithTheirExecutables) {
  TempFolder folder;
  std::string program = (folder.path() / "ZelWeb.exe").string();
  CopyExecutable(TestChildProgram(), program);
  ChildProcess child(program, {"sleep", "20000"});
  const auto id = static_cast<std::uint32_t>(child.pid());

  EXPECT_TRUE(Listed(CurrentProcessId()));
  EXPECT_TRUE(Listed(id));
  std::wstring image;
  ASSERT_TRUE(GetProcessImagePath(CurrentProcessId(), image));
  EXPECT_EQ(image, SelfPath());
  ASSERT_TRUE(GetProcessImagePath(id, image));
  EXPECT_EQ(image, Utf8ToWide(program));
}

TEST(ProcessListTest, TerminatedProcessLosesItsExecutableBeforeItIsCollected) {
  TempFolder folder;
  std::string program = (folder.path() / "ZelClient.exe").string();
  CopyExecutable(TestChildProgram(), program);
  ChildProcess child(program, {"sleep", "20000"});
  const auto id = static_cast<std::uint32_t>(child.pid());

  ASSERT_TRUE(TerminateProcess(id));
  ASSERT_TRUE(child.WaitUntilEnded(milliseconds(10000)));

  // Ended but not yet collected: still listed, without an executable.
  EXPECT_TRUE(Listed(id));
  std::wstring image;
  EXPECT_FALSE(GetProcessImagePath(id, image));

  auto status = child.Wait(milliseconds(5000));
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGKILL);
  EXPECT_FALSE(Listed(id));
  EXPECT_FALSE(TerminateProcess(id));
}

TEST(ProcessListTest, NamesAreTheCommandAndTheFirstArgumentUntilTheProcessEnds) {
  TempFolder folder;
  std::string program = (folder.path() / "ZelClientWithALongName.exe").string();
  CopyExecutable(TestChildProgram(), program);
  ChildProcess child(program, {"sleep", "20000"});
  const auto id = static_cast<std::uint32_t>(child.pid());

  std::wstring command;
  std::wstring first;
  // Right after the spawn the kernel may still be setting up the new image, whose arguments are then empty.
  ASSERT_TRUE(WaitFor([&] { return GetProcessNames(id, command, first); }, milliseconds(5000)));
  EXPECT_EQ(command, L"ZelClientWithAL") << "the system keeps 15 bytes";
  EXPECT_EQ(first, Utf8ToWide(program));

  ASSERT_TRUE(TerminateProcess(id));
  ASSERT_TRUE(child.WaitUntilEnded(milliseconds(10000)));
  EXPECT_FALSE(GetProcessNames(id, command, first)) << "ended, not yet collected";
}

TEST(ProcessListTest, ImagePathOfARemovedExecutableIsItsFormerPath) {
  TempFolder folder;
  std::string program = (folder.path() / "ZelWebNew.exe").string();
  CopyExecutable(TestChildProgram(), program);
  ChildProcess child(program, {"sleep", "20000"});
  std::filesystem::remove(program);

  std::wstring image;
  ASSERT_TRUE(GetProcessImagePath(static_cast<std::uint32_t>(child.pid()), image));
  EXPECT_EQ(image, Utf8ToWide(program));
}

TEST(ProcessListTest, TerminateRefusesIdentifiersThatNameGroups) {
  EXPECT_FALSE(TerminateProcess(0));
  EXPECT_FALSE(TerminateProcess(0xFFFFFFFFu));
}

TEST(ProcessModulesTest, ListsMappedFilesOnceWithTheExecutableFirst) {
  TempFolder folder;
  std::wstring mapped = folder.Write("with blank/a library.so", std::string(4096, 'x'));
  int fd = ::open(WideToUtf8(mapped).c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  void* view = ::mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  ASSERT_NE(view, MAP_FAILED);

  std::vector<std::wstring> modules;
  ASSERT_TRUE(ListProcessModules(CurrentProcessId(), modules));
  ::munmap(view, 4096);
  ASSERT_FALSE(modules.empty());
  EXPECT_EQ(modules.front(), SelfPath());
  EXPECT_NE(std::find(modules.begin(), modules.end(), mapped), modules.end());
  EXPECT_TRUE(std::any_of(modules.begin(), modules.end(),
                          [](const std::wstring& m) { return m.find(L"libstdc++") != std::wstring::npos; }));
  std::vector<std::wstring> sorted = modules;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());

  ASSERT_TRUE(ListProcessModules(CurrentProcessId(), modules, 2));
  EXPECT_EQ(modules.size(), 2u);
  EXPECT_FALSE(ListProcessModules(0, modules));
}

TEST(ProcessLaunchTest, StartsDetachedInItsWorkingFolderWithNothingOfOurs) {
  TempFolder folder;
  std::string program = (folder.path() / "program folder" / "ZelClient.exe").string();
  CopyExecutable(TestChildProgram(), program);
  std::string report = (folder.path() / "report.txt").string();
  // A descriptor without close-on-exec must still not reach the started program.
  int leaked = ::open(report.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(leaked, 0);
  std::filesystem::remove(report);

  ASSERT_TRUE(LaunchDetached(Utf8ToWide(program), {L"report", Utf8ToWide(report), L"a b", L"中文"},
                             folder.Path("program folder")));
  ::close(leaked);
  EXPECT_TRUE(WaitForFile(report, milliseconds(10000)));
  std::string text = folder.Read("report.txt");
  EXPECT_NE(text.find("cwd=" + (folder.path() / "program folder").string() + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find("session_leader=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("stdin=/dev/null\n"), std::string::npos) << text;
  EXPECT_NE(text.find("inherited_fds=0\n"), std::string::npos) << text;
  EXPECT_NE(text.find("arg=a b\narg=中文\n"), std::string::npos) << text;
}

TEST(ProcessLaunchTest, MissingProgramOrFolderIsAFailure) {
  TempFolder folder;
  std::string program = (folder.path() / "ZelClient.exe").string();
  EXPECT_FALSE(LaunchDetached(Utf8ToWide(program), {}, folder.Path()));
  CopyExecutable(TestChildProgram(), program);
  EXPECT_FALSE(LaunchDetached(Utf8ToWide(program), {}, folder.Path("missing")));
}

}  // namespace
}  // namespace zel
