/*
 * Rewrites text for one log record: runs of valid UTF-8 are decoded and re-encoded one character
 * at a time with control characters escaped, and each byte outside a valid sequence becomes
 * "\xNN".
 */
#include "updater/log/log_escape.h"

#include <utf8.h>

#include <cstdio>
#include <iterator>

namespace zel {

namespace {

void AppendCode(std::string& out, const char* format, unsigned value) {
  char code[8];
  std::snprintf(code, sizeof code, format, value);
  out += code;
}

void AppendCodePoint(std::string& out, char32_t c) {
  switch (c) {
    case U'\n':
      out += "\\n";
      return;
    case U'\r':
      out += "\\r";
      return;
    case U'\t':
      out += "\\t";
      return;
  }
  if (c < 0x20 || c == 0x7F) return AppendCode(out, "\\x%02x", static_cast<unsigned>(c));
  // C1 controls: some terminals take U+009B as the start of a command, as ESC [.
  if (c >= 0x80 && c <= 0x9F) return AppendCode(out, "\\u%04x", static_cast<unsigned>(c));
  utf8::unchecked::append(c, std::back_inserter(out));
}

}  // namespace

std::string EscapeForLog(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto next = text.begin();
  while (next != text.end()) {
    // find_invalid stops at the first byte that begins no valid sequence; only that one byte is
    // escaped and decoding resumes after it, so the bytes a, 0xE9, b come out as "a\xe9b".
    auto invalid = utf8::find_invalid(next, text.end());
    while (next != invalid) AppendCodePoint(out, utf8::unchecked::next(next));
    if (invalid == text.end()) break;
    AppendCode(out, "\\x%02x", static_cast<unsigned char>(*invalid));
    next = invalid + 1;
  }
  return out;
}

}  // namespace zel
