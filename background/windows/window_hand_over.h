// Hands the window that a window thread makes back to the export that started the thread: a result slot with a
// published flag under one module-wide mutex, so a thread that finishes first loses no wake-up. Any thread.
#pragma once

#include <chrono>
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

// How long an export waits for its thread's window: a thread stuck on its way gives no window.
inline constexpr std::chrono::seconds kHandOverWait{10};

// Runs `body` on a detached thread, one of the window threads that the crash guard guards, and waits until its slot
// is published, `wait` at most; the window published, null when none came in time. A body that ends or throws without
// publishing publishes no window; an exception after it published is left unhandled, as on any thread of the process.
// Throws std::system_error when no thread can be started.
WindowHandle StartWindowThread(WindowThreadBody body, std::chrono::milliseconds wait = kHandOverWait);

// The window thread's side; only the first publication of a slot counts. False when the window was not taken (the
// export gave up waiting, or a null window was published before): the thread then ends with its window.
bool PublishWindow(HandOverSlot& slot, WindowHandle window);

// Every call still waiting gets no window (the crash guard, after a fault).
void PublishNoWindowToPending();

}  // namespace zel
