/*
 * Chooses the clock for window timers: a test clock when one was set through the atomic pointer,
 * else the steady clock. Installing a clock wakes every live queue, so each loop reckons its timer
 * deadlines again by the new time.
 */
#include "platform/window/timer_clock.h"

#include <atomic>

#include "platform/window/thread_queue.h"

namespace zel {

namespace {

class SteadyTimerClock final : public TimerClock {
 public:
  std::chrono::steady_clock::time_point Now() override { return std::chrono::steady_clock::now(); }
};

SteadyTimerClock steady_timer_clock;
std::atomic<TimerClock*> test_clock{nullptr};

}  // namespace

void SetTimerClockForTesting(TimerClock* clock) {
  test_clock = clock;
  WakeTimerLoops();
}

void WakeTimerLoops() {
  for (auto& queue : AllQueues()) queue->Wake();
}

TimerClock& CurrentTimerClock() {
  TimerClock* clock = test_clock;
  return clock ? *clock : steady_timer_clock;
}

}  // namespace zel
