/*
 * Counts the workers inside the outcome guard under one mutex. WaitAndClose waits on the condition
 * variable until the count is zero and then closes the guard, so any later Enter fails.
 */
#include "updater/flow/outcome_guard.h"

#include <condition_variable>
#include <mutex>

namespace zel {

namespace {

struct Guard {
  std::mutex mutex;
  std::condition_variable idle;
  int inside = 0;
  bool closed = false;
};

// Never destroyed: a worker may still use it while the process ends.
Guard& TheGuard() {
  static Guard* guard = new Guard;
  return *guard;
}

}  // namespace

bool OutcomeGuard::Enter() {
  Guard& guard = TheGuard();
  std::lock_guard lock(guard.mutex);
  if (guard.closed) return false;
  ++guard.inside;
  return true;
}

void OutcomeGuard::Leave() {
  Guard& guard = TheGuard();
  std::lock_guard lock(guard.mutex);
  --guard.inside;
  // Every Leave wakes the waiter, which then rechecks the count itself.
  guard.idle.notify_all();
}

void OutcomeGuard::WaitAndClose() {
  Guard& guard = TheGuard();
  std::unique_lock lock(guard.mutex);
  guard.idle.wait(lock, [&guard] { return guard.inside == 0; });
  guard.closed = true;
}

}  // namespace zel
