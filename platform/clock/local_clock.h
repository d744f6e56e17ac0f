// Today's date on the local wall clock, behind a seam so that tests can choose the day. Any thread.
#pragma once

#include <functional>

namespace zel {

struct LocalDate {
  int year = 0;
  int month = 0;  // 1 to 12
  int day = 0;    // 1 to 31
};

// The calendar date now in the system's time zone.
LocalDate LocalToday();

// Tests fix the day; an empty function goes back to the system clock.
void SetLocalTodayForTesting(std::function<LocalDate()> today);

}  // namespace zel
