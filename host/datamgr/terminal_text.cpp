/*
 * Both printers walk the text one UTF-8 sequence at a time through Utf8SequenceAt, which returns 0
 * for a byte that does not start a valid sequence. TerminalText escapes every control character
 * and every invalid byte, while TerminalJson escapes only DEL, the C1 controls and invalid bytes.
 */
#include "host/datamgr/terminal_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace zel {

namespace {

// The length of the valid UTF-8 sequence at `text[at]` (overlong forms, surrogates and code points past U+10FFFF
// are not), or 0; `code_point` receives what it encodes.
size_t Utf8SequenceAt(std::string_view text, size_t at, uint32_t& code_point) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t length = 0;
  uint32_t minimum = 0;
  if (lead < 0x80) {
    code_point = lead;
    return 1;
  } else if ((lead & 0xe0) == 0xc0) {
    length = 2, minimum = 0x80, code_point = lead & 0x1f;
  } else if ((lead & 0xf0) == 0xe0) {
    length = 3, minimum = 0x800, code_point = lead & 0x0f;
  } else if ((lead & 0xf8) == 0xf0) {
    length = 4, minimum = 0x10000, code_point = lead & 0x07;
  } else {
    return 0;
  }
  // The length is checked before the loop reads on, so a sequence cut off at the end of the text
  // counts as invalid.
  if (text.size() - at < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(text[at + i]);
    if ((next & 0xc0) != 0x80) return 0;
    code_point = (code_point << 6) | (next & 0x3f);
  }
  // The minimum for each length rejects overlong forms: bytes C0 80 decode to 0, which is below
  // 0x80.
  if (code_point < minimum || code_point > 0x10ffff || (code_point >= 0xd800 && code_point <= 0xdfff)) return 0;
  return length;
}

bool IsControl(uint32_t code_point) { return code_point < 0x20 || (code_point >= 0x7f && code_point <= 0x9f); }

std::string Hex(const char* format, unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

}  // namespace

std::string TerminalText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    uint32_t code_point = 0;
    const size_t length = Utf8SequenceAt(text, at, code_point);
    if (length == 0 || IsControl(code_point)) {
      const auto byte = static_cast<unsigned char>(text[at]);
      // An invalid byte takes the default case and is written alone, so a stray lead byte 0xff
      // becomes "\xff" and scanning resumes at the next byte.
      switch (length == 0 ? 0 : byte) {
        case '\n':
          shown += "\\n";
          break;
        case '\r':
          shown += "\\r";
          break;
        case '\t':
          shown += "\\t";
          break;
        default:
          // A C1 control is two bytes, both written out.
          for (size_t i = 0; i < std::max<size_t>(length, 1); ++i) {
            shown += Hex("\\x%02x", static_cast<unsigned char>(text[at + i]));
          }
      }
      at += std::max<size_t>(length, 1);
      continue;
    }
    // Doubling the backslash keeps a literal "\x1b" in the text distinct from an escaped control.
    if (code_point == '\\') shown += '\\';
    shown.append(text.substr(at, length));
    at += length;
  }
  return shown;
}

std::string TerminalJson(std::string_view json) {
  std::string shown;
  shown.reserve(json.size());
  for (size_t at = 0; at < json.size();) {
    uint32_t code_point = 0;
    const size_t length = Utf8SequenceAt(json, at, code_point);
    if (length == 0) {
      shown += "\\ufffd";
      ++at;
    } else if (IsControl(code_point) && code_point >= 0x7f) {
      shown += Hex("\\u%04x", code_point);
      at += length;
    } else {
      shown.append(json.substr(at, length));
      at += length;
    }
  }
  return shown;
}

}  // namespace zel
