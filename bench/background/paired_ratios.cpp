/*
 * Median sorts its own copy; Summarize reports median, lowest and highest, all zero for no ratios.
 */
#include "bench/background/paired_ratios.h"

#include <algorithm>

namespace zel {

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  // Four sorted values give the mean of indexes 1 and 2.
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

RatioSummary Summarize(std::vector<double> ratios) {
  if (ratios.empty()) return {};
  const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
  return RatioSummary{Median(ratios), *lowest, *highest};
}

}  // namespace zel
