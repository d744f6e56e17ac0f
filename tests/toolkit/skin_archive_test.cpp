/*
 * Exercises the global skin archive opened from a memory buffer, and toolkit Startup reading theme
 * files from it. The tests cover exact-name reads, the archive keeping its own copy, replacement
 * by a second open, and rejection of non-zip or truncated bytes. They also check that a corrupted
 * entry is refused, and that fonts, colours, classes and language strings are parsed. Each test
 * closes the archive at its end, because the open archive is shared state.
 */
#include "toolkit/skin_archive.h"

#include <gtest/gtest.h>

#include "tests/toolkit/test_skin.h"
#include "toolkit/toolkit.h"

namespace zel::ui {
namespace {

TEST(SkinArchiveTest, ReadsEntriesFromMemory) {
  std::string big(200000, 'x');
  // Builds a short entry, a 200000-byte one and an empty one, all read back below.
  std::string zip = ZipBytes({{"resources/a.txt", "alpha"}, {"resources/big.bin", big}, {"empty", ""}});
  ASSERT_TRUE(OpenSkinArchive(zip.data(), zip.size(), ""));
  zip.assign(zip.size(), '\0');  // the archive keeps its own copy
  EXPECT_TRUE(IsSkinArchiveOpen());

  std::string bytes;
  ASSERT_TRUE(ReadSkinFile("resources/a.txt", bytes));
  EXPECT_EQ(bytes, "alpha");
  ASSERT_TRUE(ReadSkinFile("resources/big.bin", bytes));
  EXPECT_EQ(bytes, big);
  ASSERT_TRUE(ReadSkinFile("empty", bytes));
  EXPECT_EQ(bytes, "");
  EXPECT_FALSE(ReadSkinFile("resources/A.txt", bytes)) << "names are compared exactly";
  EXPECT_FALSE(ReadSkinFile("missing", bytes));

  CloseSkinArchive();
  EXPECT_FALSE(IsSkinArchiveOpen());
  // Once closed, reads fail even for names that existed.
  EXPECT_FALSE(ReadSkinFile("resources/a.txt", bytes));
}

TEST(SkinArchiveTest, OpeningAnotherArchiveClosesTheFirst) {
  std::string first = ZipBytes({{"one", "1"}});
  std::string second = ZipBytes({{"two", "2"}});
  ASSERT_TRUE(OpenSkinArchive(first.data(), first.size(), ""));
  // The second open, without a close in between, replaces the first archive.
  ASSERT_TRUE(OpenSkinArchive(second.data(), second.size(), ""));
  std::string bytes;
  EXPECT_FALSE(ReadSkinFile("one", bytes));
  EXPECT_TRUE(ReadSkinFile("two", bytes));
  CloseSkinArchive();
}

TEST(SkinArchiveTest, RejectsBytesThatAreNoArchive) {
  std::string zip = ZipBytes({{"one", "1"}});
  // Rejected inputs: plain text, no bytes, and the first half of a valid archive. Each must also
  // leave no archive open.
  for (const std::string& bytes : {std::string("not a zip"), std::string(), zip.substr(0, zip.size() / 2)}) {
    EXPECT_FALSE(OpenSkinArchive(bytes.data(), bytes.size(), ""));
    EXPECT_FALSE(IsSkinArchiveOpen());
  }
}

TEST(SkinArchiveTest, DamagedEntryIsNotReturned) {
  std::string content(5000, 'a');
  std::string zip = ZipBytes({{"entry", content}});
  // Deflated "aaaa..." is short; flipping a byte in its data breaks the stream or the CRC. The data
  // follows the 30-byte local header, the name and the extra field.
  auto word = [&](size_t at) {
    return static_cast<size_t>(static_cast<unsigned char>(zip[at])) |
           static_cast<size_t>(static_cast<unsigned char>(zip[at + 1])) << 8;
  };
  // The local header is 30 bytes; its name length sits at offset 26 and its extra-field length at
  // 28, little-endian. For name "entry" the data starts at 35 plus the extra length.
  size_t data_start = 30 + word(26) + word(28);
  // Flips the third byte of the deflated data.
  zip[data_start + 2] ^= 0x55;
  // Open still succeeds; the damage shows only when the entry is read.
  ASSERT_TRUE(OpenSkinArchive(zip.data(), zip.size(), ""));
  std::string bytes;
  EXPECT_FALSE(ReadSkinFile("entry", bytes));
  CloseSkinArchive();
}

TEST(ToolkitStartupTest, NeedsTheThemesGlobalFile) {
  std::string zip = ZipBytes({{"resources/themes/other/global.xml", "<Global/>"}});
  ASSERT_TRUE(OpenSkinArchive(zip.data(), zip.size(), ""));
  // Default options do not reach themes/other, so Startup fails. Naming the root, that theme and a
  // language folder succeeds.
  EXPECT_FALSE(Startup(StartupOptions{}));
  EXPECT_TRUE(Startup(StartupOptions{"resources", "themes/other", "lang/zh_CN"}));
  EXPECT_EQ(ThemePath(L"Updater/Updater.xml"), "resources/themes/other/Updater/Updater.xml");
  Shutdown();
  CloseSkinArchive();

  // A present but unparsable global.xml also makes Startup fail.
  std::string broken = ZipBytes({{"resources/themes/default/global.xml", "<Global><Font"}});
  ASSERT_TRUE(OpenSkinArchive(broken.data(), broken.size(), ""));
  EXPECT_FALSE(Startup(StartupOptions{}));
  CloseSkinArchive();
}

TEST(ToolkitStartupTest, ReadsFontsColoursClassesAndTexts) {
  std::string zip = ZipBytes({
      {"resources/themes/default/global.xml",
       R"(<Global><Font id="system_14" name="WenQuanYi Micro Hei" size="14" bold="true"/>
          <TextColor name="red" value="#FFFF0000"/><TextColor name="bad" value="red"/>
          <Class name="btn_wnd_min" width="30" text="-"/></Global>)"},
      {"resources/lang/en_US/gdstrings.ini", "[strings]\nSTRID_OK=OK\n"},
  });
  ASSERT_TRUE(OpenSkinArchive(zip.data(), zip.size(), ""));
  // The root is given with a trailing slash here and still resolves.
  ASSERT_TRUE(Startup(StartupOptions{"resources/", "themes/default", "lang/en_US"}));

  FontSpec font = GetFont(L"system_14");
  EXPECT_EQ(font.family, L"WenQuanYi Micro Hei");
  EXPECT_EQ(font.pixel_size, 14);
  EXPECT_TRUE(font.bold);
  // An unknown font id yields a default with pixel size 12.
  EXPECT_EQ(GetFont(L"missing").pixel_size, 12);

  // A name from global.xml resolves to its colour. "bad" does not, because its value "red" is not
  // hex.
  EXPECT_EQ(ParseColor(L"red"), Color::FromArgb(0xFFFF0000));
  EXPECT_EQ(ParseColor(L"#80112233"), Color::FromArgb(0x80112233));
  // Six hex digits get alpha FF. Five digits, or non-hex digits, give nullopt.
  EXPECT_EQ(ParseColor(L"#112233"), Color::FromArgb(0xFF112233));
  EXPECT_EQ(ParseColor(L"bad"), std::nullopt);
  EXPECT_EQ(ParseColor(L"#12345"), std::nullopt);
  EXPECT_EQ(ParseColor(L"#GG112233"), std::nullopt);

  std::vector<std::wstring> applied;
  EXPECT_TRUE(ForEachClassAttribute(L"btn_wnd_min", [&](const std::wstring& name, const std::wstring& value) {
    applied.push_back(name + L"=" + value);
  }));
  // Class attributes arrive in document order.
  EXPECT_EQ(applied, (std::vector<std::wstring>{L"width=30", L"text=-"}));
  EXPECT_FALSE(ForEachClassAttribute(L"none", [](const std::wstring&, const std::wstring&) {}));

  EXPECT_EQ(GetLanguageText(L"STRID_OK"), L"OK");
  EXPECT_EQ(GetLanguageText(L"STRID_NONE"), L"");
  Shutdown();
  // After Shutdown the language strings are gone.
  EXPECT_EQ(GetLanguageText(L"STRID_OK"), L"");
  CloseSkinArchive();
}

}  // namespace
}  // namespace zel::ui
