/*
 * Keeps a mutex-guarded map from identifier to registered thread, through which any thread posts
 * tasks. UiThread runs Init, the message loop and Cleanup in that order.
 */
#include "toolkit/ui_thread.h"

#include <map>
#include <mutex>

#include "platform/window/message_loop.h"

namespace zel::ui {

namespace {

struct Registry {
  std::mutex mutex;
  std::map<int, ThreadId> threads;
};

Registry& TheRegistry() {
  // Allocated and never destroyed, so registry calls made while static objects are being destroyed
  // still find it.
  static auto* registry = new Registry;
  return *registry;
}

}  // namespace

int UiThread::RunOnCurrentThread() {
  Init();
  int exit_code = RunMessageLoop();
  Cleanup();
  return exit_code;
}

bool RegisterThread(int identifier) {
  ThreadId own = CurrentThreadId();
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto [entry, added] = registry.threads.emplace(identifier, own);
  // emplace never replaces an entry: registering again from the holder succeeds, while registering
  // from another thread fails.
  return added || entry->second == own;
}

void UnregisterThread() {
  ThreadId own = CurrentThreadId();
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::erase_if(registry.threads, [own](const auto& entry) { return entry.second == own; });
}

bool PostTaskToThread(int identifier, std::function<void()> task) {
  ThreadId thread = 0;
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto found = registry.threads.find(identifier);
    if (found == registry.threads.end()) return false;
    thread = found->second;
  }
  return PostTask(thread, std::move(task));
}

}  // namespace zel::ui
