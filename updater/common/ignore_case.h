// Comparisons that ignore the case of ASCII letters, as the update program compares paths and names.
// Any thread.
#pragma once

#include <string_view>

namespace zel {

bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b);

bool StartsWithIgnoreCase(std::wstring_view text, std::wstring_view prefix);

}  // namespace zel
