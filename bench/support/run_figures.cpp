/*
 * Sorts a copy of each list of figures for its median and extremes, and reads the load averages
 * from /proc/loadavg.
 */
#include "bench/support/run_figures.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace zel {

Spread SpreadOf(std::vector<double> values) {
  if (values.empty()) return {};
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  // For {4, 1, 3, 2}: sorted {1, 2, 3, 4}, middle is 2, so the median is (2 + 3) / 2 = 2.5.
  const double median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
  return {median, values.front(), values.back()};
}

double Median(std::vector<double> values) { return SpreadOf(std::move(values)).median; }

double LoadAverage() {
  double one = 0;
  std::ifstream("/proc/loadavg") >> one;
  return one;
}

std::string LoadAverages() {
  std::ifstream file("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  // An unreadable file leaves the zeros, so the text is "0.00 0.00 0.00".
  file >> one >> five >> fifteen;
  char text[64];
  std::snprintf(text, sizeof text, "%.2f %.2f %.2f", one, five, fifteen);
  return text;
}

}  // namespace zel
