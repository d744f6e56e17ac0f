/*
 * Tests UpdateSettings, which takes the child elements of <common> under <root> in
 * Config/urlconfig.xml of the program folder, or the encrypted urlconfig.xml.yt. The fixture
 * points the program folder at a temporary folder and resets UpdateSettings::Instance() around
 * each test, so a value loaded in one test never carries into the next. Cases cover lookup rules,
 * when a load is retried, the size cap and the encrypted form.
 */
#include "updater/settings/update_settings.h"

#include <gtest/gtest.h>

#include "platform/app/program_folder.h"
#include "platform/text/wide_text.h"
#include "tests/support/encrypted_fixtures.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

class UpdateSettingsTest : public ::testing::Test {
 protected:
  UpdateSettingsTest() {
    // The folder is overridden before the shared instance is reset, so no later load can read the
    // real program folder.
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
  // Of two update elements the last wins, and the one under <other> is ignored.
  EXPECT_EQ(settings.Get(L"update").value(), L"http://127.0.0.1/later/");
  EXPECT_EQ(settings.Get(L"updatetips").value(), L"有新版本");
  const std::string file = WideToUtf8(folder_.Path("Config/urlconfig.xml"));
  // An empty element counts as missing, and lookups are case-sensitive: UPDATE does not find
  // update.
  EXPECT_EQ(settings.Get(L"empty").status().cause(), "升级配置缺少设置：empty，文件：" + file);
  EXPECT_EQ(settings.Get(L"UPDATE").status().cause(), "升级配置缺少设置：UPDATE，文件：" + file);
  EXPECT_EQ(settings.Get(L"").status().code(), StatusCode::kNotFound);
  // Not Windows XP: the plain key is read, never its "XP" form.
  EXPECT_EQ(GetUpdateSetting(L"update").value(), L"http://127.0.0.1/later/");
}

TEST_F(UpdateSettingsTest, KeyOnlyInItsXpFormReadsEmpty) {
  WriteSettings("<root><common><updateXP>http://xp/</updateXP></common></root>");
  // When only the XP form exists, the plain key is missing; the XP form is found only under its
  // own name.
  EXPECT_FALSE(GetUpdateSetting(L"update").ok());
  EXPECT_EQ(GetUpdateSetting(L"updateXP").value(), L"http://xp/");
}

TEST_F(UpdateSettingsTest, FailedLoadIsRetriedAtTheNextLookup) {
  UpdateSettings settings;
  const std::string file = WideToUtf8(folder_.Path("Config/urlconfig.xml"));
  // A failed load is not remembered: each lookup tries again and reports the file with the cause.
  EXPECT_EQ(settings.Get(L"update").status().cause(), "读取升级配置失败：" + file + ": 文件不存在或无法解密");
  WriteSettings("<config><common><update>x</update></common></config>");
  EXPECT_EQ(settings.Load().cause(), "缺少root元素");
  EXPECT_EQ(settings.Get(L"update").status().cause(), "读取升级配置失败：" + file + ": 缺少root元素");
  WriteSettings("<root><common><update>http://now/</update></common></root>");
  EXPECT_EQ(settings.Get(L"update").value(), L"http://now/");
}

TEST_F(UpdateSettingsTest, RootWithoutCommonLoadsOnceAndNeverAgain) {
  WriteSettings("<root><update>http://outside/</update></root>");
  UpdateSettings settings;
  // A load that succeeds without <common> is kept. Later changes to the file are never read, so
  // the key stays missing.
  EXPECT_TRUE(settings.Load().ok());
  EXPECT_FALSE(settings.Get(L"update").ok());
  WriteSettings("<root><common><update>http://later/</update></common></root>");
  EXPECT_FALSE(settings.Get(L"update").ok());
}

TEST_F(UpdateSettingsTest, PlainFileIsCappedLikeTheEncryptedForm) {
  // Well-formed, padded just past the 64 MiB that the ".yt" form may have.
  const std::string head = "<root><common><update>http://huge/</update></common><!--";
  const std::string tail = "--></root>";
  // The file totals (64 << 20) + 1 = 67108865 bytes, one over the cap.
  std::string huge = head + std::string((64 << 20) + 1 - head.size() - tail.size(), 'x') + tail;
  WriteSettings(huge);
  UpdateSettings settings;
  EXPECT_EQ(settings.Load().cause(), "urlconfig.xml: 67108865 bytes, larger than 67108864");
  EXPECT_FALSE(settings.Get(L"update").ok());

  // Removing one padding byte leaves 67108864 bytes, exactly the cap, and that file loads.
  huge.erase(head.size(), 1);
  WriteSettings(huge);
  EXPECT_EQ(settings.Get(L"update").value(), L"http://huge/") << "exactly at the cap";
}

TEST_F(UpdateSettingsTest, ReadsTheEncryptedForm) {
  folder_.Write("Config/urlconfig.xml.yt",
                EncryptAead("<root><common><update>http://sealed/</update></common></root>"));
  EXPECT_EQ(UpdateSettings().Get(L"update").value(), L"http://sealed/");
}

}  // namespace
}  // namespace zel
