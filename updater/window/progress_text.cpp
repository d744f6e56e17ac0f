#include "updater/window/progress_text.h"

#include <cwchar>
#include <iterator>

namespace zel {

std::optional<double> ProgressPercent(double done, double total) {
  double percent = done / total * 100;
  if (!(percent >= 0 && percent <= 100)) return std::nullopt;
  return percent;
}

std::wstring ProgressText(const wchar_t* format, double percent) {
  wchar_t text[64];
  std::swprintf(text, std::size(text), format, percent);
  return text;
}

}  // namespace zel
