/*
 * Runs one message queue per thread. Other threads post messages, tasks, mouse events and quit
 * requests under the queue's mutex and bump an eventfd. The owner thread's GetMessage drains
 * posted items first, then lets the display backend translate its events, then makes paint and
 * timer messages, and only then blocks in poll on the eventfd and the display descriptor. A
 * process-wide table maps thread ids to weak pointers so other threads can find live queues, and a
 * thread-local holder owns each thread's queue and shuts it down when the thread exits. Timers
 * live in a map keyed by window and identifier, beside a heap of deadlines whose stale entries are
 * recognised by a generation number.
 */
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/window/display_backend.h"
#include "platform/window/thread_queue.h"
#include "platform/window/timer_clock.h"
#include "platform/window/window_record.h"

namespace zel {

namespace {

// Timers faster than this would keep a loop spinning.
constexpr std::chrono::milliseconds kShortestTimerPeriod{10};

// Process-wide index of queues; the pointers are weak, so the table never keeps a queue alive once
// its thread-local holder lets go.
struct QueueTable {
  std::mutex mutex;
  std::unordered_map<ThreadId, std::weak_ptr<ThreadQueue>> queues;
};

// Allocated once and never freed, so it outlives the static and thread-local destructors that
// still lock it at exit.
QueueTable& Queues() {
  static auto* table = new QueueTable;
  return *table;
}

// Ids start at 1; WindowThread uses 0 to mean no thread.
std::atomic<ThreadId> next_thread_id{1};

// Ends the thread's queue when the thread ends.
struct QueueHolder {
  std::shared_ptr<ThreadQueue> queue;
  ~QueueHolder() {
    if (queue) queue->Shutdown();
  }
};

// Filled lazily by CurrentQueue; its destructor runs when the thread exits.
thread_local QueueHolder current_queue;

}  // namespace

// The eventfd is non-blocking, so a Wake never blocks on a full counter and the read in
// WaitForWork never stalls.
ThreadQueue::ThreadQueue(ThreadId id) : id_(id), wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  if (wake_fd_ < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

ThreadQueue::~ThreadQueue() { close(wake_fd_); }

// Returns false when the item was dropped because the queue is closed. Wake runs after the lock is
// released.
bool ThreadQueue::Post(Item item) {
  {
    std::lock_guard lock(mutex_);
    if (!accepting_) return false;
    // A quit closes the queue to further posts until GetMessage has handed the quit out and is
    // called again.
    if (item.kind == Item::Kind::kQuit) accepting_ = false;
    items_.push_back(std::move(item));
  }
  Wake();
  return true;
}

bool ThreadQueue::PostMessage(const Message& message) { return Post(Item{Item::Kind::kMessage, message, {}, {}}); }

bool ThreadQueue::PostTask(std::function<void()> task) {
  return Post(Item{Item::Kind::kTask, {}, std::move(task), {}});
}

bool ThreadQueue::PostMouse(const MouseEvent& event) { return Post(Item{Item::Kind::kMouse, {}, {}, event}); }

bool ThreadQueue::PostQuit(int exit_code) {
  // The exit code travels in wparam.
  Message quit{nullptr, WM_QUIT, static_cast<WParam>(exit_code), 0};
  return Post(Item{Item::Kind::kQuit, quit, {}, {}});
}

// wake_pending_ is set under the lock before the write. A WaitForWork that checks it before
// polling returns at once, and a wake that arrives after that check leaves the eventfd readable,
// so no wake is missed. It also covers wakes that queue nothing, such as a moved test clock or an
// invalidation.
void ThreadQueue::Wake() {
  {
    std::lock_guard lock(mutex_);
    wake_pending_ = true;
  }
  uint64_t one = 1;
  [[maybe_unused]] ssize_t written = write(wake_fd_, &one, sizeof one);
}

// True once the owner thread is blocked in poll with nothing queued and no wake outstanding;
// WaitForWork notifies idle_changed_ on entering that state. False on timeout.
bool ThreadQueue::WaitUntilIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return idle_changed_.wait_for(lock, timeout, [this] { return waiting_ && items_.empty() && !wake_pending_; });
}

bool ThreadQueue::GetMessage(Message& message) {
  // After a quit was returned, the next call reopens posting unless StopAccepting ended the queue,
  // so a loop can run again after WM_QUIT.
  if (quit_returned_) {
    quit_returned_ = false;
    std::lock_guard lock(mutex_);
    if (!ended_) accepting_ = true;
  }
  for (;;) {
    std::optional<Item> item;
    {
      std::lock_guard lock(mutex_);
      if (!items_.empty()) {
        // The item is moved out under the lock and handled without it, so tasks and translation
        // can post to this same queue.
        item = std::move(items_.front());
        items_.pop_front();
      }
    }
    if (item) {
      switch (item->kind) {
        case Item::Kind::kTask:
          // Tasks run here and never reach the caller.
          item->task();
          continue;
        case Item::Kind::kMouse:
          // A mouse event swallowed by a drag, or one for a gone window, yields no message and the
          // loop goes on.
          if (TranslateMouse(item->mouse, message)) return true;
          continue;
        case Item::Kind::kQuit:
          message = item->message;
          quit_returned_ = true;
          return false;
        case Item::Kind::kMessage:
          message = item->message;
          return true;
      }
    }
    // Display events are translated only after posted items are drained. display_readable_ is
    // consumed once and tells the backend whether the last poll saw its descriptor ready; a true
    // result restarts the loop.
    if (backend_ && backend_->TranslateEvents(*this, std::exchange(display_readable_, false))) continue;
    // Paint comes before timers, and both come only when nothing is posted or pending from the
    // display.
    if (NextPaint(message) || NextTimer(message)) return true;
    WaitForWork();
  }
}

void ThreadQueue::WaitForWork() {
  // -1 means poll waits with no limit.
  int timeout = NextTimeout();
  {
    std::lock_guard lock(mutex_);
    // A wake since the last poll counts as work, so this returns and GetMessage looks again
    // without sleeping.
    if (!items_.empty() || wake_pending_) {
      wake_pending_ = false;
      return;
    }
    waiting_ = true;
  }
  // Notified outside the lock; WaitUntilIdle's predicate now sees waiting_ set.
  idle_changed_.notify_all();

  // The second slot is polled only when a backend exists and gives a descriptor of 0 or more.
  pollfd descriptors[2] = {{wake_fd_, POLLIN, 0}, {backend_ ? backend_->EventDescriptor() : -1, POLLIN, 0}};
  const int ready = poll(descriptors, descriptors[1].fd >= 0 ? 2 : 1, timeout);
  // Woken by a timer or the display, the wake-up counter has nothing to take.
  if (ready != 0 && (descriptors[0].revents & POLLIN) != 0) {
    uint64_t count;
    [[maybe_unused]] ssize_t read_bytes = read(wake_fd_, &count, sizeof count);
  }
  // Remembered for the next TranslateEvents call.
  display_readable_ = ready > 0 && descriptors[1].revents != 0;

  std::lock_guard lock(mutex_);
  waiting_ = false;
  // Cleared because this return already makes GetMessage check everything again; a later wake
  // still leaves the eventfd readable.
  wake_pending_ = false;
}

// Returns false when the event becomes no message. During a drag, moves over the dragged window
// move it and keep the grab offset: an offset of (10, 5) with the pointer at (300, 200) puts the
// left-top at (290, 195) at the same size. Any press or release ends the drag, and other events
// for the dragged window are swallowed.
bool ThreadQueue::TranslateMouse(const MouseEvent& event, Message& message) {
  auto record = FindWindow(event.window);
  if (!record) return false;
  if (drag_.window) {
    if (event.kind == MouseEventKind::kMove && drag_.window == event.window) {
      Rect rect = record->Snapshot().rect;
      Point origin{event.screen.x - drag_.offset.x, event.screen.y - drag_.offset.y};
      MoveWindow(event.window, Rect{origin.x, origin.y, origin.x + rect.Width(), origin.y + rect.Height()});
      return false;
    }
    if (event.kind == MouseEventKind::kRelease || event.kind == MouseEventKind::kPress) {
      drag_ = {};
      return false;
    }
    if (drag_.window == event.window) return false;
  }
  Point client;
  // Client coordinates come from the event when it has them, else from the screen point minus the
  // window's left-top.
  if (event.client) {
    client = *event.client;
  } else {
    Rect rect = record->Snapshot().rect;
    client = Point{event.screen.x - rect.left, event.screen.y - rect.top};
  }
  // Indexed by MouseEventKind's value, so this order must match the enum's.
  static constexpr uint32_t kMessages[] = {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSELEAVE};
  message.window = event.window;
  message.message = kMessages[static_cast<int>(event.kind)];
  message.wparam = event.button_down ? MK_LBUTTON : 0;
  message.lparam = event.kind == MouseEventKind::kLeave ? 0 : MakeLParam(client.x, client.y);
  return true;
}

// Returns the first window, in windows_ order, that is invalid, visible and not minimised. It
// keeps getting WM_PAINT until something validates it (DefWindowProc or BeginPaint).
bool ThreadQueue::NextPaint(Message& message) {
  for (WindowHandle window : windows_) {
    auto record = FindWindow(window);
    if (!record) continue;
    WindowState state = record->Snapshot();
    if (state.invalid && state.visible && !state.minimized) {
      message = Message{window, WM_PAINT, 0, 0};
      return true;
    }
  }
  return false;
}

// Entries whose timer was killed or reset (their generation differs) are dropped here. A due timer
// is re-armed from now, not from its old deadline, so a late loop gets one WM_TIMER rather than a
// burst: with a 50 ms period, due at 100 and handled at 180, it is next due at 230.
bool ThreadQueue::NextTimer(Message& message) {
  auto now = CurrentTimerClock().Now();
  while (!deadlines_.empty()) {
    Deadline next = deadlines_.top();
    auto timer = timers_.find({next.window, next.identifier});
    if (timer == timers_.end() || timer->second.generation != next.generation) {
      deadlines_.pop();
      continue;
    }
    // The top of the heap is the earliest live deadline, so nothing later is due either.
    if (next.due > now) return false;
    deadlines_.pop();
    deadlines_.push(Deadline{now + timer->second.period, next.window, next.identifier, next.generation});
    message = Message{next.window, WM_TIMER, next.identifier, 0};
    return true;
  }
  return false;
}

// Milliseconds until the earliest live deadline, rounded up so poll does not wake just before it
// (2.3 ms gives 3); 0 when overdue, -1 without timers.
int ThreadQueue::NextTimeout() {
  while (!deadlines_.empty()) {
    const Deadline& next = deadlines_.top();
    auto timer = timers_.find({next.window, next.identifier});
    if (timer != timers_.end() && timer->second.generation == next.generation) break;
    deadlines_.pop();
  }
  if (deadlines_.empty()) return -1;
  auto remaining = deadlines_.top().due - CurrentTimerClock().Now();
  auto milliseconds = std::chrono::ceil<std::chrono::milliseconds>(remaining).count();
  // Clamped into poll's int range.
  return static_cast<int>(std::clamp<decltype(milliseconds)>(milliseconds, 0, INT_MAX));
}

DisplayBackend& ThreadQueue::Backend() {
  // Opened on first use by this thread.
  if (!backend_) backend_ = OpenDisplayBackend();
  return *backend_;
}

void ThreadQueue::RemoveWindow(WindowHandle window) {
  std::erase(windows_, window);
  // Dropping the timers leaves their deadlines in the heap; the generation check discards them
  // later.
  std::erase_if(timers_, [window](const auto& timer) { return timer.first.first == window; });
  if (drag_.window == window) drag_ = {};
}

void ThreadQueue::SetTimer(WindowHandle window, uintptr_t identifier, std::chrono::milliseconds period) {
  // Periods under 10 ms are raised to 10 ms.
  period = std::max(period, kShortestTimerPeriod);
  // A new generation makes any earlier deadline for the same key stale, so setting a timer again
  // restarts its period.
  uint64_t generation = next_generation_++;
  timers_[{window, identifier}] = Timer{period, generation};
  deadlines_.push(Deadline{CurrentTimerClock().Now() + period, window, identifier, generation});
}

bool ThreadQueue::KillTimer(WindowHandle window, uintptr_t identifier) {
  return timers_.erase({window, identifier}) > 0;
}

void ThreadQueue::StopAccepting() {
  // The items are swapped out under the lock and destroyed when this leaves scope, so posted tasks
  // are destroyed without the queue's mutex held.
  std::deque<Item> dropped;
  {
    std::lock_guard lock(mutex_);
    accepting_ = false;
    ended_ = true;
    dropped.swap(items_);
  }
  std::lock_guard lock(Queues().mutex);
  Queues().queues.erase(id_);
}

// When called from the thread-local holder, this runs on the exiting owner thread. windows_ is
// copied because removing each window erases it from windows_. No WM_DESTROY is sent.
void ThreadQueue::Shutdown() {
  StopAccepting();
  for (WindowHandle window : std::vector<WindowHandle>(windows_)) zel::RemoveWindow(window, false);
  backend_.reset();
}

// For a thread that will not run again. Its windows are hidden and dropped from the table without
// calling their procedure, and the backend is only disconnected.
void ThreadQueue::Abandon() {
  StopAccepting();
  for (WindowHandle window : windows_) {
    if (auto record = FindWindow(window)) {
      std::lock_guard lock(record->mutex);
      record->state.visible = false;
    }
    RemoveWindowRecord(window);
  }
  if (backend_) backend_->Disconnect();
}

// Creates and registers the calling thread's queue on first use.
ThreadQueue& CurrentQueue() {
  if (!current_queue.queue) {
    current_queue.queue = std::make_shared<ThreadQueue>(next_thread_id++);
    std::lock_guard lock(Queues().mutex);
    Queues().queues[current_queue.queue->id()] = current_queue.queue;
  }
  return *current_queue.queue;
}

ThreadQueue* CurrentQueueIfAny() { return current_queue.queue.get(); }

std::shared_ptr<ThreadQueue> FindQueue(ThreadId id) {
  std::lock_guard lock(Queues().mutex);
  auto found = Queues().queues.find(id);
  // Null when the id is unknown or the queue is already destroyed but not yet erased.
  return found == Queues().queues.end() ? nullptr : found->second.lock();
}

// Live queues locked into shared pointers, so callers can use them after the table lock is
// released.
std::vector<std::shared_ptr<ThreadQueue>> AllQueues() {
  std::vector<std::shared_ptr<ThreadQueue>> queues;
  std::lock_guard lock(Queues().mutex);
  for (auto& [id, queue] : Queues().queues) {
    if (auto live = queue.lock()) queues.push_back(std::move(live));
  }
  return queues;
}

}  // namespace zel
