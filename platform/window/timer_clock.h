// The clock that window timers run on: the steady clock, or a test's own clock. Any thread.
#pragma once

#include <chrono>

namespace zel {

class TimerClock {
 public:
  virtual ~TimerClock() = default;
  virtual std::chrono::steady_clock::time_point Now() = 0;
};

// Puts a test clock in place (null restores the steady clock). Set it before any timer starts.
void SetTimerClockForTesting(TimerClock* clock);

// Every message loop looks at its timers again; a test clock calls this after it moved.
void WakeTimerLoops();

// The clock in use.
TimerClock& CurrentTimerClock();

}  // namespace zel
