/*
 * Checks FormatConfigured, which fills a printf-like wide format with FormatArgument values and
 * gives nullopt instead of text for any format it does not accept. It also checks
 * FormatConfiguredWithAll, which further requires every argument to be used. Conversions must
 * match their arguments in order and type: integers take %d or %u, texts %s or %ls.
 */
#include "datacom/kit/configured_format.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zel {
namespace {

TEST(FormatConfiguredTest, OnlyTheExpectedPlaceholdersAreSubstituted) {
  struct Case {
    const wchar_t* format;
    std::optional<std::wstring> expected;
  } cases[] = {
      {L"\u6743\u9650\u4E0D\u8DB3%d%s",
       L"\u6743\u9650\u4E0D\u8DB3"
       L"3\u5929"},
      {L"%d\u5929%ls", L"3\u5929\u5929"},
      {L"%05d|%-3s|%.1s", std::nullopt},
      {L"%05d|%-3s|", L"00003|\u5929  |"},
      {L"100%% %d", L"100% 3"},
      {L"no placeholders", L"no placeholders"},
      {L"%d", L"3"},
      {L"", L""},
      // Hostile or wrong formats.
      {L"%n%s%s%s%s", std::nullopt},
      {L"%s%d", std::nullopt},
      {L"%d%s%s", std::nullopt},
      {L"%p", std::nullopt},
      {L"%*d", std::nullopt},
      {L"%lld", std::nullopt},
      {L"%x", std::nullopt},
      {L"%f", std::nullopt},
      {L"%d%", std::nullopt},
      {L"%99999999999d", std::nullopt},
      {L"%.5000d", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.format)));
    EXPECT_EQ(FormatConfigured(c.format, {FormatArgument(int64_t{3}), FormatArgument(L"\u5929")}), c.expected);
  }
}

TEST(FormatConfiguredTest, WidthsAndTypesAreChecked) {
  // A width of 4096 is accepted and pads the result to exactly that length.
  EXPECT_EQ(FormatConfigured(L"%4096d", {FormatArgument(int64_t{1})})->size(), 4096u);
  EXPECT_EQ(FormatConfigured(L"%u", {FormatArgument(int64_t{7})}), L"7");
  EXPECT_EQ(FormatConfigured(L"%s", {FormatArgument(int64_t{7})}), std::nullopt);
  EXPECT_EQ(FormatConfigured(L"%d", {FormatArgument(L"7")}), std::nullopt);
  EXPECT_EQ(FormatConfigured(L"%s", {}), std::nullopt);
}

TEST(FormatConfiguredTest, AFormatThatMustTakeEveryArgumentRefusesOneThatLeavesSomeOver) {
  struct Case {
    const wchar_t* format;
    std::optional<std::wstring> expected;
  } cases[] = {
      {L"https://pay.test/%s?a=%s&b=%ls", L"https://pay.test/g?a=x&b=y"},
      {L"https://pay.test/%s?a=%s", std::nullopt},
      {L"", std::nullopt},
      {L"%s%s%s%s", std::nullopt},
      {L"%n%s%s%s%s", std::nullopt},
      {L"%d%s%s", std::nullopt},
      {L"100%% %s%s%s", L"100% gxy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.format)));
    EXPECT_EQ(FormatConfiguredWithAll(c.format, {FormatArgument(L"g"), FormatArgument(L"x"), FormatArgument(L"y")}),
              c.expected);
  }
}

}  // namespace
}  // namespace zel
