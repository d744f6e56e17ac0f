// Window timers: each delivers WM_TIMER (wParam = identifier) to its window every period, through the
// owner thread's message loop. Owner thread only. A due timer is delivered once however late the loop
// is (no catch-up), and it is re-armed one period after it was delivered. Periods below 10 ms count
// as 10 ms.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/window/window_messages.h"

namespace zel {

// Starts the timer, or restarts it with the new period when the identifier is already in use.
// False when the window is gone or belongs to another thread.
bool SetTimer(WindowHandle window, uintptr_t identifier, std::chrono::milliseconds period);

// Stops the timer; a WM_TIMER of it never arrives afterwards. False when there is no such timer.
bool KillTimer(WindowHandle window, uintptr_t identifier);

}  // namespace zel
