// The JSON texts that a screening query sends inside ordinary parameters: the chosen codes of a group and the
// plate-heat range. Any thread; the screener's handler runs on the host's dispatching thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zel {

// [{"code": "A"}, {"code": "B"}] with each code in UTF-8 as a JSON string, so that a quote or a backslash in a
// code stays inside it; "[]" for no codes.
std::string CodeArrayText(const std::vector<std::wstring>& codes);

// {"max": M, "min": N} with the bounds that are not NaN, each in fixed notation with six decimals; none when
// both are NaN.
std::optional<std::string> PlateHotRangeText(double min, double max);

}  // namespace zel
