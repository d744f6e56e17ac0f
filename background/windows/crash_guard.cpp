#include "background/windows/crash_guard.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "background/windows/window_hand_over.h"
#include "platform/fault/fault_handlers.h"
#include "platform/fault/signal_safe_event.h"
#include "platform/window/window.h"

namespace zel {

namespace {

// Written by the fault handler, so lock-free atomics only.
std::atomic<bool> crashed{false};
std::atomic<int> faulted_system_thread{0};
std::atomic<const SignalSafeEvent*> fault_event{nullptr};

std::atomic<WindowHandle> banner_window{nullptr};
std::atomic<ThreadId> banner_thread{0};
std::atomic<int> banner_system_thread{0};

struct Guard {
  std::mutex mutex;
  // Banners still within their guarded time; one banner's end must not take the guard from another.
  int holders = 0;
  std::optional<SavedFaultHandlers> previous;
  std::once_flag responder_started;
};

Guard& Module() {
  static auto* guard = new Guard;
  return *guard;
}

// What a fault handler must not do itself (locks, allocation, the window layer) happens here, on an ordinary
// thread that the handler wakes.
void RespondToFaults(const SignalSafeEvent* event) {
  for (;;) {
    event->Wait();
    PublishNoWindowToPending();
    if (faulted_system_thread.load() == banner_system_thread.load()) {
      // The banner's own thread was ended: nobody is left to take its windows off the display but us.
      AbandonThreadWindows(banner_thread.load());
    } else {
      ShowWindow(banner_window.load(), ShowCommand::kHide);
    }
  }
}

void StartResponder() {
  // Both live as long as the process: a fault may come at any time, even while it exits.
  auto event = std::make_unique<SignalSafeEvent>();
  std::thread(RespondToFaults, event.get()).detach();
  fault_event = event.release();
}

}  // namespace

void InstallCrashGuard() {
  Guard& guard = Module();
  std::call_once(guard.responder_started, StartResponder);
  std::lock_guard lock(guard.mutex);
  if (guard.holders++ == 0) guard.previous = InstallFaultHandler(CrashGuardFilter);
}

void RestoreCrashGuardPrevious() {
  Guard& guard = Module();
  std::lock_guard lock(guard.mutex);
  if (guard.holders == 0 || --guard.holders > 0) return;
  RestoreExistingFaultHandlers(*guard.previous);
  guard.previous.reset();
}

bool CrashGuardTripped() { return crashed.load(); }

void SetCrashGuardBannerThread() {
  banner_thread = CurrentThreadId();
  banner_system_thread = CurrentSystemThreadId();
}

void SetCrashGuardBannerWindow(WindowHandle window) { banner_window = window; }

void CrashGuardFilter() {
  crashed = true;
  faulted_system_thread = CurrentSystemThreadId();
  if (const SignalSafeEvent* event = fault_event.load()) event->Set();
  EndCurrentThread();
}

}  // namespace zel
