#include "background/windows/window_hand_over.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "background/windows/crash_guard.h"

namespace zel {

namespace {

struct HandOver {
  std::mutex mutex;
  std::condition_variable published;
  std::vector<std::shared_ptr<HandOverSlot>> pending;
};

// Made when the library loads and never destroyed, as detached window threads may still publish at exit.
HandOver& Module() {
  static auto* hand_over = new HandOver;
  return *hand_over;
}

[[maybe_unused]] const HandOver& made_at_load = Module();

bool PublishLocked(HandOverSlot& slot, WindowHandle window) {
  if (slot.published) return false;
  slot.window = window;
  slot.published = true;
  return true;
}

// False when the slot was published before.
bool Publish(HandOverSlot& slot, WindowHandle window) {
  HandOver& hand_over = Module();
  bool first = false;
  {
    std::lock_guard lock(hand_over.mutex);
    first = PublishLocked(slot, window);
  }
  hand_over.published.notify_all();
  return first;
}

}  // namespace

WindowHandle StartWindowThread(WindowThreadBody body, std::chrono::milliseconds wait) {
  HandOver& hand_over = Module();
  auto slot = std::make_shared<HandOverSlot>();
  std::unique_lock lock(hand_over.mutex);
  hand_over.pending.push_back(slot);
  try {
    std::thread([body = std::move(body), slot] {
      // Also while an exception that leaves the body ends the thread: the guard takes it then.
      CrashGuardedThread guarded;
      try {
        body(slot);
      } catch (...) {
        // A thread that failed half-way has no window to give, and the caller hears of it as null; once the
        // window is handed over, the exception is the process's to handle (the crash guard, or the end).
        if (!Publish(*slot, nullptr)) throw;
        return;
      }
      PublishWindow(*slot, nullptr);
    }).detach();
  } catch (...) {
    std::erase(hand_over.pending, slot);
    throw;
  }
  // A thread that publishes too late finds the slot published with no window.
  if (!hand_over.published.wait_for(lock, wait, [&] { return slot->published; })) PublishLocked(*slot, nullptr);
  std::erase(hand_over.pending, slot);
  return slot->window;
}

bool PublishWindow(HandOverSlot& slot, WindowHandle window) { return Publish(slot, window) && window; }

void PublishNoWindowToPending() {
  HandOver& hand_over = Module();
  {
    std::lock_guard lock(hand_over.mutex);
    for (const auto& slot : hand_over.pending) PublishLocked(*slot, nullptr);
  }
  hand_over.published.notify_all();
}

}  // namespace zel
