// Bounded waiting in tests for what another thread or process brings about. Polls on the caller's thread.
#pragma once

#include <chrono>
#include <thread>

namespace zel {

// Polls `condition` every 5 ms until it holds or `limit` has passed; whether it held.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

}  // namespace zel
