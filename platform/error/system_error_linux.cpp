#include <string.h>

#include <cerrno>
#include <string_view>

#include "platform/error/system_error.h"
#include "platform/text/wide_text.h"

namespace zel {

std::wstring SystemErrorText(int code) {
  char buffer[256];
  // GNU strerror_r: returns the text, which may or may not live in `buffer`.
  std::string_view text = strerror_r(code, buffer, sizeof buffer);
  if (text.empty() || text.starts_with("Unknown error")) return L"Unknown error";
  return Utf8ToWide(text);
}

int LastSystemError() { return errno; }

}  // namespace zel
