/*
 * Tests XmlDocument's cursor-style walk: FindElem steps through the siblings of the current level,
 * by name or not, IntoElem and OutOfElem move down and up a level, and GetTagName, GetData and
 * GetAttrib read the element last found. Loading raw bytes in several encodings and failed parses
 * are covered too.
 */
#include "platform/xml/xml_document.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(XmlDocumentTest, WalksLevelsLikeTheConfigurationReaders) {
  XmlDocument doc;
  ASSERT_TRUE(
      doc.SetDoc(L"<?xml version=\"1.0\"?><root><common><update> http://a/ </update>"
                 L"<empty/><tips>x &amp; y</tips></common><other/></root>"));
  ASSERT_TRUE(doc.FindElem(L"root"));
  ASSERT_TRUE(doc.IntoElem());
  ASSERT_TRUE(doc.FindElem(L"common"));
  ASSERT_TRUE(doc.IntoElem());
  // With no name, FindElem takes the next sibling whatever its tag.
  ASSERT_TRUE(doc.FindElem());
  EXPECT_EQ(doc.GetTagName(), L"update");
  // Data keeps its surrounding spaces.
  EXPECT_EQ(doc.GetData(), L" http://a/ ");
  ASSERT_TRUE(doc.FindElem());
  EXPECT_EQ(doc.GetData(), L"");
  ASSERT_TRUE(doc.FindElem());
  EXPECT_EQ(doc.GetData(), L"x & y");
  // Past the last child, FindElem fails.
  EXPECT_FALSE(doc.FindElem());
  ASSERT_TRUE(doc.OutOfElem());
  EXPECT_EQ(doc.GetTagName(), L"common");
  ASSERT_TRUE(doc.FindElem(L"other"));
  ASSERT_TRUE(doc.OutOfElem());
  // Already at the top level, OutOfElem fails.
  EXPECT_FALSE(doc.OutOfElem());
}

TEST(XmlDocumentTest, ReadsAttributesAndSkipsOtherNames) {
  XmlDocument doc;
  ASSERT_TRUE(doc.SetDoc(L"<filelist ID=\"12\"><x/><file name=\"a.dll\"/><file name=\"中.txt\"/></filelist>"));
  ASSERT_TRUE(doc.FindElem(L"filelist"));
  EXPECT_EQ(doc.GetAttrib(L"ID"), L"12");
  EXPECT_EQ(doc.GetAttrib(L"missing"), L"");
  doc.IntoElem();
  ASSERT_TRUE(doc.FindElem(L"file"));
  EXPECT_EQ(doc.GetAttrib(L"name"), L"a.dll");
  ASSERT_TRUE(doc.FindElem(L"file"));
  EXPECT_EQ(doc.GetAttrib(L"name"), L"中.txt");
  EXPECT_FALSE(doc.FindElem(L"file"));
  // Resetting goes back before the level's first sibling, so x is found although the cursor had
  // passed it.
  doc.ResetMainPos();
  EXPECT_TRUE(doc.FindElem(L"x"));
}

TEST(XmlDocumentTest, LoadsFilesInUtf8AndUtf16) {
  const std::string utf8 = "<root><a>中文</a></root>";
  // UTF-16LE with its byte order mark, low byte first.
  std::string utf16le = "\xFF\xFE";
  for (wchar_t c : std::wstring(L"<root><a>中文</a></root>")) {
    utf16le += static_cast<char>(c & 0xFF);
    utf16le += static_cast<char>(c >> 8);
  }
  for (const auto& bytes : {utf8, "\xEF\xBB\xBF" + utf8, utf16le}) {
    XmlDocument doc;
    ASSERT_TRUE(doc.LoadBytes(bytes));
    ASSERT_TRUE(doc.FindElem(L"root"));
    doc.IntoElem();
    ASSERT_TRUE(doc.FindElem(L"a"));
    EXPECT_EQ(doc.GetData(), L"中文");
  }
}

TEST(XmlDocumentTest, FailuresLeaveAnEmptyDocumentAndAReason) {
  XmlDocument doc;
  // Empty input, an unclosed element and text with no element each fail.
  for (const auto& text : {std::wstring(L""), std::wstring(L"<root>"), std::wstring(L"plain text")}) {
    EXPECT_FALSE(doc.SetDoc(text));
    EXPECT_FALSE(doc.GetError().empty());
    EXPECT_FALSE(doc.FindElem());
  }
  // A later successful parse clears the reason.
  ASSERT_TRUE(doc.SetDoc(L"<root/>"));
  EXPECT_TRUE(doc.GetError().empty());
}

}  // namespace
}  // namespace zel
