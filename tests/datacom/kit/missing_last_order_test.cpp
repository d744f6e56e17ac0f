/*
 * Checks DescendingMissingLast against the rules of a strict weak ordering over ordinary numbers,
 * infinities, NaN and kMissingDouble, then sorts records by their amount through ByMember.
 */
#include "datacom/kit/missing_last_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "datacom/include/qv_missing_double.h"

namespace zel {
namespace {

constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

struct Seat {
  int id = 0;
  double amount = kMissingDouble;
};

std::vector<int> Ids(const std::vector<Seat>& seats) {
  std::vector<int> ids;
  for (const Seat& seat : seats) ids.push_back(seat.id);
  return ids;
}

TEST(MissingLastOrderTest, IsAStrictWeakOrderingWithNaN) {
  const double values[] = {-1.0, 0.0, 2.5, kNan, kMissingDouble, -INFINITY, INFINITY};
  const auto order = &DescendingMissingLast;
  for (double a : values) {
    EXPECT_FALSE(order(a, a)) << "irreflexive";
    for (double b : values) {
      EXPECT_FALSE(order(a, b) && order(b, a)) << "asymmetric";
      for (double c : values) {
        if (order(a, b) && order(b, c)) {
          EXPECT_TRUE(order(a, c)) << "transitive";
        }
        // Two values are equivalent when neither comes before the other; sorting also needs this
        // relation to be transitive.
        bool ab = !order(a, b) && !order(b, a);
        bool bc = !order(b, c) && !order(c, b);
        bool ac = !order(a, c) && !order(c, a);
        if (ab && bc) {
          EXPECT_TRUE(ac) << "equivalence is transitive";
        }
      }
    }
  }
}

TEST(MissingLastOrderTest, MissingValuesSortAfterEveryNumber) {
  std::vector<Seat> seats = {{1, 3.0}, {2, kMissingDouble}, {3, -1.0}, {4, kNan}, {5, 10.0}};
  std::stable_sort(seats.begin(), seats.end(), ByMember(&Seat::amount, &DescendingMissingLast));
  // Largest first gives 10, 3 and -1, which are ids 5, 1 and 3; the two missing amounts follow,
  // and stable_sort keeps them in their given order, 2 then 4.
  EXPECT_EQ(Ids(seats), (std::vector<int>{5, 1, 3, 2, 4}));
}

}  // namespace
}  // namespace zel
