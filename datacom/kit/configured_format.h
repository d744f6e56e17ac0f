// Wide texts from formats that come from configuration files or answers: only the expected placeholders are
// substituted, each checked against the type of its argument, so a wrong or hostile format can neither crash nor
// read memory. Any thread.
//
//   FormatConfigured(L"权限不足%d%s", {FormatArgument(3), FormatArgument(L"天")})  // L"权限不足3天"
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace zel {

// An integer (for %d, %i, %u) or a wide text (for %s, %ls).
using FormatArgument = std::variant<int64_t, std::wstring_view>;

// `format` with its conversions replaced by the arguments in order. A conversion may carry the flags "-+ 0#", a
// width and a precision written as digits (at most 4096 each); "%%" is a percent sign. None for any other
// conversion ("%n", "%p", "%*d", length modifiers other than the "l" of "%ls"), a "%" at the end, more conversions
// than arguments, or a conversion whose argument has the other type. Arguments beyond the last conversion are
// left unused.
std::optional<std::wstring> FormatConfigured(std::wstring_view format, std::span<const FormatArgument> arguments);
std::optional<std::wstring> FormatConfigured(std::wstring_view format, std::initializer_list<FormatArgument> arguments);
// The same, and none unless the conversions take every argument: for a format that must name them all.
std::optional<std::wstring> FormatConfiguredWithAll(std::wstring_view format,
                                                    std::initializer_list<FormatArgument> arguments);

}  // namespace zel
