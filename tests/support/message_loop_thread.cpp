/*
 * Runs a message loop on its own thread and lets the test post work to it. The constructor waits
 * for the thread's id before returning, so later posts have a target. Run and WaitIdle give up
 * after 10 s, and the destructor posts a quit and joins.
 */
#include "tests/support/message_loop_thread.h"

#include <future>

#include "platform/window/window_testing.h"

namespace zel {

namespace {

constexpr std::chrono::seconds kLimit{10};

}  // namespace

MessageLoopThread::MessageLoopThread(std::function<void()> after_loop) {
  std::promise<ThreadId> started;
  auto id = started.get_future();
  // After the loop ends, the thread runs after_loop on itself, and Join returns the loop's exit
  // code.
  thread_ = std::thread([this, &started, after_loop = std::move(after_loop)] {
    started.set_value(CurrentThreadId());
    exit_code_ = RunMessageLoop();
    if (after_loop) after_loop();
  });
  id_ = id.get();
}

MessageLoopThread::~MessageLoopThread() {
  // Quitting from inside the loop thread ends RunMessageLoop, so the join can finish.
  PostTask(id_, [] { PostQuitMessage(0); });
  if (thread_.joinable()) thread_.join();
}

bool MessageLoopThread::Run(const std::function<void()>& work) {
  // The task shares ownership of the promise, so it can still set it after Run has given up and
  // returned.
  auto done = std::make_shared<std::promise<void>>();
  auto finished = done->get_future();
  if (!PostTask(id_, [work, done] {
        work();
        done->set_value();
      })) {
    return false;
  }
  // Returns false when the post fails or the work has not finished within 10 s.
  return finished.wait_for(kLimit) == std::future_status::ready;
}

bool MessageLoopThread::WaitIdle() { return WaitUntilIdle(id_, kLimit); }

int MessageLoopThread::Join() {
  if (thread_.joinable()) thread_.join();
  return exit_code_;
}

}  // namespace zel
