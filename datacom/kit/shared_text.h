// Text functions that several feature managers share: printf-style formatting into a new text, number texts that
// do not follow the host's locale, the data component's own UTF-8 byte codec, the hexadecimal XOR decipher of protected
// answer fields and comma splitting. Any thread.
#pragma once

#include <string>
#include <vector>

namespace zel {

// The text that `format` yields with the arguments; empty when it cannot be printed. Null format: empty.
std::string StringFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// In the wide form "%s" and "%c" take wide text and a wide character, as "%ls" and "%lc" do. Only for formats
// written in the code: a format from outside goes through FormatConfigured (configured_format.h).
std::wstring StringFormat(const wchar_t* format, ...);

// What "%f" writes (fixed notation, six decimals), with a point whatever locale the host set for the C library:
// the texts go into addresses, bodies and the user's reminders.
std::string FixedSixDecimals(double value);

// Each sequence yields one wide unit from its lead byte's length, without checking continuation bytes: below
// 0x80 one byte, below 0xE0 two (0x80 to 0xBF count as two-byte leads), below 0xF0 three, below 0xF8 four (the
// whole code point: wide text holds 32 bits here); 0xF8 and above are skipped. A sequence cut short by the end
// yields nothing, and the text ends at the first zero unit. Empty if memory runs out.
std::wstring DecodeUtf8(const std::string& text);
// Each unit by itself: one byte below 0x80, two up to 0x7FF, three up to 0xFFFF (surrogates too), four up to
// 0x1FFFFF (what DecodeUtf8 can give), U+FFFD for anything larger. Ends at the first zero unit; empty if memory
// runs out.
std::string EncodeUtf8(const std::wstring& text);
// The text up to its first NUL (Utf8ToWide of platform/text converts the whole text); invalid sequences become
// U+FFFD.
std::wstring Utf8ToWideUpToNul(const std::string& text);

// `hex_text` read as pairs of hexadecimal digits, each byte combined by exclusive or with the key's byte at the
// same position modulo the key's length. Empty for an empty key, an empty text or an odd length. A pair is read
// as std::stoi reads base 16 (blanks and a sign allowed); one that starts with no digit throws
// std::invalid_argument, which ends the caller's parse.
std::string DecipherHexXor(const std::string& key, const std::string& hex_text);

// Appends the pieces of `text` between commas (U+002C only), leaving out empty ones. False for an empty text,
// with `pieces` untouched; otherwise whether `pieces` holds anything afterwards.
bool SplitByComma(const std::wstring& text, std::vector<std::wstring>& pieces);

}  // namespace zel
