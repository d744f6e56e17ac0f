// Ratios of the two sides of a benchmark, one per pair of runs made one after the other, and what a sceptic asks
// of them: the median and the spread. One thread.
#pragma once

#include <vector>

namespace zel {

struct RatioSummary {
  double median = 0;
  double lowest = 0;
  double highest = 0;
};

// Nothing is summed up from no ratios: all zero.
RatioSummary Summarize(std::vector<double> ratios);

// The median of any values (the mean of the middle two when their number is even).
double Median(std::vector<double> values);

}  // namespace zel
