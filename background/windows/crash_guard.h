// The banner's crash guard. While it is in force, a fault or an uncaught C++ exception on any thread of the process
// hides the banner, marks the module crashed (later banners get no window), completes a window hand-over still
// waiting with no window and ends the failing thread alone; the process goes on. Any thread.
#pragma once

#include "platform/window/window_messages.h"

namespace zel {

// Puts the guard in force for the whole process on behalf of one banner; the handlers it replaces are kept until
// every banner that installed it has called RestoreCrashGuardPrevious.
// Throws std::system_error when the guard's own thread cannot be started.
void InstallCrashGuard();

// One banner no longer needs the guard. When none does, the handlers that the process had set itself before the
// guard are put back; where it had none, the guard stays for the life of the process.
void RestoreCrashGuardPrevious();

// Set by the first failure the guard takes; never cleared.
bool CrashGuardTripped();

// The banner thread names itself (on that thread) and later its window: what the guard hides.
void SetCrashGuardBannerThread();
void SetCrashGuardBannerWindow(WindowHandle window);

// The guard's handler of faults and uncaught exceptions: runs on the failing thread and never returns to it.
void CrashGuardFilter();

}  // namespace zel
