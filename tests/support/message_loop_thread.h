// A thread that runs a window message loop for a test, so the test thread can post to it, wait until
// it is idle and look at its windows. For tests; the object belongs to the test thread.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "platform/window/message_loop.h"

namespace zel {

class MessageLoopThread {
 public:
  // Starts the thread and waits until its loop runs; `after_loop` runs on the thread once its loop ended
  // (the clean-up of what the test set up there).
  explicit MessageLoopThread(std::function<void()> after_loop = {});
  // Quits the loop (when it still runs) and joins the thread.
  ~MessageLoopThread();
  MessageLoopThread(const MessageLoopThread&) = delete;
  MessageLoopThread& operator=(const MessageLoopThread&) = delete;

  ThreadId id() const { return id_; }

  // Runs `work` on the loop thread and waits for it (at most 10 s); false when it did not run.
  bool Run(const std::function<void()>& work);
  // WaitUntilIdle with a 10 s limit.
  bool WaitIdle();
  // The exit code of the loop once it ended, after Join.
  int Join();

 private:
  std::thread thread_;
  ThreadId id_ = 0;
  int exit_code_ = 0;
};

}  // namespace zel
