#include "platform/text/wide_text.h"

#include <gtest/gtest.h>

namespace zel {
namespace {

TEST(WideTextTest, RoundTripsChineseAndAstralText) {
  const std::string utf8 = "正在下载 \xF0\x9F\x98\x80 ok";
  std::wstring wide = Utf8ToWide(utf8);
  EXPECT_EQ(wide, L"正在下载 \U0001F600 ok");
  EXPECT_EQ(WideToUtf8(wide), utf8);
}

TEST(WideTextTest, ReplacesInvalidSequencesInsteadOfFailing) {
  struct Case {
    std::string input;
    std::wstring expected;
  } cases[] = {
      {"a\xFF"
       "b",
       L"a\uFFFDb"},
      {"\xC3", L"\uFFFD"},
      {"\xED\xA0\x80", L"\uFFFD"},
      {"", L""},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8ToWide(c.input), c.expected) << c.input;
  EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0xD800))), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace zel
