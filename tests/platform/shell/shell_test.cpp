#include <gtest/gtest.h>

#include <filesystem>

#include "platform/shell/desktop_database.h"
#include "platform/shell/desktop_entry.h"
#include "platform/shell/user_folders.h"
#include "platform/text/wide_text.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

TEST(DesktopEntryTest, WritesAnExecutableApplicationEntry) {
  TempFolder folder;
  DesktopEntry entry{L"行情 B", L"/opt/My App/ZelClient.exe", L"", L"/opt/My App/", L"/opt/My App/ZelClient.exe"};
  ASSERT_TRUE(SaveDesktopEntry(folder.Path("B.desktop"), entry));
  EXPECT_EQ(folder.Read("B.desktop"),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Name=行情 B\n"
            "Exec=\"/opt/My App/ZelClient.exe\"\n"
            "Path=/opt/My App/\n"
            "Icon=/opt/My App/ZelClient.exe\n"
            "Terminal=false\n");
  auto permissions = fs::status(folder.path() / "B.desktop").permissions();
  EXPECT_NE(permissions & fs::perms::owner_exec, fs::perms::none);
}

TEST(DesktopEntryTest, EveryCharacterOfATargetSurvivesTheRoundTrip) {
  TempFolder folder;
  for (const wchar_t* target : {L"/opt/app/ZelClient.exe", L"/opt/a\\b \"q\" `x` $HOME 100%.exe", L" /lead/blank",
                                L"/opt/tab\there\nnewline", L"/opt/中文 目录/客户端"}) {
    SCOPED_TRACE(WideToUtf8(target));
    DesktopEntry entry{L"N", target, L"--flag 50%", L"/opt/work dir", L""};
    ASSERT_TRUE(SaveDesktopEntry(folder.Path("x.desktop"), entry));
    DesktopEntry loaded;
    ASSERT_TRUE(LoadDesktopEntry(folder.Path("x.desktop"), loaded));
    EXPECT_EQ(loaded.target, target);
    EXPECT_EQ(loaded.arguments, L"--flag 50%");
    EXPECT_EQ(loaded.working_folder, L"/opt/work dir");
    EXPECT_EQ(loaded.icon, L"");
    EXPECT_EQ(loaded.name, L"N");
  }
}

TEST(DesktopEntryTest, RetargetingKeepsArgumentsAndOtherKeys) {
  TempFolder folder;
  std::wstring path = folder.Write("A.desktop",
                                   "[Desktop Entry]\n# made by hand\nType=Application\nName=A\nName[zh_CN]=甲\n"
                                   "Exec=/old/place/client --min\nComment=keep me\n");
  ASSERT_TRUE(SetDesktopEntryTarget(path, L"/new place/client"));
  DesktopEntry loaded;
  ASSERT_TRUE(LoadDesktopEntry(path, loaded));
  EXPECT_EQ(loaded.target, L"/new place/client");
  EXPECT_EQ(loaded.arguments, L"--min");
  std::string text = folder.Read("A.desktop");
  EXPECT_NE(text.find("Name[zh_CN]=甲\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Comment=keep me\n"), std::string::npos) << text;
  EXPECT_NE(text.find("# made by hand\n"), std::string::npos) << text;
}

TEST(DesktopEntryTest, UnreadableEntriesAreRefused) {
  TempFolder folder;
  DesktopEntry loaded;
  EXPECT_FALSE(LoadDesktopEntry(folder.Path("missing.desktop"), loaded));
  EXPECT_FALSE(SetDesktopEntryTarget(folder.Path("missing.desktop"), L"/x"));
  EXPECT_FALSE(LoadDesktopEntry(folder.Write("no-exec.desktop", "[Desktop Entry]\nName=A\n"), loaded));
  EXPECT_FALSE(LoadDesktopEntry(folder.Write("other-group.desktop", "[Other]\nExec=/x\n"), loaded));
  EXPECT_FALSE(SaveDesktopEntry(folder.Path("missing/x.desktop"), {L"N", L"/x", L"", L"", L""}));
}

TEST(UserFoldersTest, FoldersComeFromTheEnvironment) {
  TempFolder folder;
  const std::string home = folder.path().string();
  ScopedEnvironmentVariable home_variable("HOME", home);
  ScopedEnvironmentVariable config("XDG_CONFIG_HOME", "");
  ScopedEnvironmentVariable data("XDG_DATA_HOME", "");
  ScopedEnvironmentVariable desktop("XDG_DESKTOP_DIR", "");
  config.Unset();
  data.Unset();
  desktop.Unset();
  EXPECT_EQ(DesktopFolder(), Utf8ToWide(home + "/Desktop"));
  EXPECT_EQ(ApplicationsFolder(), Utf8ToWide(home + "/.local/share/applications"));

  folder.Write(".config/user-dirs.dirs", "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/桌面\"\n");
  EXPECT_EQ(DesktopFolder(), Utf8ToWide(home + "/桌面"));
  folder.Write("elsewhere/user-dirs.dirs", "XDG_DESKTOP_DIR=\"/srv/desk/\"\n");
  config.Set(home + "/elsewhere");
  EXPECT_EQ(DesktopFolder(), L"/srv/desk");

  desktop.Set("/tmp/desk/");
  data.Set("/tmp/data/");
  EXPECT_EQ(DesktopFolder(), L"/tmp/desk");
  EXPECT_EQ(ApplicationsFolder(), L"/tmp/data/applications");
}

TEST(DesktopDatabaseTest, RunsTheToolWhenItIsThere) {
  TempFolder folder;
  const std::string calls = (folder.path() / "calls.txt").string();
  folder.Write("bin/update-desktop-database", "#!/bin/sh\necho \"$@\" >> '" + calls + "'\n");
  fs::permissions(folder.path() / "bin" / "update-desktop-database", fs::perms::owner_all);

  ScopedEnvironmentVariable path("PATH", (folder.path() / "empty").string());
  RefreshDesktopDatabase(folder.Path("apps"));
  EXPECT_FALSE(fs::exists(calls));

  path.Set((folder.path() / "bin").string());
  RefreshDesktopDatabase(folder.Path("my apps"));
  EXPECT_EQ(folder.Read("calls.txt"), "-q " + (folder.path() / "my apps").string() + "\n");
}

}  // namespace
}  // namespace zel
