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

// Picks out of a worker's reports those that change what the window shows: its text, or its bar by a tenth of a
// percent. A download reports every few kilobytes; the window's thread need not draw each one. One thread.
class ProgressFilter {
 public:
  explicit ProgressFilter(const wchar_t* format) : format_(format) {}
  // True when the report shows differently from the last one passed on; false for one the window leaves out.
  bool Shows(double done, double total);

 private:
  const wchar_t* format_;
  std::wstring text_;
  double tenths_ = -1;
};

}  // namespace zel
