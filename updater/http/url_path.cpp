/*
 * Percent-encodes an address path one byte at a time, keeping "/" and the unreserved characters as
 * they are.
 */
#include "updater/http/url_path.h"

namespace zel {

namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string EscapeUrlPath(std::string_view path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(path.size());
  for (unsigned char c : path) {
    if (c == '/' || IsUnreserved(c)) {
      escaped += static_cast<char>(c);
    } else {
      escaped += '%';
      // High nibble, then low: a space (0x20) becomes "%20" and "#" (0x23) "%23"; each byte of a
      // multi-byte UTF-8 letter gets its own triple.
      escaped += kHex[c >> 4];
      escaped += kHex[c & 0xF];
    }
  }
  return escaped;
}

}  // namespace zel
