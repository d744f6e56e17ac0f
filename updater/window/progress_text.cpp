/*
 * Turns a worker's (done, total) reports into a percentage and label text, and filters out reports
 * that would show unchanged.
 */
#include "updater/window/progress_text.h"

#include <cmath>
#include <cwchar>
#include <iterator>

namespace zel {

std::optional<double> ProgressPercent(double done, double total) {
  double percent = done / total * 100;
  // Negated so that a NaN percent, as from 0 ÷ 0, is refused too.
  if (!(percent >= 0 && percent <= 100)) return std::nullopt;
  return percent;
}

std::wstring ProgressText(const wchar_t* format, double percent) {
  wchar_t text[64];
  std::swprintf(text, std::size(text), format, percent);
  return text;
}

bool ProgressFilter::Shows(double done, double total) {
  std::optional<double> percent = ProgressPercent(done, total);
  if (!percent) return false;
  double tenths = std::floor(*percent * 10);
  std::wstring text = ProgressText(format_, *percent);
  // For example, 12.34% and then 12.36% share tenths 123 and text "12%", so the second is dropped.
  if (tenths == tenths_ && text == text_) return false;
  tenths_ = tenths;
  text_ = std::move(text);
  return true;
}

}  // namespace zel
