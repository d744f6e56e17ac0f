/*
 * Tests UiThread running Init, the message loop and Cleanup on the calling thread, and task
 * posting to the registered UI thread. Tasks posted from other threads run there in order. Posting
 * fails after the loop quits or once the thread is unregistered, and a second registration is
 * refused.
 */
#include "toolkit/ui_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/window/message_loop.h"

namespace zel::ui {
namespace {

class RecordingThread : public UiThread {
 public:
  RecordingThread() : UiThread("MainThread") {}
  std::vector<std::string> steps;

 protected:
  void Init() override {
    steps.push_back("init");
    EXPECT_TRUE(RegisterThread(kThreadUi));
    // A worker hands its results to the UI thread; they run there in order.
    worker_ = std::thread([] {
      // Three tasks, then a quit with code 4, which RunOnCurrentThread returns.
      for (int i = 0; i < 3; ++i) PostTaskToThread(kThreadUi, [] {});
      PostTaskToThread(kThreadUi, [] { PostQuitMessage(4); });
    });
  }
  void Cleanup() override {
    worker_.join();
    // The loop has quit but the thread is still registered. The post still fails and its task
    // never runs, so steps lacks "after quit".
    EXPECT_FALSE(PostTaskToThread(kThreadUi, [this] { steps.push_back("after quit"); }));
    UnregisterThread();
    steps.push_back("cleanup");
  }

 private:
  std::thread worker_;
};

TEST(UiThreadTest, RunsInitLoopAndCleanupOnTheCallingThread) {
  RecordingThread thread;
  EXPECT_EQ(thread.name(), "MainThread");
  EXPECT_EQ(thread.RunOnCurrentThread(), 4);
  EXPECT_EQ(thread.steps, (std::vector<std::string>{"init", "cleanup"}));
  EXPECT_FALSE(PostTaskToThread(kThreadUi, [] {})) << "unregistered";
}

TEST(UiThreadTest, TasksRunOnTheRegisteredThreadInOrder) {
  std::atomic<ThreadId> ui{0};
  std::vector<int> order;
  std::thread thread([&] {
    ASSERT_TRUE(RegisterThread(kThreadUi));
    ui = CurrentThreadId();
    RunMessageLoop();
    UnregisterThread();
  });
  while (ui == 0) std::this_thread::yield();
  std::thread other([] { EXPECT_FALSE(RegisterThread(kThreadUi)) << "taken"; });
  other.join();
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(PostTaskToThread(kThreadUi, [&, i] {
      EXPECT_EQ(CurrentThreadId(), ui.load());
      // order is touched only on the UI thread; joining that thread makes it visible here.
      order.push_back(i);
    }));
  }
  ASSERT_TRUE(PostTaskToThread(kThreadUi, [] { PostQuitMessage(0); }));
  thread.join();
  ASSERT_EQ(order.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(order[i], i);
}

}  // namespace
}  // namespace zel::ui
