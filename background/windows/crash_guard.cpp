#include "background/windows/crash_guard.h"

#include <array>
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

// Window threads live at once; one banner at a time leaves this far more than enough. A thread beyond them is not
// guarded: its failures are the process's.
constexpr size_t kGuardedThreads = 64;

// Read and written by the fault handler, so lock-free atomics only. A slot's system thread id is 0 while it is free.
std::atomic<bool> crashed{false};
std::array<std::atomic<int>, kGuardedThreads> guarded_system_threads{};
std::array<std::atomic<ThreadId>, kGuardedThreads> guarded_window_threads{};
std::array<std::atomic<bool>, kGuardedThreads> faulted{};
std::atomic<const SignalSafeEvent*> fault_event{nullptr};

std::atomic<WindowHandle> banner_window{nullptr};

struct Guard {
  std::mutex mutex;
  // Banners still within their guarded time; one banner's end must not take the guard from another.
  int holders = 0;
  // Window threads alive: once none is, the guard has nothing left to guard.
  int threads = 0;
  // What the guard replaced, while its handlers may still be in place.
  std::optional<SavedFaultHandlers> previous;
  std::once_flag responder_started;
};

Guard& Module() {
  static auto* guard = new Guard;
  return *guard;
}

// A window thread is gone; after the last one the guard's handlers come off.
void LeaveGuard() {
  Guard& guard = Module();
  std::lock_guard lock(guard.mutex);
  if (--guard.threads > 0) return;
  if (guard.previous) RestoreAllFaultHandlers(*guard.previous);
  guard.previous.reset();
  guard.holders = 0;
}

// What a fault handler must not do itself (locks, allocation, the window layer) happens here, on an ordinary
// thread that the handler wakes.
void RespondToFaults(const SignalSafeEvent* event) {
  for (;;) {
    event->Wait();
    PublishNoWindowToPending();
    ShowWindow(banner_window.load(), ShowCommand::kHide);
    for (size_t slot = 0; slot < kGuardedThreads; ++slot) {
      if (!faulted[slot].exchange(false)) continue;
      // The ended thread can take nothing off the display itself.
      AbandonThreadWindows(guarded_window_threads[slot].exchange(0));
      guarded_system_threads[slot] = 0;
      LeaveGuard();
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
  if (guard.holders++ > 0) return;
  SavedFaultHandlers replaced = InstallFaultHandler(CrashGuardFilter);
  if (!guard.previous) guard.previous = std::move(replaced);
}

void RestoreCrashGuardPrevious() {
  Guard& guard = Module();
  std::lock_guard lock(guard.mutex);
  if (guard.holders == 0 || --guard.holders > 0) return;
  if (guard.previous) RestoreExistingFaultHandlers(*guard.previous);
}

bool CrashGuardTripped() { return crashed.load(); }

void SetCrashGuardBannerWindow(WindowHandle window) { banner_window = window; }

void CrashGuardFilter() {
  const int self = CurrentSystemThreadId();
  for (size_t slot = 0; slot < kGuardedThreads; ++slot) {
    if (guarded_system_threads[slot].load() != self) continue;
    crashed = true;
    faulted[slot] = true;
    if (const SignalSafeEvent* event = fault_event.load()) event->Set();
    EndCurrentThread();
  }
}

CrashGuardedThread::CrashGuardedThread() : slot_(-1) {
  const int self = CurrentSystemThreadId();
  const ThreadId window_thread = CurrentThreadId();
  for (size_t slot = 0; slot < kGuardedThreads; ++slot) {
    int free_slot = 0;
    if (!guarded_system_threads[slot].compare_exchange_strong(free_slot, self)) continue;
    guarded_window_threads[slot] = window_thread;
    slot_ = static_cast<int>(slot);
    break;
  }
  if (slot_ < 0) return;
  Guard& guard = Module();
  std::lock_guard lock(guard.mutex);
  ++guard.threads;
}

CrashGuardedThread::~CrashGuardedThread() {
  if (slot_ < 0) return;
  guarded_window_threads[slot_] = 0;
  guarded_system_threads[slot_] = 0;
  LeaveGuard();
}

}  // namespace zel
