// A clock that only pauses move on: each pause is noted and passes at once, so that a test sees retries and time
// limits as they would be without waiting for them. The thread under test.
#pragma once

#include <chrono>
#include <vector>

#include "platform/clock/env.h"

namespace zel {

class PausedEnv final : public Env {
 public:
  Clock::time_point Now() override { return now; }
  void SleepFor(std::chrono::milliseconds pause) override {
    pauses.push_back(pause);
    now += pause;
  }

  std::vector<std::chrono::milliseconds> pauses;
  Clock::time_point now{};
};

}  // namespace zel
