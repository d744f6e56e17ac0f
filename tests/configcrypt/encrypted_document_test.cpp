/*
 * Tests how LoadEncryptedDocument picks between a plain file and its ".yt" encrypted copy and
 * decrypts the two encrypted forms, the current AEAD form and the older AES form. Table cases each
 * write their files into a fresh temp folder, load the plain file's path and compare the result
 * and the root element's text. Other tests cover paths that contain ".yt", the two decryptors
 * called directly, and random, cut or oversized input.
 */
#include "configcrypt/encrypted_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>

#include "tests/support/encrypted_fixtures.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

struct LoadCase {
  const char* name;
  // An empty optional means the file is not written at all.
  std::optional<std::string> plain;      // bytes of "conf.xml"
  std::optional<std::string> encrypted;  // bytes of "conf.xml.yt"
  bool expected;
  std::wstring expected_data;  // text of the root element when loaded
};

// Flips the lowest bit of one byte, so the file differs from a valid one by a single bit.
std::string Flipped(std::string bytes, size_t index) {
  bytes[index] = static_cast<char>(bytes[index] ^ 0x01);
  return bytes;
}

std::vector<LoadCase> LoadCases() {
  const std::string xml = "<root>plain</root>";
  return {
      {"PlainPresent", xml, EncryptAead("<root>secret</root>"), true, L"plain"},
      {"MalformedPlainDoesNotFallBack", "<root>", EncryptAead("<root>secret</root>"), false, L""},
      {"NothingThere", std::nullopt, std::nullopt, false, L""},
      {"CurrentForm", std::nullopt, EncryptAead("<root>secret</root>"), true, L"secret"},
      {"CurrentFormChinese", std::nullopt, EncryptAead("<root>中文</root>"), true, L"中文"},
      {"WrongTagFallsThroughAndFails", std::nullopt, Flipped(EncryptAead("<root>secret</root>"), 20), false, L""},
      {"WrongTagOnWholeBlocksFails", std::nullopt, Flipped(EncryptAead("<root>abcdefghijk</root>"), 40), false, L""},
      {"EmptyPlainTextIs28BytesAndFails", std::nullopt, EncryptAead(""), false, L""},
      {"OlderForm", std::nullopt, EncryptLegacyAes(PadForLegacyAes("<root>old</root>")), true, L"old"},
      {"OlderFormOnlyPadding", std::nullopt, EncryptLegacyAes(std::string(16, '\x10')), false, L""},
      {"OlderFormLastByteZeroKeepsAllUpToNul", std::nullopt,
       EncryptLegacyAes(std::string("<root>z</root>") + std::string(2, '\0')), true, L"z"},
      {"OlderFormLastByteAbove16KeepsAll", std::nullopt, EncryptLegacyAes("<r>012345678</r>"), true, L"012345678"},
      {"NulInTheMiddleCutsTheText", std::nullopt, EncryptAead(std::string("<root>a</root>\0<broken", 23)), true, L"a"},
      {"EmptyEncryptedFile", std::nullopt, std::string(), false, L""},
      {"OlderFormNotWholeBlocks", std::nullopt, EncryptLegacyAes(PadForLegacyAes("<root>old</root>")).substr(0, 31),
       false, L""},
  };
}

TEST(LoadEncryptedDocumentTest, ChoosesFormAndDecryptsAsTable) {
  for (const auto& c : LoadCases()) {
    TempFolder folder;
    if (c.plain) folder.Write("conf.xml", *c.plain);
    if (c.encrypted) folder.Write("conf.xml.yt", *c.encrypted);
    XmlDocument doc;
    bool loaded = LoadEncryptedDocument(doc, folder.Path("conf.xml"));
    EXPECT_EQ(loaded, c.expected) << c.name;
    // Only a successful load is checked for its text.
    if (loaded && c.expected) {
      ASSERT_TRUE(doc.FindElem()) << c.name;
      EXPECT_EQ(doc.GetData(), c.expected_data) << c.name;
    }
  }
}

TEST(LoadEncryptedDocumentTest, PathContainingYtIsOnlyDecryptedAndGetsNoSecondSuffix) {
  TempFolder folder;
  folder.Write("conf.xml.yt", EncryptAead("<root>end</root>"));
  folder.Write("dir.ytx/conf.xml", "<root>plain</root>");
  folder.Write("dir.ytx/other.xml", EncryptAead("<root>inside</root>"));

  XmlDocument doc;
  // A path ending in ".yt" is decrypted as it is, not looked up as "conf.xml.yt.yt".
  ASSERT_TRUE(LoadEncryptedDocument(doc, folder.Path("conf.xml.yt")));
  doc.FindElem();
  EXPECT_EQ(doc.GetData(), L"end");

  // The plain file exists, but with ".yt" in a folder name the path is only decrypted, and its
  // plain bytes fail.
  EXPECT_FALSE(LoadEncryptedDocument(doc, folder.Path("dir.ytx/conf.xml")));
  ASSERT_TRUE(LoadEncryptedDocument(doc, folder.Path("dir.ytx/other.xml")));
  doc.FindElem();
  EXPECT_EQ(doc.GetData(), L"inside");
}

TEST(LoadEncryptedDocumentTest, DecryptorsReportTextOfEachForm) {
  TempFolder folder;
  std::wstring text;
  EXPECT_TRUE(DecryptAeadFile(folder.Write("a.yt", EncryptAead("")), text));
  EXPECT_EQ(text, L"");
  // 27 bytes, one fewer than an empty plain text's 28 in the current form, are too short.
  EXPECT_FALSE(DecryptAeadFile(folder.Write("b.yt", std::string(27, 'x')), text));
  EXPECT_FALSE(DecryptAeadFile(folder.Path("absent.yt"), text));

  EXPECT_TRUE(DecryptLegacyAesFile(folder.Write("c.yt", EncryptLegacyAes(std::string(16, '\x10'))), text));
  EXPECT_EQ(text, L"");
  EXPECT_TRUE(
      DecryptLegacyAesFile(folder.Write("d.yt", EncryptLegacyAes(std::string("abc") + std::string(13, '\x11'))), text));
  EXPECT_EQ(text, L"abc" + std::wstring(13, L'\x11'));
  EXPECT_FALSE(DecryptLegacyAesFile(folder.Write("e.yt", ""), text));
  EXPECT_FALSE(DecryptLegacyAesFile(folder.Path("absent.yt"), text));
}

TEST(LoadEncryptedDocumentTest, BadInputGivesFalseAndNeverCrashes) {
  TempFolder folder;
  // A fixed seed makes the noise the same on every run.
  std::mt19937 random(1234);
  const std::string valid = EncryptAead("<root><common><update>http://127.0.0.1/</update></common></root>");
  for (size_t length = 0; length < 200; ++length) {
    std::string noise(length, '\0');
    for (auto& byte : noise) byte = static_cast<char>(random());
    XmlDocument doc;
    EXPECT_FALSE(LoadEncryptedDocument(doc, folder.Write("noise.xml.yt", noise))) << length;
    // Every prefix of a valid file, from empty up to one byte short, must fail too.
    if (length < valid.size()) {
      EXPECT_FALSE(LoadEncryptedDocument(doc, folder.Write("cut.xml.yt", valid.substr(0, length)))) << length;
    }
  }

  auto huge = folder.path() / "huge.xml.yt";
  folder.Write("huge.xml.yt", "");
  // A zero-filled file of 64 MiB plus 16 bytes is refused.
  std::filesystem::resize_file(huge, (64u << 20) + 16);
  XmlDocument doc;
  EXPECT_FALSE(LoadEncryptedDocument(doc, folder.Path("huge.xml.yt")));
}

}  // namespace
}  // namespace zel
