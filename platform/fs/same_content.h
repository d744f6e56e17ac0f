// Whether two names hold the same thing, for a recovery that finds a file at both ends of an interrupted move.
// Any thread.
#pragma once

#include <optional>
#include <string>

namespace zel {

// True when both are plain files with the same bytes or both links with the same text (never followed); false
// when they differ, also in kind or when either is missing. Nullopt, with errno, when either cannot be read.
std::optional<bool> SameContent(const std::wstring& first, const std::wstring& second);

}  // namespace zel
