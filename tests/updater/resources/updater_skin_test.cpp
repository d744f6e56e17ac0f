/*
 * Checks that UpdaterSkinArchive returns a ZIP archive, judged by its leading local-header
 * signature. Each theme, image and language file must also appear by name somewhere in its bytes,
 * since ZIP stores entry names uncompressed.
 */
#include "updater/resources/updater_skin.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zel {
namespace {

TEST(UpdaterSkinTest, EmbeddedArchiveHoldsTheWindowsSkin) {
  auto archive = UpdaterSkinArchive();
  std::string_view bytes(reinterpret_cast<const char*>(archive.data()), archive.size());
  ASSERT_TRUE(bytes.starts_with("PK\x03\x04"));
  // Entry names are stored as they stand in the archive's directory.
  for (std::string_view name :
       {"resources/themes/default/global.xml", "resources/themes/default/Updater/Updater.xml",
        "resources/themes/default/Updater/images/bk_head.png", "resources/themes/default/Updater/images/bg.png",
        "resources/themes/default/Updater/images/fg.png", "resources/lang/zh_CN/gdstrings.ini",
        "resources/lang/en_US/gdstrings.ini"}) {
    EXPECT_NE(bytes.find(name), std::string_view::npos) << name;
  }
}

}  // namespace
}  // namespace zel
