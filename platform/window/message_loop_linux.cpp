#include "platform/window/message_loop.h"
#include "platform/window/thread_queue.h"
#include "platform/window/window_record.h"

namespace zel {

ThreadId CurrentThreadId() { return CurrentQueue().id(); }

bool GetMessage(Message& message) { return CurrentQueue().GetMessage(message); }

LResult DispatchMessage(const Message& message) {
  auto record = FindOwnWindow(message.window);
  if (!record) return 0;
  return record->procedure(message.window, message.message, message.wparam, message.lparam);
}

int RunMessageLoop() {
  Message message;
  while (GetMessage(message)) DispatchMessage(message);
  return static_cast<int>(message.wparam);
}

void PostQuitMessage(int exit_code) { CurrentQueue().PostQuit(exit_code); }

bool PostMessage(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  auto record = FindWindow(window);
  if (!record) return false;
  if (message == WM_QUIT) return record->queue->PostQuit(static_cast<int>(wparam));
  return record->queue->PostMessage(Message{window, message, wparam, lparam});
}

bool PostTask(ThreadId thread, std::function<void()> task) {
  auto queue = FindQueue(thread);
  return queue && queue->PostTask(std::move(task));
}

}  // namespace zel
