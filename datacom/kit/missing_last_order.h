// An order for sorting parsed items by a double that may be missing (NaN): largest first, then the missing values,
// a strict weak ordering in which NaNs are equivalent, so std::sort stays well defined. Any thread.
#pragma once

#include <cmath>

namespace zel {

// Descending numbers, then the missing values.
inline bool DescendingMissingLast(double left, double right) {
  if (std::isnan(left)) return false;
  if (std::isnan(right)) return true;
  return left > right;
}

// Compares items by a double member: std::sort(items.begin(), items.end(), ByMember(&Seat::amount, Descending)).
template <class Item>
auto ByMember(double Item::*member, bool (*order)(double, double)) {
  return [member, order](const Item& left, const Item& right) { return order(left.*member, right.*member); };
}

}  // namespace zel
