// Conversions between wide text (std::wstring, UTF-32 here) and UTF-8. Any thread.
#pragma once

#include <string>
#include <string_view>

namespace zel {

// Invalid UTF-8 sequences become U+FFFD instead of failing.
std::wstring Utf8ToWide(std::string_view utf8);

// Invalid code points (surrogates, values past U+10FFFF) become U+FFFD.
std::string WideToUtf8(std::wstring_view wide);

}  // namespace zel
