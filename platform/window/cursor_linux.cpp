#include "platform/window/cursor.h"
#include "platform/window/display_backend.h"
#include "platform/window/thread_queue.h"
#include "platform/window/window_record.h"

namespace zel {

bool IsCursorOverWindow(WindowHandle window) {
  auto record = FindOwnWindow(window);
  return record && record->queue->Backend().CursorOver(*record);
}

bool SetCursor(WindowHandle window, CursorShape shape) {
  auto record = FindWindow(window);
  if (!record) return false;
  {
    std::lock_guard lock(record->mutex);
    if (record->state.cursor == shape) return true;
    record->state.cursor = shape;
  }
  RequestSync(record);
  return true;
}

}  // namespace zel
