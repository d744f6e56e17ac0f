#include "platform/text/masked_credentials.h"

#include <string_view>

namespace zel {

std::string MaskedCredentials(std::string text) {
  constexpr std::string_view kSeparator = "://";
  constexpr std::string_view kMask = "***";
  for (size_t found = text.find(kSeparator); found != std::string::npos; found = text.find(kSeparator, found + 1)) {
    const size_t authority = found + kSeparator.size();
    size_t end = authority;
    while (end < text.size() && std::string_view("/?#\\ \t\r\n").find(text[end]) == std::string_view::npos &&
           static_cast<unsigned char>(text[end]) >= 0x20) {
      ++end;
    }
    const size_t at_sign = text.rfind('@', end - 1);
    if (at_sign == std::string::npos || at_sign < authority || at_sign >= end) continue;
    text.replace(authority, at_sign - authority, kMask);
  }
  return text;
}

}  // namespace zel
