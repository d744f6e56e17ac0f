// The banner's crash guard. While it is in force, a fault or an uncaught C++ exception on one of the plug-in's window
// threads hides the banner, marks the module crashed (later banners get no window), completes a window hand-over
// still waiting with no window and ends that thread alone; the process goes on. A failure on any other thread of the
// process goes to the handling that the process had before the guard. Any thread.
#pragma once

#include "platform/fault/fault_handlers.h"
#include "platform/window/window_messages.h"

namespace zel {

// Puts the guard in force for the whole process on behalf of one banner; the handlers it replaces are kept until
// every banner that installed it has called RestoreCrashGuardPrevious, or the last window thread has ended.
// Throws std::system_error when the guard's own thread cannot be started.
void InstallCrashGuard();

// One banner no longer needs the guard. When none does, the handlers that the process had set itself before the
// guard are put back; where it had none, the guard stays until the last window thread ends.
void RestoreCrashGuardPrevious();

// Set by the first failure the guard takes; never cleared.
bool CrashGuardTripped();

// The banner window that the guard hides.
void SetCrashGuardBannerWindow(WindowHandle window);

// The guard's handler of faults and uncaught exceptions: runs on the failing thread and never returns to it when that
// is a window thread; returns for any other thread.
void CrashGuardFilter();

// Marks the calling thread as one of the plug-in's window threads while the object lives: the threads that the guard
// ends. When the last of them ends, the guard comes off and the process's earlier handling is back. Made and
// destroyed on the thread itself; a thread that the guard ends counts as ended.
class CrashGuardedThread {
 public:
  CrashGuardedThread();
  ~CrashGuardedThread();
  CrashGuardedThread(const CrashGuardedThread&) = delete;
  CrashGuardedThread& operator=(const CrashGuardedThread&) = delete;

 private:
  // The guard must still run when the thread has overflowed its stack.
  AlternateSignalStack signal_stack_;
  int slot_;
};

}  // namespace zel
