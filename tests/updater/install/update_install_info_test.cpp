/*
 * Tests how UpdateInstallInfo follows a product rename between the backed-up and the new
 * system.xml. The fixture makes a temporary root the program folder ("app"). It points the XDG
 * desktop and data folders, the emulated registry and PATH into that root, so every launcher,
 * every .ini-backed uninstall key and a stub update-desktop-database script stay inside it. The
 * stub appends its arguments to calls.txt. Tests call UpdateInfo or its lower-level steps, then
 * compare the files outside the program folder before and after, and count the records captured
 * from the log.
 */
#include "updater/install/update_install_info.h"

#include <SimpleIni.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "platform/app/program_folder.h"
#include "platform/shell/desktop_entry.h"
#include "platform/text/wide_text.h"
#include "tests/support/log_capture.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/support/temp_folder.h"
#include "updater/install/shortcuts.h"
#include "updater/install/system_config.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// An uninstall key is stored as the file <short name>_pc.ini under kUninstallFolder, with a
// section named kUninstallGroup + <short name>_pc; the group repeats the folder path with
// backslashes.
const std::string kUninstallFolder = "registry/HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/CurrentVersion/Uninstall/";
const std::string kUninstallGroup = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Values are pasted in without XML escaping, so callers can pass names such as "../../B" or "B/C"
// to exercise the name checks.
std::string SystemXml(const std::string& name, const std::string& short_name, const std::string& company,
                      const std::string& version) {
  return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n  <softName>" + name + "</softName>\n  <softNameAbbr>" +
         short_name + "</softNameAbbr>\n  <companyName>" + company + "</companyName>\n  <version>" + version +
         "</version>\n</root>\n";
}

class UpdateInstallInfoTest : public ::testing::Test {
 protected:
  // The stub script must be executable (owner_all) to be found through PATH; path_ points PATH at
  // root/bin alone.
  void SetUp() override {
    OverrideProgramFolder(root_.Path("app"));
    root_.Write("app/ZelClient.exe", "client");
    root_.Write("bin/update-desktop-database", "#!/bin/sh\necho \"$@\" >> '" + Native("calls.txt") + "'\n");
    fs::permissions(root_.path() / "bin" / "update-desktop-database", fs::perms::owner_all);
    fs::create_directories(root_.path() / "desktop");
  }
  void TearDown() override { OverrideProgramFolder(L""); }

  std::string Native(const std::string& relative) const { return (root_.path() / relative).string(); }
  std::wstring Exe() const { return root_.Path("app/ZelClient.exe"); }

  // The old configuration goes where BackedUpSystemConfigPath points (Backup/config/system.xml),
  // the new one where SystemConfigPath points; UpdateInfo compares the two.
  void Configure(const std::string& old_xml, const std::string& new_xml) {
    root_.Write("app/Backup/config/system.xml", old_xml);
    root_.Write("app/config/system.xml", new_xml);
  }
  // The key holds only UninstallString, so a test can check that this value survives while the
  // display values are added.
  void MakeUninstallKey(const std::string& short_name) {
    root_.Write(kUninstallFolder + short_name + "_pc.ini",
                "[" + kUninstallGroup + short_name + "_pc]\nUninstallString = /opt/old/uninst.exe\n");
  }
  std::map<std::string, std::string> UninstallValues(const std::string& short_name) const {
    CSimpleIniA ini;
    ini.SetUnicode(true);
    std::map<std::string, std::string> values;
    // A missing key file yields an empty map, which tests compare against to assert that a key got
    // no values.
    if (ini.LoadFile(Native(kUninstallFolder + short_name + "_pc.ini").c_str()) < 0) return values;
    CSimpleIniA::TNamesDepend keys;
    const std::string group = kUninstallGroup + short_name + "_pc";
    ini.GetAllKeys(group.c_str(), keys);
    for (const auto& key : keys) values[key.pItem] = ini.GetValue(group.c_str(), key.pItem);
    return values;
  }
  DesktopEntry Launcher(const std::string& relative) const {
    DesktopEntry entry;
    // A launcher that cannot be loaded fails the test without stopping it, naming the file, and a
    // default entry is returned.
    EXPECT_TRUE(LoadDesktopEntry(root_.Path(relative), entry)) << relative;
    return entry;
  }
  void WriteLauncher(const std::string& relative, const std::wstring& target, const std::wstring& arguments = L"") {
    fs::create_directories((root_.path() / relative).parent_path());
    // The entry gets name "x", the given target and arguments, and empty remaining fields; parent
    // folders are created first so nested menu paths work.
    ASSERT_TRUE(SaveDesktopEntry(root_.Path(relative), {L"x", target, arguments, L"", L""}));
  }
  // Every file below the test folder except the program folder, with its content and time.
  std::map<std::string, std::pair<std::string, fs::file_time_type>> Outside() const {
    std::map<std::string, std::pair<std::string, fs::file_time_type>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root_.path())) {
      std::string relative = fs::relative(entry.path(), root_.path()).string();
      // starts_with also skips siblings whose names begin with "app". Folders are skipped too, so
      // only the regular files' content and write times are compared.
      if (relative.starts_with("app") || !entry.is_regular_file()) continue;
      files[relative] = {root_.Read(relative), entry.last_write_time()};
    }
    return files;
  }

  // root_ must stay declared before the environment variables, because their initializers call
  // Native(), which reads root_.path(), and members are built in declaration order.
  TempFolder root_;
  ScopedEnvironmentVariable desktop_{"XDG_DESKTOP_DIR", Native("desktop")};
  ScopedEnvironmentVariable data_{"XDG_DATA_HOME", Native("data")};
  ScopedEnvironmentVariable registry_{"ZEL_REGISTRY_ROOT", Native("registry")};
  ScopedEnvironmentVariable path_{"PATH", Native("bin")};
  LogCapture log_;
};

// The rename is A (short a) to B (short b). The desktop file named exactly A.desktop that targets
// the client goes away, while XA.desktop, A.txt and the folder A.desktop.d stay. The menu folder A
// is emptied but kept, and B gets a launcher and an uninstall launcher.
TEST_F(UpdateInstallInfoTest, RenameMovesLaunchersAndRewritesTheUninstallEntry) {
  Configure(SystemXml("A", "a", "Old Co", "3.1.0"), SystemXml("B", "b", "新公司", "3.2.1"));
  MakeUninstallKey("b");
  WriteLauncher("desktop/A.desktop", Exe());
  WriteLauncher("desktop/XA.desktop", L"/elsewhere/x");
  WriteLauncher("desktop/Other.desktop", L"/elsewhere/y");
  root_.Write("desktop/A.txt", "note");
  root_.Write("desktop/A.desktop.d/inside.desktop", "kept");
  WriteLauncher("data/applications/A/A.desktop", Exe());
  WriteLauncher("data/applications/A/卸载A.desktop", root_.Path("app/uninst.exe"));

  // UpdateInfo takes the client's file name; true means a rename was carried out.
  StatusOr<bool> renamed = UpdateInstallInfo::UpdateInfo(L"ZelClient.exe");
  ASSERT_TRUE(renamed.ok()) << renamed.status().ToString();
  EXPECT_TRUE(*renamed);

  EXPECT_FALSE(fs::exists(root_.path() / "desktop" / "A.desktop"));
  EXPECT_TRUE(fs::exists(root_.path() / "desktop" / "XA.desktop")) << "another program's";
  EXPECT_TRUE(fs::exists(root_.path() / "desktop" / "Other.desktop"));
  EXPECT_TRUE(fs::exists(root_.path() / "desktop" / "A.txt"));
  EXPECT_TRUE(fs::exists(root_.path() / "desktop" / "A.desktop.d" / "inside.desktop"));
  DesktopEntry desktop = Launcher("desktop/B.desktop");
  EXPECT_EQ(desktop.name, L"B");
  EXPECT_EQ(desktop.target, Exe());
  EXPECT_EQ(desktop.working_folder, ProgramFolder());
  EXPECT_EQ(desktop.icon, Exe());

  EXPECT_TRUE(fs::is_directory(root_.path() / "data/applications/A"));
  EXPECT_TRUE(fs::is_empty(root_.path() / "data/applications/A"));
  DesktopEntry menu = Launcher("data/applications/B/B.desktop");
  EXPECT_EQ(menu.target, Exe());
  EXPECT_EQ(menu.working_folder, ProgramFolder());
  DesktopEntry uninstall = Launcher("data/applications/B/卸载B.desktop");
  EXPECT_EQ(uninstall.name, L"卸载B");
  EXPECT_EQ(uninstall.target, ProgramFolder() + L"uninst.exe");
  EXPECT_EQ(uninstall.icon, ProgramFolder() + L"uninst.exe");

  EXPECT_EQ(UninstallValues("b"), (std::map<std::string, std::string>{
                                      {"DisplayIcon", WideToUtf8(Exe())},
                                      {"DisplayName", "B"},
                                      {"DisplayVersion", "3.2.1.0"},
                                      {"Publisher", "新公司"},
                                      {"UninstallString", "/opt/old/uninst.exe"},
                                  }));
  // The menus' database is refreshed for the new menu folder; the desktop needs no refresh.
  EXPECT_EQ(root_.Read("calls.txt"), "-q " + Native("data/applications") + "\n");
  // Each record ends with CRLF and its header ends with "]", so these counts match whole messages.
  EXPECT_EQ(log_.Count("] 原始软件名：A 更改软件名：B\r\n"), 1);
  EXPECT_EQ(log_.Count("] 删除快捷方式：A创建快捷方式：B\r\n"), 1);
  EXPECT_EQ(log_.Count("] 修改注册表卸载信息成功！\r\n"), 1);
  // No record of a failed key open is expected, because the first lookup under b succeeds.
  EXPECT_EQ(log_.Count("打开注册表项"), 0);
}

TEST_F(UpdateInstallInfoTest, RenameRemovesOnlyTheOldNamesOwnLauncher) {
  struct Case {
    const char* file;  // on the desktop
    std::wstring target;
    bool removed;
  } cases[] = {
      {"e.desktop", Exe(), true},
      {"e.desktop", root_.Path("app/bin/ZelClient.exe"), true},
      {"e.desktop", root_.Path("other-app/ZelClient.exe"), false},
      {"google-chrome.desktop", Exe(), false},
      {"code.desktop", L"/usr/share/code/code", false},
      {"notes-for-the.desktop.txt", Exe(), false},
      {"E.desktop", Exe(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Each case starts from an empty desktop; WriteLauncher recreates the folder.
    fs::remove_all(root_.path() / "desktop");
    WriteLauncher(std::string("desktop/") + c.file, c.target);

    EXPECT_TRUE(UpdateInstallInfo::deleteLink(L"e", L"B", Exe()).ok());
    EXPECT_EQ(fs::exists(root_.path() / "desktop" / c.file), !c.removed);
    EXPECT_TRUE(fs::exists(root_.path() / "desktop" / "B.desktop"));
  }
  // A folder named e.desktop is not removed, and deleteLink still reports success.
  fs::create_directories(root_.path() / "desktop" / "e.desktop");
  EXPECT_TRUE(UpdateInstallInfo::deleteLink(L"e", L"B", Exe()).ok());
  EXPECT_TRUE(fs::is_directory(root_.path() / "desktop" / "e.desktop"));
}

// ReCreateUninstallInfo tries the key under the new short name first, then the old one. Each
// failed open logs one record, and with neither key the call fails. No key is ever created, which
// the existence check below confirms.
TEST_F(UpdateInstallInfoTest, UninstallKeyIsFoundUnderTheNewOrElseTheOldShortName) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;  // short names with a key before
    const char* updated;            // short name whose key gets the values, or none
    int errors;
  } cases[] = {
      {"NewKey", {"a", "b"}, "b", 0},
      {"OnlyOldKey", {"a"}, "a", 1},
      {"NoKey", {}, nullptr, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_.path() / "registry");
    // Counts come from a capture made for this case alone, not from the fixture's log_.
    LogCapture log;
    Configure(SystemXml("A", "a", "Old Co", "3.1.0"), SystemXml("B", "b", "New Co", "3.2.1"));
    for (const auto& key : c.keys) MakeUninstallKey(key);

    EXPECT_EQ(UpdateInstallInfo::ReCreateUninstallInfo(Exe()).ok(), c.updated != nullptr);

    for (const std::string short_name : {"a", "b"}) {
      auto values = UninstallValues(short_name);
      bool had_key = std::find(c.keys.begin(), c.keys.end(), short_name) != c.keys.end();
      EXPECT_EQ(fs::exists(Native(kUninstallFolder + short_name + "_pc.ini")), had_key) << short_name;
      bool updated = c.updated && short_name == c.updated;
      // Only the key that was chosen gets a DisplayName; the other one, if present, keeps only
      // UninstallString.
      EXPECT_EQ(values.count("DisplayName") ? values["DisplayName"] : "", updated ? "B" : "") << short_name;
    }
    EXPECT_EQ(log.Count("] 打开注册表项：Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\b_pc失败！\r\n"),
              c.errors >= 1 ? 1 : 0);
    EXPECT_EQ(log.Count("] 打开注册表项：Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\a_pc失败！\r\n"),
              c.errors >= 2 ? 1 : 0);
    EXPECT_EQ(log.Count("修改注册表卸载信息成功！"), c.updated ? 1 : 0);
  }
}

// The name stays A while the short name changes to a2, so UpdateInfo reports no rename. It still
// repoints the desktop launcher at the client when the target differs ignoring case and the client
// exists, and it keeps the launcher's arguments.
TEST_F(UpdateInstallInfoTest, SameNamePointsTheDesktopLauncherAtTheClient) {
  struct Case {
    const char* name;
    std::wstring target;  // of the desktop launcher before
    bool client_exists;
    std::wstring expected_target;
    bool rewritten;
  } cases[] = {
      {"AlreadyRight", Exe(), true, Exe(), false},
      {"RightIgnoringCase", root_.Path("APP/zelclient.EXE"), true, root_.Path("APP/zelclient.EXE"), false},
      {"Elsewhere", L"/old place/ZelClient.exe", true, Exe(), true},
      {"ClientMissing", L"/old place/ZelClient.exe", false, L"/old place/ZelClient.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Configure(SystemXml("A", "a", "Co", "1.0"), SystemXml("A", "a2", "Co", "2.0"));
    MakeUninstallKey("a");
    WriteLauncher("desktop/A.desktop", c.target, L"--min");
    if (!c.client_exists) fs::remove(root_.path() / "app" / "ZelClient.exe");
    // Removing calls.txt makes any call to the stub script show up as a new file in the after
    // snapshot.
    fs::remove(root_.path() / "calls.txt");
    auto before = Outside();

    StatusOr<bool> renamed = UpdateInstallInfo::UpdateInfo(L"ZelClient.exe");
    EXPECT_FALSE(renamed.value_or(false));
    // A missing client is an error, and the launcher is then left as it was.
    EXPECT_EQ(renamed.ok(), c.client_exists) << renamed.status().ToString();

    DesktopEntry launcher = Launcher("desktop/A.desktop");
    EXPECT_EQ(launcher.target, c.expected_target);
    EXPECT_EQ(launcher.arguments, L"--min");
    auto after = Outside();
    if (!c.rewritten) {
      // An untouched launcher must keep even its write time; the second comparison allows only
      // A.desktop to differ when it was rewritten.
      EXPECT_EQ(after, before);
    }
    after.erase("desktop/A.desktop");
    before.erase("desktop/A.desktop");
    EXPECT_EQ(after, before);
    // The client is restored for the next case, since ClientMissing removes it.
    root_.Write("app/ZelClient.exe", "client");
  }
  // One name record for each of the four cases, and none about deleting shortcuts, because the
  // name did not change.
  EXPECT_EQ(log_.Count("] 原始软件名：A 更改软件名：A\r\n"), 4);
  EXPECT_EQ(log_.Count("删除快捷方式"), 0);
}

// Each case lacks two usable names: no old configuration, no softName, a root element other than
// <root>, an empty old name, or a new name with ".." or a separator. None of them may change a
// file outside the program folder or write any log record.
TEST_F(UpdateInstallInfoTest, NothingHappensWithoutTwoReadableNames) {
  struct Case {
    const char* name;
    std::optional<std::string> old_xml;
    std::string new_xml;
  } cases[] = {
      {"ConfigurationNotInTheUpdate", std::nullopt, SystemXml("B", "b", "Co", "1")},
      {"NoNameInTheOldOne", "<root><softNameAbbr>a</softNameAbbr></root>", SystemXml("B", "b", "Co", "1")},
      {"NotARootDocument", "<config><softName>A</softName></config>", SystemXml("B", "b", "Co", "1")},
      {"EmptyName", SystemXml("", "a", "Co", "1"), SystemXml("B", "b", "Co", "1")},
      {"NameLeavingItsFolder", SystemXml("A", "a", "Co", "1"), SystemXml("../../B", "b", "Co", "1")},
      {"NameHoldingASeparator", SystemXml("A", "a", "Co", "1"), SystemXml("B/C", "b", "Co", "1")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The backup is removed so that ConfigurationNotInTheUpdate really has no old configuration.
    fs::remove_all(root_.path() / "app" / "Backup");
    if (c.old_xml) root_.Write("app/Backup/config/system.xml", *c.old_xml);
    root_.Write("app/config/system.xml", c.new_xml);
    WriteLauncher("desktop/A.desktop", L"/elsewhere/x");
    // ".desktop" is what an empty old name would match, which makes EmptyName prove that nothing
    // gets removed.
    WriteLauncher("desktop/.desktop", L"/elsewhere/y");
    MakeUninstallKey("b");
    auto before = Outside();

    StatusOr<bool> renamed = UpdateInstallInfo::UpdateInfo(L"ZelClient.exe");
    // Without the old configuration there is nothing to follow; a configuration without two names is a failure.
    EXPECT_EQ(renamed.ok(), !c.old_xml);
    EXPECT_FALSE(renamed.value_or(false));
    EXPECT_EQ(Outside(), before);
  }
  EXPECT_EQ(log_.Text(), "");
}

// Both files of the old menu folder are deleted only when its main launcher targets this
// installation. The comparison ignores case (APP) and resolves "..", while the sibling app2 and
// the parent folder count as outside.
TEST_F(UpdateInstallInfoTest, OldMenuFolderIsClearedOnlyWhenItsLauncherPointsIntoThisInstallation) {
  struct Case {
    std::wstring target;
    bool into;
  } cases[] = {
      {root_.Path("app/ZelClient.exe"), true},   {root_.Path("app/bin/deeper/ZelClient.exe"), true},
      {root_.Path("APP/ZelClient.exe"), true},   {root_.Path("app/../app/ZelClient.exe"), true},
      {root_.Path("app2/ZelClient.exe"), false}, {root_.Path("ZelClient.exe"), false},
      {L"/other/app/ZelClient.exe", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.target));
    WriteLauncher("data/applications/A/A.desktop", c.target);
    // The uninstall launcher points elsewhere on purpose: whether it is deleted follows the main
    // launcher alone.
    root_.Write("data/applications/A/卸载A.desktop", "[Desktop Entry]\nExec=/x\n");
    EXPECT_EQ(IsShortcutIntoProgramFolder(root_.Path("data/applications/A/A.desktop")).value(), c.into);

    EXPECT_TRUE(UpdateInstallInfo::deleteLink(L"A", L"B", Exe()).ok());
    EXPECT_EQ(fs::exists(root_.path() / "data/applications/A/A.desktop"), !c.into);
    EXPECT_EQ(fs::exists(root_.path() / "data/applications/A/卸载A.desktop"), !c.into);
  }
  // A missing launcher is an error rather than false.
  EXPECT_FALSE(IsShortcutIntoProgramFolder(root_.Path("data/applications/missing.desktop")).ok());
}

// DeleteFolderFiles removes files at every depth but keeps subfolders, and it removes a link
// itself without touching the folder it points to.
TEST_F(UpdateInstallInfoTest, FolderFilesAreDeletedWithoutFollowingLinks) {
  root_.Write("menu/a.desktop", "x");
  root_.Write("menu/sub/b.desktop", "x");
  root_.Write("keep/c.txt", "keep");
  fs::create_directory_symlink(root_.path() / "keep", root_.path() / "menu" / "link");

  EXPECT_TRUE(DeleteFolderFiles(root_.Path("menu")).ok());
  EXPECT_TRUE(fs::is_directory(root_.path() / "menu" / "sub"));
  EXPECT_TRUE(fs::is_empty(root_.path() / "menu" / "sub"));
  EXPECT_FALSE(fs::exists(root_.path() / "menu" / "a.desktop"));
  EXPECT_FALSE(fs::is_symlink(root_.path() / "menu" / "link"));
  EXPECT_EQ(root_.Read("keep/c.txt"), "keep");
  EXPECT_FALSE(DeleteFolderFiles(root_.Path("missing")).ok());
  // On a missing folder, DeleteDesktopShortcut gives an error or false, never true.
  EXPECT_FALSE(DeleteDesktopShortcut(root_.Path("missing"), L"A").value_or(false));
  // A shortcut name holding a path is refused with this cause, and nothing is written next to the
  // desktop folder.
  EXPECT_EQ(CreateShortcut(root_.Path("desktop"), L"../escape", Exe(), L"", L"", L"").cause(), "不是文件名：../escape");
  EXPECT_FALSE(fs::exists(root_.path() / "escape.desktop"));
}

TEST(FullPathTest, RelativePathWithoutACurrentFolderHasNoFullPath) {
  const std::filesystem::path before = std::filesystem::current_path();
  {
    TempFolder gone;
    std::filesystem::current_path(gone.path());
  }
  // The current folder was removed under the process: a relative path leads nowhere.
  StatusOr<std::wstring> full = GetFullPathTrimmed(L"app/bin/");
  // The current folder is restored before any assertion, so a failure does not leave later tests
  // in the removed folder.
  std::filesystem::current_path(before);
  EXPECT_EQ(full.status().cause(), "absolute path of app/bin/: No such file or directory");
  // An absolute path needs no current folder; "." is dropped and the trailing slash trimmed.
  EXPECT_EQ(GetFullPathTrimmed(L"/opt/zel/./bin/").value_or(L""), L"/opt/zel/bin");
}

// ReadSystemConfigValue reads a direct child of <root>, and an empty element is found with an
// empty value. A missing element, another root element or a missing file give an error, which
// value_or turns into "unchanged".
TEST_F(UpdateInstallInfoTest, ReadsTheChildrenOfRoot) {
  const std::string xml = "<root><softName>行情</softName><empty/><version>3.2.1</version></root>";
  root_.Write("plain/system.xml", xml);
  root_.Write("other/system.xml", "<config><softName>A</softName></config>");
  struct Case {
    const char* file;
    const wchar_t* key;
    bool found;
    const wchar_t* value;
  } cases[] = {
      {"plain/system.xml", L"softName", true, L"行情"}, {"plain/system.xml", L"version", true, L"3.2.1"},
      {"plain/system.xml", L"empty", true, L""},        {"plain/system.xml", L"companyName", false, L""},
      {"other/system.xml", L"softName", false, L""},    {"missing/system.xml", L"softName", false, L""},
  };
  for (const auto& c : cases) {
    StatusOr<std::wstring> value = ReadSystemConfigValue(root_.Path(c.file), c.key);
    EXPECT_EQ(value.ok(), c.found) << c.file;
    EXPECT_EQ(value.value_or(L"unchanged"), c.found ? c.value : L"unchanged") << c.file;
  }
}

}  // namespace
}  // namespace zel
