// Inside the window layer: the queue and loop state of one thread. Post, PostQuit and Wake work from
// any thread; everything else runs on the owner thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <queue>
#include <vector>

#include "platform/graphics/geometry.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_messages.h"

namespace zel {

class DisplayBackend;

// A mouse event as the display reports it; it becomes a window message (or a step of a window
// drag) when the loop takes it, so that it stays in order with what was posted around it.
enum class MouseEventKind { kMove, kPress, kRelease, kLeave };
struct MouseEvent {
  WindowHandle window = nullptr;
  MouseEventKind kind = MouseEventKind::kMove;
  Point screen;
  std::optional<Point> client;  // from the display; else worked out from the window's place
  bool button_down = false;
};

class ThreadQueue {
 public:
  explicit ThreadQueue(ThreadId id);
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  ThreadId id() const { return id_; }

  // Any thread. False when the queue does not accept posts (quitting or ended).
  bool PostMessage(const Message& message);
  bool PostTask(std::function<void()> task);
  bool PostMouse(const MouseEvent& event);
  bool PostQuit(int exit_code);
  // Makes the loop look at its windows and timers again.
  void Wake();
  bool WaitUntilIdle(std::chrono::milliseconds timeout);

  // Owner thread.
  bool GetMessage(Message& message);
  DisplayBackend& Backend();
  void AddWindow(WindowHandle window) { windows_.push_back(window); }
  void RemoveWindow(WindowHandle window);
  void SetTimer(WindowHandle window, uintptr_t identifier, std::chrono::milliseconds period);
  bool KillTimer(WindowHandle window, uintptr_t identifier);
  void StartDrag(WindowHandle window, Point offset) { drag_ = Drag{window, offset}; }
  // The end of the thread: no more posts; its windows go away without messages.
  void Shutdown();
  // Another thread ends the queue of an owner that was ended without clean-up: no more posts; its windows
  // are hidden and removed, and the display lets go of them.
  void Abandon();

 private:
  struct Item {
    enum class Kind { kMessage, kTask, kMouse, kQuit } kind;
    Message message;
    std::function<void()> task;
    MouseEvent mouse;
  };
  struct Timer {
    std::chrono::milliseconds period;
    uint64_t generation;
  };
  struct Deadline {
    std::chrono::steady_clock::time_point due;
    WindowHandle window;
    uintptr_t identifier;
    uint64_t generation;
    bool operator>(const Deadline& other) const { return due > other.due; }
  };
  struct Drag {
    WindowHandle window = nullptr;
    Point offset;
  };

  bool Post(Item item);
  // No more posts: what is queued is dropped and the queue leaves the table of live queues.
  void StopAccepting();
  // Turns a mouse event into a message; false when a drag took it or its window is gone.
  bool TranslateMouse(const MouseEvent& event, Message& message);
  bool NextPaint(Message& message);
  bool NextTimer(Message& message);
  // Milliseconds until the next timer is due, -1 when none.
  int NextTimeout();
  void WaitForWork();

  const ThreadId id_;
  int wake_fd_;

  std::mutex mutex_;
  std::condition_variable idle_changed_;
  std::deque<Item> items_;
  bool accepting_ = true;
  bool ended_ = false;
  bool waiting_ = false;
  bool wake_pending_ = false;

  // Owner thread only.
  bool quit_returned_ = false;
  bool display_readable_ = false;  // the last poll found display events to read
  std::unique_ptr<DisplayBackend> backend_;
  std::vector<WindowHandle> windows_;
  std::map<std::pair<WindowHandle, uintptr_t>, Timer> timers_;
  std::priority_queue<Deadline, std::vector<Deadline>, std::greater<Deadline>> deadlines_;
  uint64_t next_generation_ = 1;
  Drag drag_;
};

// The calling thread's queue, made on first use and ended with the thread.
ThreadQueue& CurrentQueue();
// The calling thread's queue if it has one.
ThreadQueue* CurrentQueueIfAny();
// A live queue by thread identifier.
std::shared_ptr<ThreadQueue> FindQueue(ThreadId id);
// Every live queue (for waking them all).
std::vector<std::shared_ptr<ThreadQueue>> AllQueues();

}  // namespace zel
