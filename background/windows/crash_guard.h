// The banner's crash guard. While it is in force, a fault on any thread of the process hides the banner, marks
// the module crashed (later banners get no window), completes a window hand-over still waiting with no window
// and ends the faulting thread alone; the process goes on. Any thread.
#pragma once

#include "platform/window/message_loop.h"
#include "platform/window/window_messages.h"

namespace zel {

// Puts the guard in force for the whole process; the handlers it replaces are kept until
// RestoreCrashGuardPrevious. Installing again while it is in force keeps what the first install replaced.
// Throws std::system_error when the guard's own thread cannot be started.
void InstallCrashGuard();

// Puts back the handlers that the guard replaced and forgets them; nothing when none are kept.
void RestoreCrashGuardPrevious();

// Set by the guard's first fault; never cleared.
bool CrashGuardTripped();

// The banner thread names itself (on that thread) and later its window: what the guard hides.
void SetCrashGuardBannerThread();
void SetCrashGuardBannerWindow(WindowHandle window);

// The guard's fault handler: runs on the faulting thread and never returns to it.
void CrashGuardFilter();

}  // namespace zel
