// A timer clock that moves only when the test says, put in place for the object's lifetime. For tests.
#pragma once

#include <atomic>
#include <chrono>

#include "platform/window/timer_clock.h"

namespace zel {

class FakeTimerClock final : public TimerClock {
 public:
  FakeTimerClock() { SetTimerClockForTesting(this); }
  ~FakeTimerClock() override { SetTimerClockForTesting(nullptr); }

  std::chrono::steady_clock::time_point Now() override { return now_.load(); }

  // Moves time on and lets every message loop deliver the timers that became due.
  void Advance(std::chrono::milliseconds step) {
    now_ = now_.load() + step;
    WakeTimerLoops();
  }

 private:
  std::atomic<std::chrono::steady_clock::time_point> now_{std::chrono::steady_clock::time_point{}};
};

}  // namespace zel
