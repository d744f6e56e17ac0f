/*
 * Tests the file-list readers. ReadListInteger parses like a wide atoi, clamped to the int32
 * range. ReadListSize accepts only plain decimal digits that fit 64 bits, with empty meaning 0.
 * ReadFileListId takes the ID of the top-level filelist element. ReadFileInfo reads one file
 * element, and FileListKey joins a folder, a localpath and a name.
 */
#include "updater/filelist/file_list.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/text/wide_text.h"
#include "tests/support/encrypted_fixtures.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

TEST(FileListTest, IntegersReadLikeTheWideAtoi) {
  struct Case {
    const wchar_t* text;
    std::int32_t expected;
  } cases[] = {
      {L"42", 42},
      {L"  \t+17", 17},
      {L"-8", -8},
      {L"12abc", 12},
      {L"abc", 0},
      {L"", 0},
      {L"- 5", 0},
      {L"0010", 10},
      {L"2147483647", 2147483647},
      {L"99999999999", 2147483647},
      {L"-99999999999", -2147483647 - 1},
  };
  // For example, "12abc" stops at the letter and gives 12, "99999999999" clamps to 2147483647, and
  // "- 5" gives 0.
  for (const auto& c : cases) EXPECT_EQ(ReadListInteger(c.text), c.expected) << c.text;
}

TEST(FileListTest, SizesAreUnsigned64BitNumbers) {
  struct Case {
    const wchar_t* text;
    std::optional<std::uint64_t> size;
  } cases[] = {
      {L"0", 0},
      {L"", 0},
      {L"2147483647", 2147483647},
      {L"2684354560", 2684354560},
      {L"4294967296", 4294967296},
      {L"18446744073709551615", 18446744073709551615u},
      {L"18446744073709551616", std::nullopt},
      {L"-1", std::nullopt},
      {L"+5", std::nullopt},
      {L" 5", std::nullopt},
      {L"12abc", std::nullopt},
      {L"2.5G", std::nullopt},
      {L"abc", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadListSize(c.text), c.size) << c.text;
}

TEST(FileListTest, IdentifierComesFromTheTopLevelFilelist) {
  TempFolder folder;
  // Only the encrypted .yt file exists on disk, yet reading "sealed.xml" yields ID 77.
  folder.Write("sealed.xml.yt", EncryptAead(R"(<filelist ID="77"/>)"));
  struct Case {
    std::wstring path;
    const wchar_t* id;  // empty: none
    const char* cause;  // why there is none
  } cases[] = {
      {folder.Write("plain.xml", R"(<filelist ID="1024"><file name="a"/></filelist>)"), L"1024", ""},
      {folder.Write("noid.xml", "<filelist><file/></filelist>"), L"", "缺少ID属性"},
      {folder.Write("other.xml", R"(<files ID="7"><filelist ID="8"/></files>)"), L"", "缺少filelist元素"},
      {folder.Write("broken.xml", R"(<filelist ID="9">)"), L"", nullptr},
      {folder.Path("missing.xml"), L"", "文件不存在或无法解密"},
      {folder.Path("sealed.xml"), L"77", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(WideToUtf8(c.path));
    StatusOr<std::wstring> id = ReadFileListId(c.path);
    EXPECT_EQ(id.value_or(L""), c.id);
    // The call succeeds exactly in the cases that expect an ID.
    EXPECT_EQ(id.ok(), *c.id != L'\0');
    // The broken file's cause comes from the XML parser, so a null cause skips the text check.
    if (c.cause) {
      EXPECT_EQ(id.status().cause(), c.cause);
    }
  }
}

TEST(FileListTest, EntryAttributesAndKey) {
  XmlDocument document;
  ASSERT_TRUE(
      document.SetDoc(LR"(<filelist ID="3">
    <file MD5="ABC" name="a.dll" localpath="\bin\x86\" remotepath="rel\bin\" restart="1" type=" 2"
          version="1.0.3" zipsize="300" filesize="9x"/>
    <file name="b"/>
  </filelist>)"));
  ASSERT_TRUE(document.FindElem(L"filelist"));
  ASSERT_TRUE(document.IntoElem());
  ASSERT_TRUE(document.FindElem(L"file"));
  FileInfo info = ReadFileInfo(document);
  // Backslashes become slashes and " 2" reads as 2 by the atoi rule. The size rule refuses "9x",
  // so filesize ends as 0.
  EXPECT_EQ(info, (FileInfo{L"ABC", L"a.dll", L"/bin/x86/", L"rel/bin/", 1, 2, L"1.0.3", 300, 0}));
  EXPECT_EQ(FileListKey(L"/opt/app/", info), L"/opt/app/bin/x86/a.dll");

  ASSERT_TRUE(document.FindElem(L"file"));
  // Missing attributes default to empty text and 0.
  EXPECT_EQ(ReadFileInfo(document), (FileInfo{L"", L"b", L"", L"", 0, 0, L"", 0, 0}));
}

}  // namespace
}  // namespace zel
