// Hands the window that a window thread makes back to the export that started the thread: a result slot with a
// published flag under one module-wide mutex, so a thread that finishes first loses no wake-up. Any thread.
#pragma once

#include <functional>
#include <memory>

#include "platform/window/window_messages.h"

namespace zel {

// One call's result: the thread's window, null when the thread made none.
struct HandOverSlot {
  WindowHandle window = nullptr;
  bool published = false;
};

using WindowThreadBody = std::function<void(const std::shared_ptr<HandOverSlot>& slot)>;

// Runs `body` on a detached thread and waits until its slot is published; the window published. A body that ends
// or throws without publishing publishes no window; an exception after it published is left unhandled, as on any
// thread of the process. Throws std::system_error when no thread can be started.
WindowHandle StartWindowThread(WindowThreadBody body);

// The window thread's side; only the first publication of a slot counts.
void PublishWindow(HandOverSlot& slot, WindowHandle window);

// Every call still waiting gets no window (the crash guard, after a fault).
void PublishNoWindowToPending();

}  // namespace zel
