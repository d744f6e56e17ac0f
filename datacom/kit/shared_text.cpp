/*
 * Formats, converts and splits text. The narrow StringFormat measures and then prints. The wide
 * one rewrites its format so "%s" and "%c" take wide arguments, and retries with doubling buffers
 * because vswprintf reports only failure. DecodeUtf8 and EncodeUtf8 form a codec over units of up
 * to 21 bits, with AppendUtf8Unit writing each unit.
 */
#include "datacom/kit/shared_text.h"

#include <cerrno>
#include <charconv>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <new>
#include <string_view>

#include "platform/text/wide_text.h"

namespace zel {

namespace {

// The wide print cannot count without a buffer, so the buffer grows until the text fits, up to this bound.
constexpr size_t kMaxWideFormatLength = size_t{1} << 24;

// The unit's size picks the byte count: 0x4E2D lies above 0x7FF and at most 0xFFFF, so it becomes
// E4 B8 AD.
void AppendUtf8Unit(std::string& out, uint32_t unit) {
  if (unit < 0x80) {
    out += static_cast<char>(unit);
  } else if (unit <= 0x7FF) {
    out += static_cast<char>(0xC0 | (unit >> 6));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  } else if (unit <= 0xFFFF) {
    out += static_cast<char>(0xE0 | (unit >> 12));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (unit >> 18));
    out += static_cast<char>(0x80 | ((unit >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (unit & 0x3F));
  }
}

// `format` with each "%s" and "%c" that has no length modifier written "%ls" and "%lc", so that they take wide
// text as the formats of this system mean them.
std::wstring WithWideTextConversions(const wchar_t* format) {
  std::wstring_view rest(format);
  std::wstring rewritten;
  rewritten.reserve(rest.size() + 8);
  size_t position = 0;
  while (position < rest.size()) {
    wchar_t character = rest[position++];
    rewritten += character;
    if (character != L'%') continue;
    // Skips flags, width and precision to reach the conversion letter. A length modifier such as l
    // is not in the set, so "%ls" stays as written, and "%%" consumes the second percent as its
    // conversion.
    while (position < rest.size() &&
           std::wstring_view(L"-+ #0123456789.*").find(rest[position]) != std::wstring_view::npos) {
      rewritten += rest[position++];
    }
    if (position < rest.size() && (rest[position] == L's' || rest[position] == L'c')) rewritten += L'l';
    if (position < rest.size()) rewritten += rest[position++];
  }
  return rewritten;
}

}  // namespace

std::string StringFormat(const char* format, ...) {
  if (!format) return {};
  va_list arguments;
  va_start(arguments, format);
  va_list counting;
  va_copy(counting, arguments);
  // A va_list can be walked only once, so the measuring pass uses a copy; a negative or zero count
  // gives an empty text.
  int count = std::vsnprintf(nullptr, 0, format, counting);
  va_end(counting);
  std::string text;
  if (count > 0) {
    text.resize(static_cast<size_t>(count));
    // The size passed includes one for the terminator that vsnprintf writes just past the resized
    // length.
    std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  }
  va_end(arguments);
  return text;
}

std::string FixedSixDecimals(double value) {
  // The largest double has 309 digits before the point.
  char text[400];
  // std::to_chars ignores the C locale, so the decimal point is a period whatever locale is set.
  auto result = std::to_chars(text, text + sizeof(text), value, std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
}

std::wstring StringFormat(const wchar_t* format, ...) {
  if (!format) return {};
  std::wstring wide_format = WithWideTextConversions(format);
  va_list arguments;
  va_start(arguments, format);
  std::wstring text;
  // Each try starts from a fresh copy of the arguments. Capacity starts at the format's length
  // plus 64 and doubles; once it would pass kMaxWideFormatLength the loop ends and the result is
  // empty.
  for (size_t capacity = std::wcslen(format) + 64; capacity <= kMaxWideFormatLength; capacity *= 2) {
    text.resize(capacity);
    va_list attempt;
    va_copy(attempt, arguments);
    errno = 0;
    int count = std::vswprintf(text.data(), capacity, wide_format.c_str(), attempt);
    va_end(attempt);
    if (count >= 0) {
      text.resize(static_cast<size_t>(count));
      va_end(arguments);
      return text;
    }
    // A text that does not convert fails at any size; only a buffer too small leaves errno alone.
    if (errno != 0) break;
  }
  va_end(arguments);
  return {};
}

std::wstring DecodeUtf8(const std::string& text) {
  std::wstring units;
  try {
    units.reserve(text.size() + 1);
  } catch (const std::bad_alloc&) {
    return {};
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  size_t size = text.size();
  size_t at = 0;
  while (at < size) {
    uint32_t lead = bytes[at];
    // The lead byte alone sets the length: E4 B8 AD gives 3 and the unit (4 << 12) | (0x38 << 6) |
    // 0x2D = 0x4E2D.
    size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 0;
    if (length == 0) {
      ++at;
      continue;
    }
    // A sequence cut short by the end stops decoding and drops the remaining bytes.
    if (size - at < length) break;
    uint32_t unit = 0;
    switch (length) {
      case 1:
        unit = lead;
        break;
      case 2:
        unit = ((lead & 0x1F) << 6) | (bytes[at + 1] & 0x3F);
        break;
      case 3:
        unit = ((lead & 0x0F) << 12) | ((bytes[at + 1] & 0x3F) << 6) | (bytes[at + 2] & 0x3F);
        break;
      default:
        unit = ((lead & 0x07) << 18) | ((bytes[at + 1] & 0x3F) << 12) | ((bytes[at + 2] & 0x3F) << 6) |
               (bytes[at + 3] & 0x3F);
        break;
    }
    if (unit == 0) break;
    units += static_cast<wchar_t>(unit);
    at += length;
  }
  return units;
}

std::string EncodeUtf8(const std::wstring& text) {
  std::string bytes;
  try {
    bytes.reserve(4 * text.size() + 1);
  } catch (const std::bad_alloc&) {
    return {};
  }
  for (wchar_t character : text) {
    auto unit = static_cast<uint32_t>(character);
    if (unit == 0) break;
    // Units past 0x1FFFFF, which four bytes cannot hold, become U+FFFD.
    AppendUtf8Unit(bytes, unit <= 0x1FFFFF ? unit : 0xFFFD);
  }
  return bytes;
}

std::wstring Utf8ToWideUpToNul(const std::string& text) { return Utf8ToWide(std::string_view(text.c_str())); }

std::string DecipherHexXor(const std::string& key, const std::string& hex_text) {
  if (key.empty() || hex_text.empty() || hex_text.size() % 2 != 0) return {};
  std::string bytes;
  bytes.reserve(hex_text.size() / 2);
  for (size_t at = 0; at < hex_text.size(); at += 2) {
    auto byte = static_cast<unsigned char>(std::stoi(hex_text.substr(at, 2), nullptr, 16));
    // The key index is the output position, so with a two-byte key the third pair uses the first
    // key byte again. For example, the pair "4A" with key byte 0x01 gives 0x4B.
    bytes += static_cast<char>(byte ^ static_cast<unsigned char>(key[bytes.size() % key.size()]));
  }
  return bytes;
}

bool SplitByComma(const std::wstring& text, std::vector<std::wstring>& pieces) {
  if (text.empty()) return false;
  size_t start = 0;
  // Looping while start equals the size lets a trailing comma end the loop with nothing pushed:
  // ",a,,b," appends "a" and "b".
  while (start <= text.size()) {
    size_t comma = text.find(L',', start);
    size_t end = comma == std::wstring::npos ? text.size() : comma;
    if (end > start) pieces.push_back(text.substr(start, end - start));
    if (comma == std::wstring::npos) break;
    start = comma + 1;
  }
  // Pieces present before the call count too, so this is true whenever pieces already held
  // something.
  return !pieces.empty();
}

}  // namespace zel
