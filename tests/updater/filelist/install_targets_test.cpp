/*
 * Tests NormalLocalPath and InstallTargets::Admit, which decide whether a file-list entry may be
 * installed under a program folder. Admit normalises the entry's localpath in place on success and
 * leaves it untouched on refusal. It remembers admitted targets, so a second entry reaching the
 * same file (through repeated slashes, dot parts or a folder link) is refused, while names
 * differing only in case stay separate. It also refuses folders, names with separators, the
 * updater's own files, unsavable characters, names over 251 bytes, and the running executable.
 */
#include "updater/filelist/install_targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "platform/app/program_folder.h"
#include "platform/text/wide_text.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Builds an entry with only localpath and name set.
FileInfo At(std::wstring localpath, std::wstring name) {
  FileInfo info;
  info.localpath = std::move(localpath);
  info.name = std::move(name);
  return info;
}

TEST(InstallTargetsTest, LocalPathsLoseEmptyAndDotParts) {
  struct Case {
    const wchar_t* localpath;
    std::optional<std::wstring> normal;
  } cases[] = {
      {L"/", L"/"},
      {L"/bin/", L"/bin/"},
      {L"/bin//", L"/bin/"},
      {L"//bin/./x86/.//", L"/bin/x86/"},
      {L"/./", L"/"},
      {L"/a..b/", L"/a..b/"},
      {L"/bin/../", std::nullopt},
      {L"/bin", std::nullopt},
      {L"bin/", std::nullopt},
      {L"", std::nullopt},
  };
  // A localpath must start and end with "/". Empty and "." parts are dropped and ".." is refused,
  // while "a..b" is an ordinary name.
  for (const auto& c : cases) EXPECT_EQ(NormalLocalPath(c.localpath), c.normal) << WideToUtf8(c.localpath);
}

TEST(InstallTargetsTest, EachEntryNamesOnePlainFileOfTheInstallationThatIsNotTheProgramsOwn) {
  TempFolder folder;
  folder.Write("bin/a.dll", "installed");
  folder.Write("data/layout.txt", "installed");
  // lib points at bin, so /lib/a.dll is the same file as /bin/a.dll. data-link points at a folder.
  fs::create_directory_symlink(folder.path() / "bin", folder.path() / "lib");
  fs::create_directory_symlink(folder.path() / "data", folder.path() / "data-link");
  using Entry = std::pair<std::wstring, std::wstring>;  // localpath, name
  // The limit counts bytes, not characters. 251 'n' is the longest accepted name, while 126 'é' is
  // 252 bytes in UTF-8 and is refused. /bin/Logs/ is allowed, since only the top-level Logs folder
  // belongs to the updater.
  struct Case {
    const char* what;
    std::vector<Entry> admitted;  // before the last one
    Entry last;
    const char* why;  // the last one's refusal, or nothing
  } cases[] = {
      {"AFile", {}, {L"/bin/./", L"a.dll"}, nullptr},
      {"NewFolderAndFile", {}, {L"/plugins/x/", L"b.so"}, nullptr},
      {"SameFolderTwice",
       {{L"/bin/", L"a.dll"}},
       {L"/bin//", L"a.dll"},
       "与条目 localpath=/bin/ name=a.dll 是同一个文件："},
      {"DotPart", {{L"/bin/", L"a.dll"}}, {L"/./bin/./", L"a.dll"}, "是同一个文件"},
      {"FolderLink", {{L"/bin/", L"a.dll"}}, {L"/lib/", L"a.dll"}, "是同一个文件"},
      {"OtherCase", {{L"/bin/", L"a.dll"}}, {L"/bin/", L"A.dll"}, nullptr},
      {"Folder", {}, {L"/", L"data"}, "目标是安装目录中的文件夹："},
      {"LinkToAFolder", {}, {L"/", L"data-link"}, "目标是安装目录中的文件夹："},
      {"FolderItself", {}, {L"/data/", L"."}, "name 不是单个文件名"},
      {"NameWithAFolder", {}, {L"/", L"data\\layout.txt"}, "name 不是单个文件名"},
      {"NameWithASlash", {}, {L"/", L"data/layout.txt"}, "name 不是单个文件名"},
      {"Journal", {}, {L"/", L"upgrade.txn"}, "目标是升级程序自己的文件："},
      {"JournalBeingWritten", {}, {L"/", L"upgrade.txn.tmp"}, "目标是升级程序自己的文件："},
      {"StateFile", {}, {L"/", L"UPGRADE_STATE.INI"}, "目标是升级程序自己的文件："},
      {"InstalledList", {}, {L"/", L"filelists.xml"}, "目标是升级程序自己的文件："},
      {"InstanceLock", {}, {L"/", L"ZelUpdater.exe.lock"}, "目标是升级程序自己的文件："},
      {"Log", {}, {L"/Logs/", L"ZelUpdater.log"}, "目标是升级程序自己的文件："},
      {"Backup", {}, {L"/backup/bin/", L"a.dll"}, "目标是升级程序自己的文件："},
      {"Update", {}, {L"/./Update/", L"a.dll"}, "目标是升级程序自己的文件："},
      {"UpdateFolderAsAFile", {}, {L"/", L"Update"}, "目标是升级程序自己的文件："},
      {"ClientsOwnLogs", {}, {L"/bin/Logs/", L"x.log"}, nullptr},
      {"Bar", {}, {L"/", L"a|b.dll"}, "路径含有升级记录无法保存的字符"},
      {"LineFeed", {}, {L"/", L"a\nERROR INJECTED"}, "路径含有升级记录无法保存的字符"},
      {"CarriageReturnInTheFolder", {}, {L"/b\rin/", L"a.dll"}, "路径含有升级记录无法保存的字符"},
      {"LongestName", {}, {L"/", std::wstring(251, L'n')}, nullptr},
      {"NameTooLongForItsArchive", {}, {L"/", std::wstring(252, L'n')}, "name 过长：252 字节，上限 251 字节"},
      {"WideNameTooLong", {}, {L"/", std::wstring(126, L'é')}, "name 过长：252 字节"},
      {"LocalPathWithoutItsSeparator", {}, {L"/bin", L"a.dll"}, "localpath 须以 \\ 开头和结尾"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh InstallTargets for each case means only that case's admitted entries count as taken.
    InstallTargets targets(folder.Path());
    for (Entry entry : c.admitted) {
      FileInfo info = At(entry.first, entry.second);
      ASSERT_TRUE(targets.Admit(info).ok());
    }
    FileInfo info = At(c.last.first, c.last.second);
    Status admitted = targets.Admit(info);
    EXPECT_EQ(admitted.ok(), c.why == nullptr) << admitted.cause();
    if (c.why) {
      // The cause is matched by substring, since it also names the refused path.
      EXPECT_NE(admitted.cause().find(c.why), std::string::npos) << admitted.cause();
      EXPECT_EQ(info.localpath, c.last.first) << "unchanged";
    }
  }
}

TEST(InstallTargetsTest, AdmittedLocalPathsAreNormalised) {
  TempFolder folder;
  InstallTargets targets(folder.Path());
  FileInfo info = At(L"//bin/./x86//", L"a.dll");
  ASSERT_TRUE(targets.Admit(info).ok());
  EXPECT_EQ(info.localpath, L"/bin/x86/");
}

TEST(InstallTargetsTest, TheRunningProgramIsNotReplaced) {
  // /proc/self/exe resolves to the running test binary. Admitting it under its own folder must be
  // refused with its full path.
  const fs::path running = fs::read_symlink("/proc/self/exe");
  InstallTargets targets(Utf8ToWide(running.parent_path().string() + "/"));
  FileInfo info = At(L"/", Utf8ToWide(running.filename().string()));
  Status admitted = targets.Admit(info);
  EXPECT_EQ(admitted.cause(), "目标是正在运行的升级程序：" + running.string());
}

}  // namespace
}  // namespace zel
