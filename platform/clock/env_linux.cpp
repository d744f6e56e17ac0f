/*
 * Gives the default Env: the steady clock and a real sleep of the calling thread, from one shared
 * instance.
 */
#include <thread>

#include "platform/clock/env.h"

namespace zel {

namespace {

class SystemEnv final : public Env {
 public:
  Clock::time_point Now() override { return Clock::now(); }
  void SleepFor(std::chrono::milliseconds pause) override { std::this_thread::sleep_for(pause); }
};

}  // namespace

Env& Env::Default() {
  static SystemEnv env;
  return env;
}

}  // namespace zel
