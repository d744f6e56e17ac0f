/*
 * Tests the text helpers: a UTF-8 decoder into wchar_t units and an encoder back, a converter that
 * replaces bad bytes, printf-style formatting into new narrow and wide strings, a hex-with-XOR
 * decipher and a comma splitter. The codec tests are tables of byte strings paired with unit
 * strings, named so that a failing row shows in the message. Both codec directions work one unit
 * at a time. A code point above U+FFFF therefore decodes to a single wchar_t, which needs a 32-bit
 * wchar_t, and a surrogate pair encodes as two separate three-byte sequences.
 */
#include "datacom/kit/shared_text.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zel {
namespace {

using namespace std::string_literals;

// One row of the codec tables: the UTF-8 bytes and the wide units expected to match them, plus a
// name for the failure message.
struct CodecCase {
  const char* name;
  std::string bytes;
  std::wstring units;
};

TEST(DecodeUtf8Test, EachLeadByteYieldsOneUnitOfItsLength) {
  // The lead byte alone fixes the length, and the bits of the following bytes are joined without
  // checking them. 0x80 0x41 is read as a two-byte sequence, (0x80 & 0x1F) << 6 | (0x41 & 0x3F) =
  // 0x01, and 0xC3 0x41 gives 0x03 << 6 | 0x01 = 0xC1. A sequence cut off by the end stops the
  // text, and so does one that decodes to zero. The overlong 0xC0 0x80 therefore ends it just like
  // a real NUL. Bytes 0xF8 to 0xFF are dropped one by one.
  const CodecCase cases[] = {
      {"ascii", "Ab1", L"Ab1"},
      {"two bytes", "\xC3\xA9", L"\u00E9"},
      {"three bytes", "\xEF\xBC\x88", L"\uFF08"},
      {"four bytes keep the whole code point", "\xF0\x9F\x98\x80", std::wstring(1, wchar_t{0x1F600})},
      {"continuation byte counts as a two-byte lead", "\x80\x41", std::wstring(1, wchar_t{0x01})},
      {"continuation bytes are not checked", "\xC3\x41", std::wstring(1, wchar_t{0xC1})},
      {"lead bytes from F8 on are skipped",
       "a\xF8\xFF"
       "b",
       L"ab"},
      {"a sequence cut short ends the text", "a\xE4\xB8", L"a"},
      {"a cut four-byte sequence ends the text", "ab\xF0\x9F\x98", L"ab"},
      {"a NUL ends the text", "ab\0cd"s, L"ab"},
      {"an overlong NUL ends the text too",
       "ab\xC0\x80"
       "cd",
       L"ab"},
      {"empty", "", L""},
      {"mixed", "x\xE4\xB8\xAD\xC3\xA9y", L"x\u4E2D\u00E9y"},
  };
  for (const CodecCase& c : cases) EXPECT_EQ(DecodeUtf8(c.bytes), c.units) << c.name;
}

TEST(EncodeUtf8Test, EachUnitIsEncodedByItself) {
  // 0x7FF is the largest value that fits in two bytes. The surrogate 0xD83D is encoded like any
  // other 16-bit value, in three bytes. 0x7FFFFFFF is no code point, and it is expected to become
  // EF BF BD, the UTF-8 form of U+FFFD. L"ab\0cd"s keeps the zero inside the wstring, so stopping
  // there is the encoder's own rule.
  const CodecCase cases[] = {
      {"ascii", "Ab1", L"Ab1"},
      {"two bytes", "\xC3\xA9", L"\u00E9"},
      {"largest two-byte unit", "\xDF\xBF", std::wstring(1, wchar_t{0x7FF})},
      {"three bytes", "\xE4\xB8\xAD", L"\u4E2D"},
      {"a lone surrogate takes three bytes", "\xED\xA0\xBD", std::wstring(1, wchar_t{0xD83D})},
      {"a surrogate pair takes two three-byte sequences", "\xED\xA0\xBD\xED\xB8\x80",
       std::wstring{wchar_t{0xD83D}, wchar_t{0xDE00}}},
      {"a character above U+FFFF takes four bytes", "\xF0\x9F\x98\x80", std::wstring(1, wchar_t{0x1F600})},
      {"a zero unit ends the text", "ab", L"ab\0cd"s},
      {"no code point at all", "\xEF\xBF\xBD", std::wstring(1, static_cast<wchar_t>(0x7FFFFFFF))},
      {"empty", "", L""},
  };
  for (const CodecCase& c : cases) EXPECT_EQ(EncodeUtf8(c.units), c.bytes) << c.name;
}

TEST(EncodeUtf8Test, GivesBackWhatDecodeUtf8Read) {
  // F7 BF BF BF decodes to 0x1FFFFF, above U+10FFFF, and ED A0 80 is a lone surrogate; both come
  // back byte for byte because neither direction rejects them.
  for (std::string bytes : {"\xF0\x9F\x98\x80 \xE4\xB8\xAD\xC3\xA9", "\xF7\xBF\xBF\xBF", "\xED\xA0\x80"}) {
    EXPECT_EQ(EncodeUtf8(DecodeUtf8(bytes)), bytes);
  }
}

// Unlike DecodeUtf8, which skips a byte from 0xF8 on, this converter puts U+FFFD in place of the
// invalid 0xFF and carries on to the next byte.
TEST(Utf8ToWideUpToNulTest, ConvertsUpToTheFirstNul) {
  EXPECT_EQ(Utf8ToWideUpToNul("\xE4\xB8\xAD\xE6\x96\x87"), L"\u4E2D\u6587");
  EXPECT_EQ(Utf8ToWideUpToNul("ab\0cd"s), L"ab");
  EXPECT_EQ(Utf8ToWideUpToNul("a\xFF"
                              "b"),
            L"a\uFFFD"
            L"b");
  EXPECT_EQ(Utf8ToWideUpToNul(""), L"");
}

TEST(StringFormatTest, NarrowFormatsIntoANewText) {
  EXPECT_EQ(StringFormat("{\"tradingDay\":\"%s\"}", "1700000000"), "{\"tradingDay\":\"1700000000\"}");
  // "%05.1f" pads to five characters with zeros, and the test expects the tie 2.25 to print as
  // 2.2.
  EXPECT_EQ(StringFormat("%d-%05.1f", -7, 2.25), "-7-002.2");
  EXPECT_EQ(StringFormat("%s", ""), "");
  // An argument of 5000 characters checks that the result is not cut at some fixed size.
  std::string long_text(5000, 'x');
  EXPECT_EQ(StringFormat("[%s]", long_text.c_str()), "[" + long_text + "]");
}

TEST(StringFormatTest, WideFormatsIntoANewTextOfAnyLength) {
  EXPECT_EQ(StringFormat(L"needlogin=%d;", 1), L"needlogin=1;");
  EXPECT_EQ(StringFormat(L"needlogin=%d;", 0), L"needlogin=0;");
  EXPECT_EQ(StringFormat(L"%ls\u7EED\u8D39%d\u5929", L"\u4F1A\u5458", 30),
            L"\u4F1A\u5458\u7EED\u8D39"
            L"30\u5929");
  // 100000 wide units check the same for the wide overload.
  std::wstring long_text(100000, L'\u4E2D');
  EXPECT_EQ(StringFormat(L"<%ls>", long_text.c_str()), L"<" + long_text + L">");
}

// The formats of this system mean wide text by "%s" and a wide character by "%c" in a wide format.
TEST(StringFormatTest, WideSTakesWideText) {
  struct Case {
    const wchar_t* format;
    const wchar_t* expected;
  } cases[] = {
      {L"\u6743\u9650\u4E0D\u8DB3%d%s",
       L"\u6743\u9650\u4E0D\u8DB3"
       L"3\u5929"},
      {L"[%-4s]", L"[\u5929   ]"},
      {L"[%.0s]", L"[]"},
      {L"100%%s %d%s", L"100%s 3\u5929"},
      {L"%ls%d",
       L"\u5929"
       L"3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.format)));
    // Arguments must follow the format's order: formats starting with %ls take text then number,
    // other formats with %d take number then text, and the rest take only text. "100%%s" is a
    // literal percent sign followed by the letter s, not a conversion.
    if (std::wstring_view(c.format).starts_with(L"%ls")) {
      EXPECT_EQ(StringFormat(c.format, L"\u5929", 3), c.expected);
    } else if (std::wstring_view(c.format).find(L"%d") != std::wstring_view::npos) {
      EXPECT_EQ(StringFormat(c.format, 3, L"\u5929"), c.expected);
    } else {
      EXPECT_EQ(StringFormat(c.format, L"\u5929"), c.expected);
    }
  }
  // In a wide format, %c takes a wchar_t just as %lc does.
  EXPECT_EQ(StringFormat(L"%c%lc", L'\u4E2D', L'\u6587'), L"\u4E2D\u6587");
}

TEST(StringFormatTest, AFormatThatCannotBePrintedGivesTheEmptyText) {
  // Wide text that is no character does not convert to narrow text.
  const wchar_t not_a_character[] = {static_cast<wchar_t>(0x7FFFFFFF), 0};
  EXPECT_EQ(StringFormat("%ls", not_a_character), "");
  // A null format pointer is expected to give the empty text in both widths.
  EXPECT_EQ(StringFormat(static_cast<const char*>(nullptr)), "");
  EXPECT_EQ(StringFormat(static_cast<const wchar_t*>(nullptr)), L"");
}

// Worked example for the first case: the key "k1" repeats over the pairs of "5b015b03". 0x5B ^ 'k'
// (0x6B) = 0x30, then 0x01 ^ '1' (0x31) = 0x30, then again 0x30, and 0x03 ^ 0x31 = 0x32, giving
// "0002". Each pair is read as a number that may start with a blank or a sign and ends at the
// first non-digit, and only its low 8 bits count, so "-1" gives 0xFF. Text of odd length, or an
// empty key, gives empty output.
TEST(DecipherHexXorTest, XorsEachByteWithTheKeyByteAtItsPosition) {
  struct Case {
    const char* name;
    std::string key;
    std::string hex;
    std::string bytes;
  } cases[] = {
      {"key shorter than the text repeats", "k1", "5b015b03", "\x30\x30\x30\x32"},
      {"upper and lower case digits", "\x01", "fFAa0a", "\xFE\xAB\x0B"},
      {"zero byte stays in the text", "A", "4142", "\0\x03"s},
      {"a blank before a digit is allowed", "\x00"s, " f", "\x0F"},
      {"a sign is allowed and only the low 8 bits count", "\x00"s, "-1+f", "\xFF\x0F"},
      {"a pair ends at its first non-digit", "\x00"s, "1g", "\x01"},
      {"empty key", "", "4142", ""},
      {"empty text", "k", "", ""},
      {"odd length is not converted at all", "k", "zz4", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DecipherHexXor(c.key, c.hex), c.bytes) << c.name;
}

TEST(DecipherHexXorTest, APairWithoutADigitThrowsInvalidArgument) {
  // "41zz" has a valid first pair, so the throw from the second pair means no partial result is
  // handed back.
  for (const char* hex : {"g1", "41zz", "  ", "x0"}) {
    EXPECT_THROW(DecipherHexXor("key", hex), std::invalid_argument) << hex;
  }
}

// Only U+002C splits the text. Empty pieces are dropped and blanks inside pieces are kept.
TEST(SplitByCommaTest, KeepsTheNonEmptyPiecesBetweenCommas) {
  struct Case {
    const char* name;
    std::wstring text;
    bool result;
    std::vector<std::wstring> pieces;
  } cases[] = {
      {"leading, double and trailing commas",
       L",\u6E38\u8D44\u4E70,,\u5E2D\u4F4D\u5356,",
       true,
       {L"\u6E38\u8D44\u4E70", L"\u5E2D\u4F4D\u5356"}},
      {"one piece", L"abc", true, {L"abc"}},
      {"blanks are kept", L" a , b", true, {L" a ", L" b"}},
      {"the full-width comma does not split", L"a\uFF0Cb", true, {L"a\uFF0Cb"}},
      {"one comma", L",", false, {}},
      {"only commas", L",,,", false, {}},
      {"empty text", L"", false, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::wstring> pieces;
    EXPECT_EQ(SplitByComma(c.text, pieces), c.result) << c.name;
    EXPECT_EQ(pieces, c.pieces) << c.name;
  }
}

// Empty text gives false whatever the list holds. For any other text, the result tells whether the
// list is non-empty after the call. So "," adds nothing, yet gives true here because "kept" is
// already in the list.
TEST(SplitByCommaTest, AppendsToWhatTheListHolds) {
  std::vector<std::wstring> pieces{L"kept"};
  EXPECT_TRUE(SplitByComma(L",", pieces));
  EXPECT_FALSE(SplitByComma(L"", pieces));
  EXPECT_TRUE(SplitByComma(L"x,y", pieces));
  EXPECT_EQ(pieces, (std::vector<std::wstring>{L"kept", L"x", L"y"}));
}

}  // namespace
}  // namespace zel
