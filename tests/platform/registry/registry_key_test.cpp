#include "platform/registry/registry_key.h"

#include <SimpleIni.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/text/wide_text.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

const wchar_t kKey[] = L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\a_pc";
const char kKeyFile[] = "HKEY_LOCAL_MACHINE/Software/Microsoft/Windows/CurrentVersion/Uninstall/a_pc.ini";

class RegistryKeyTest : public ::testing::Test {
 protected:
  TempFolder root_;
  ScopedEnvironmentVariable store_root_{"ZEL_REGISTRY_ROOT", (root_.path() / "registry/").string()};
};

TEST_F(RegistryKeyTest, SetsValuesOfAnExistingKeyAndKeepsTheOthers) {
  EXPECT_EQ(RegistryRoot(), Utf8ToWide((root_.path() / "registry").string()));
  root_.Write(std::string("registry/") + kKeyFile,
              "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\a_pc]\n"
              "UninstallString = /opt/app/uninst.exe\nDisplayName = old\n");
  RegistryKey key;
  ASSERT_TRUE(key.Open(kKey));
  EXPECT_TRUE(key.SetText(L"DisplayName", L"新名字"));
  EXPECT_TRUE(key.SetText(L"DisplayVersion", L"3.2.1.0"));
  key.Close();
  EXPECT_FALSE(key.SetText(L"DisplayName", L"closed"));

  CSimpleIniA ini;
  ini.SetUnicode(true);
  ASSERT_GE(ini.LoadFile((root_.path() / "registry" / kKeyFile).c_str()), 0);
  const char* group = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\a_pc";
  EXPECT_STREQ(ini.GetValue(group, "DisplayName"), "新名字");
  EXPECT_STREQ(ini.GetValue(group, "DisplayVersion"), "3.2.1.0");
  EXPECT_STREQ(ini.GetValue(group, "UninstallString"), "/opt/app/uninst.exe");
}

TEST_F(RegistryKeyTest, MissingKeysAreNeverCreated) {
  RegistryKey key;
  EXPECT_FALSE(key.Open(kKey));
  EXPECT_FALSE(key.SetText(L"DisplayName", L"x"));
  EXPECT_FALSE(fs::exists(root_.path() / "registry"));
}

TEST_F(RegistryKeyTest, NamesThatWouldLeaveTheStoreNameNoKey) {
  root_.Write("outside.ini", "[x]\n");
  root_.Write("registry/HKEY_LOCAL_MACHINE/a.ini", "[x]\n");
  RegistryKey key;
  for (const wchar_t* name : {L"HKEY_LOCAL_MACHINE\\..\\..\\outside", L"HKEY_LOCAL_MACHINE\\..\\HKEY_LOCAL_MACHINE\\a",
                              L"HKEY_LOCAL_MACHINE\\\\a", L"HKEY_LOCAL_MACHINE\\./a", L"HKEY_LOCAL_MACHINE\\", L""}) {
    EXPECT_FALSE(key.Open(name)) << WideToUtf8(name);
  }
  EXPECT_TRUE(key.Open(L"HKEY_LOCAL_MACHINE\\a"));
}

TEST_F(RegistryKeyTest, RootDefaultsToTheUsersDataFolder) {
  store_root_.Unset();
  ScopedEnvironmentVariable data("XDG_DATA_HOME", "/srv/data");
  EXPECT_EQ(RegistryRoot(), L"/srv/data/zel/registry");
}

}  // namespace
}  // namespace zel
