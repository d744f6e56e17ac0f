/*
 * Walks a wide format one character at a time, copying plain text and, for each conversion,
 * rebuilding a fresh printf format from only the flags, digits and type it accepted before
 * printing the next argument through swprintf. FormatCounting reports how many arguments it used;
 * FormatConfigured ignores that count, while FormatConfiguredWithAll requires it to equal the
 * argument count.
 */
#include "datacom/kit/configured_format.h"

#include <cwchar>
#include <vector>

namespace zel {

namespace {

// Caps width and precision so that the buffers sized from them stay small.
constexpr size_t kMaxWidth = 4096;

// Reads digits at `position` into `value`; false when the number is larger than kMaxWidth.
bool ReadDigits(std::wstring_view format, size_t& position, size_t& value) {
  value = 0;
  while (position < format.size() && format[position] >= L'0' && format[position] <= L'9') {
    value = value * 10 + static_cast<size_t>(format[position] - L'0');
    // Checked after every digit, so the value never grows far past the cap: "4097" stops at its
    // last digit, while "04096" passes.
    if (value > kMaxWidth) return false;
    ++position;
  }
  return true;
}

// The formatted text, with the number of arguments its conversions took in `next_argument`.
std::optional<std::wstring> FormatCounting(std::wstring_view format, std::span<const FormatArgument> arguments,
                                           size_t& next_argument) {
  std::wstring text;
  next_argument = 0;
  size_t position = 0;
  while (position < format.size()) {
    wchar_t character = format[position++];
    if (character != L'%') {
      text += character;
      continue;
    }
    if (position < format.size() && format[position] == L'%') {
      text += L'%';
      ++position;
      continue;
    }
    // The conversion's own format, rebuilt from what was checked: "%" flags width precision, then the type.
    std::wstring conversion_format = L"%";
    // Only these flag characters are copied; anything else, such as '*' or a length letter, is
    // left to the checks below, which refuse it.
    while (position < format.size() && std::wstring_view(L"-+ 0#").find(format[position]) != std::wstring_view::npos) {
      conversion_format += format[position++];
    }
    size_t width = 0;
    size_t start = position;
    if (!ReadDigits(format, position, width)) return std::nullopt;
    conversion_format.append(format.substr(start, position - start));
    size_t precision = 0;
    if (position < format.size() && format[position] == L'.') {
      start = position++;
      if (!ReadDigits(format, position, precision)) return std::nullopt;
      conversion_format.append(format.substr(start, position - start));
    }
    // Only an 'l' directly before 's' is skipped; in "%ld" the 'l' becomes the conversion and is
    // refused.
    if (position < format.size() && format[position] == L'l' && position + 1 < format.size() &&
        format[position + 1] == L's') {
      ++position;
    }
    // Covers a '%' or a width that ends the format, as well as running out of arguments.
    if (position >= format.size() || next_argument >= arguments.size()) return std::nullopt;
    wchar_t conversion = format[position++];
    const FormatArgument& argument = arguments[next_argument++];
    std::vector<wchar_t> buffer;
    int count = -1;
    if (conversion == L'd' || conversion == L'i' || conversion == L'u') {
      const int64_t* number = std::get_if<int64_t>(&argument);
      if (!number) return std::nullopt;
      // The argument always travels as a 64-bit value, so the ll modifier replaces the type:
      // "%-5i" with 7 becomes "%-5lld" and prints "7    ".
      conversion_format += conversion == L'u' ? L"llu" : L"lld";
      buffer.resize(width + precision + 32);
      count = conversion == L'u' ? std::swprintf(buffer.data(), buffer.size(), conversion_format.c_str(),
                                                 static_cast<unsigned long long>(*number))
                                 : std::swprintf(buffer.data(), buffer.size(), conversion_format.c_str(),
                                                 static_cast<long long>(*number));
    } else if (conversion == L's') {
      const std::wstring_view* words = std::get_if<std::wstring_view>(&argument);
      if (!words) return std::nullopt;
      // Copied to get the terminating NUL that %ls reads up to, which the view need not have.
      std::wstring terminated(*words);
      conversion_format += L"ls";
      buffer.resize(width + terminated.size() + 32);
      count = std::swprintf(buffer.data(), buffer.size(), conversion_format.c_str(), terminated.c_str());
    } else {
      return std::nullopt;
    }
    if (count < 0) return std::nullopt;
    text.append(buffer.data(), static_cast<size_t>(count));
  }
  return text;
}

}  // namespace

std::optional<std::wstring> FormatConfigured(std::wstring_view format, std::span<const FormatArgument> arguments) {
  size_t used = 0;
  return FormatCounting(format, arguments, used);
}

std::optional<std::wstring> FormatConfigured(std::wstring_view format,
                                             std::initializer_list<FormatArgument> arguments) {
  return FormatConfigured(format, std::span<const FormatArgument>(arguments.begin(), arguments.size()));
}

std::optional<std::wstring> FormatConfiguredWithAll(std::wstring_view format,
                                                    std::initializer_list<FormatArgument> arguments) {
  size_t used = 0;
  std::optional<std::wstring> text =
      FormatCounting(format, std::span<const FormatArgument>(arguments.begin(), arguments.size()), used);
  // For "%d" with two arguments the walk uses one, so the result is none even though the
  // formatting worked.
  if (used != arguments.size()) return std::nullopt;
  return text;
}

}  // namespace zel
