/*
 * Gives today's local date from time and localtime_r unless a test function, set under the mutex,
 * answers instead.
 */
#include <time.h>

#include <mutex>

#include "platform/clock/local_clock.h"

namespace zel {

namespace {

std::mutex g_mutex;
std::function<LocalDate()> g_override;

}  // namespace

LocalDate LocalToday() {
  {
    std::lock_guard lock(g_mutex);
    if (g_override) return g_override();
  }
  time_t now = ::time(nullptr);
  struct tm local {};
  ::localtime_r(&now, &local);
  // tm counts years from 1900 and months from 0, so both are shifted to calendar numbering.
  return LocalDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

void SetLocalTodayForTesting(std::function<LocalDate()> today) {
  std::lock_guard lock(g_mutex);
  g_override = std::move(today);
}

}  // namespace zel
