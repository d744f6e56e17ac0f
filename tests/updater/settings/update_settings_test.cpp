#include "updater/settings/update_settings.h"

#include <gtest/gtest.h>

#include "platform/app/program_folder.h"
#include "tests/support/encrypted_fixtures.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

class UpdateSettingsTest : public ::testing::Test {
 protected:
  UpdateSettingsTest() {
    OverrideProgramFolder(folder_.Path());
    UpdateSettings::Instance() = UpdateSettings();
  }
  ~UpdateSettingsTest() override {
    UpdateSettings::Instance() = UpdateSettings();
    OverrideProgramFolder(L"");
  }

  void WriteSettings(std::string_view xml) const { folder_.Write("Config/urlconfig.xml", xml); }

  TempFolder folder_;
};

TEST_F(UpdateSettingsTest, ReadsTheChildrenOfCommon) {
  WriteSettings(R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <other><update>http://wrong/</update></other>
  <common>
    <update>http://first/</update>
    <updatetips>有新版本</updatetips>
    <update>http://127.0.0.1/later/</update>
    <empty></empty>
    <updateXP>http://xp/</updateXP>
  </common>
</root>)");
  UpdateSettings settings;
  EXPECT_EQ(settings.Get(L"update"), L"http://127.0.0.1/later/");
  EXPECT_EQ(settings.Get(L"updatetips"), L"有新版本");
  EXPECT_EQ(settings.Get(L"empty"), L"");
  EXPECT_EQ(settings.Get(L"UPDATE"), L"");
  EXPECT_EQ(settings.Get(L""), L"");
  // Not Windows XP: the plain key is read, never its "XP" form.
  EXPECT_EQ(GetUpdateSetting(L"update"), L"http://127.0.0.1/later/");
}

TEST_F(UpdateSettingsTest, KeyOnlyInItsXpFormReadsEmpty) {
  WriteSettings("<root><common><updateXP>http://xp/</updateXP></common></root>");
  EXPECT_EQ(GetUpdateSetting(L"update"), L"");
  EXPECT_EQ(GetUpdateSetting(L"updateXP"), L"http://xp/");
  int major = 0;
  int minor = 0;
  EXPECT_FALSE(GetWindowsVersion(major, minor));
}

TEST_F(UpdateSettingsTest, FailedLoadIsRetriedAtTheNextLookup) {
  UpdateSettings settings;
  EXPECT_EQ(settings.Get(L"update"), L"");
  WriteSettings("<config><common><update>x</update></common></config>");
  EXPECT_EQ(settings.Load().cause(), "缺少root元素");
  EXPECT_EQ(settings.Get(L"update"), L"");
  WriteSettings("<root><common><update>http://now/</update></common></root>");
  EXPECT_EQ(settings.Get(L"update"), L"http://now/");
}

TEST_F(UpdateSettingsTest, RootWithoutCommonLoadsOnceAndNeverAgain) {
  WriteSettings("<root><update>http://outside/</update></root>");
  UpdateSettings settings;
  EXPECT_TRUE(settings.Load().ok());
  EXPECT_EQ(settings.Get(L"update"), L"");
  WriteSettings("<root><common><update>http://later/</update></common></root>");
  EXPECT_EQ(settings.Get(L"update"), L"");
}

TEST_F(UpdateSettingsTest, PlainFileIsCappedLikeTheEncryptedForm) {
  // Well-formed, padded just past the 64 MiB that the ".yt" form may have.
  const std::string head = "<root><common><update>http://huge/</update></common><!--";
  const std::string tail = "--></root>";
  std::string huge = head + std::string((64 << 20) + 1 - head.size() - tail.size(), 'x') + tail;
  WriteSettings(huge);
  UpdateSettings settings;
  EXPECT_EQ(settings.Load().cause(), "file too large: 67108865 bytes, limit 67108864");
  EXPECT_EQ(settings.Get(L"update"), L"");

  huge.erase(head.size(), 1);
  WriteSettings(huge);
  EXPECT_EQ(settings.Get(L"update"), L"http://huge/") << "exactly at the cap";
}

TEST_F(UpdateSettingsTest, ReadsTheEncryptedForm) {
  folder_.Write("Config/urlconfig.xml.yt",
                EncryptAead("<root><common><update>http://sealed/</update></common></root>"));
  EXPECT_EQ(UpdateSettings().Get(L"update"), L"http://sealed/");
}

}  // namespace
}  // namespace zel
