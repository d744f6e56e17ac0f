// The update window's progress label: a (done, total) report as a percentage. Any thread.
#pragma once

#include <optional>
#include <string>

namespace zel {

// done ÷ total × 100, or nothing for a report without a total (not a number, infinite or negative) or above
// 100, which the window leaves out.
std::optional<double> ProgressPercent(double done, double total);

// `format` ("...%.0f%%") filled with `percent`.
std::wstring ProgressText(const wchar_t* format, double percent);

}  // namespace zel
