// Time as the program waits by it: a monotonic clock and sleeping, behind one interface so that tests can see
// pauses and time limits pass without waiting for them. Any thread; the default one is shared by all.
#pragma once

#include <chrono>

namespace zel {

class Env {
 public:
  using Clock = std::chrono::steady_clock;

  virtual ~Env() = default;

  virtual Clock::time_point Now() = 0;
  // Returns once `pause` has passed.
  virtual void SleepFor(std::chrono::milliseconds pause) = 0;

  // The system's clock and sleep.
  static Env& Default();
};

}  // namespace zel
