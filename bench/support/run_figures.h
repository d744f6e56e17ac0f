// What every benchmark reports of its runs: the median and the spread of a figure over the pairs, and how busy
// the machine was. One thread.
#pragma once

#include <string>
#include <vector>

namespace zel {

struct Spread {
  double median = 0;
  double low = 0;
  double high = 0;
};

// The median (the mean of the middle two for an even number) with the lowest and the highest; all zero for none.
Spread SpreadOf(std::vector<double> values);

double Median(std::vector<double> values);

// The one-minute load average.
double LoadAverage();

// The one-, five- and fifteen-minute load averages, as "1.23 4.56 7.89".
std::string LoadAverages();

}  // namespace zel
