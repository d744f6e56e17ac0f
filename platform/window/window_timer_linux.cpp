/*
 * Both calls accept only a window of the calling thread. The timer itself lives in that thread's
 * queue, which delivers WM_TIMER through its loop.
 */
#include "platform/window/thread_queue.h"
#include "platform/window/window_record.h"
#include "platform/window/window_timer.h"

namespace zel {

bool SetTimer(WindowHandle window, uintptr_t identifier, std::chrono::milliseconds period) {
  auto record = FindOwnWindow(window);
  if (!record) return false;
  record->queue->SetTimer(window, identifier, period);
  return true;
}

bool KillTimer(WindowHandle window, uintptr_t identifier) {
  auto record = FindOwnWindow(window);
  // Also false when the window is gone or belongs to another thread.
  return record && record->queue->KillTimer(window, identifier);
}

}  // namespace zel
