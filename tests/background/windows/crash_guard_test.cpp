// The banner's crash guard against real faults, uncaught exceptions and stack overflows on the plug-in's window
// threads, and out of the way of every other thread. Each case runs in a child process of its own (a death test), so
// a guard that fails cannot take the test program with it; the child reports by its exit code.
#include "background/windows/crash_guard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <future>
#include <limits>
#include <stdexcept>
#include <thread>

#include "background/include/back_ground_exports.h"
#include "background/windows/gif_window.h"
#include "background/windows/window_hand_over.h"
#include "platform/text/wide_text.h"
#include "platform/window/window.h"
#include "platform/window/window_testing.h"
#include "tests/background/windows/banner_test_support.h"
#include "tests/support/fake_timer_clock.h"
#include "tests/support/scoped_environment_variable.h"
#include "tests/support/wait_for.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

constexpr auto kLimit = 10s;

// A real invalid access: a store into a page that allows nothing.
void FaultNow() {
  void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  *static_cast<volatile int*>(page) = 1;
}

void ThrowNow() { throw std::runtime_error("nobody catches this"); }

// Calls itself until the thread's stack runs out; each frame stays in use after the call, so none is folded away.
void OverflowStack(int depth) {
  volatile char frame[64];
  frame[0] = static_cast<char>(depth);
  if (depth < std::numeric_limits<int>::max()) OverflowStack(depth + 1);
  frame[1] = frame[0];
}

void OverflowNow() { OverflowStack(0); }

// What goes wrong on a thread, as the process sees it.
struct Failure {
  const char* name;
  void (*happen)();
};
constexpr Failure kInvalidAccess{"invalid access", FaultNow};
constexpr Failure kUncaughtException{"uncaught exception", ThrowNow};
constexpr Failure kStackOverflow{"stack overflow", OverflowNow};

// The process's own handlers, set before any banner: they end the child with their own exit codes.
constexpr int kOwnFaultHandlerExit = 7;
constexpr int kOwnTerminateHandlerExit = 8;

void InstallOwnHandlers() {
  struct sigaction action {};
  action.sa_handler = [](int) {
    constexpr char kText[] = "own fault handler\n";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, kText, sizeof kText - 1);
    _exit(kOwnFaultHandlerExit);
  };
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(signal, &action, nullptr);
  std::set_terminate([] {
    std::fprintf(stderr, "own terminate handler\n");
    _exit(kOwnTerminateHandlerExit);
  });
}

// A process that never set a handler of its own (a sanitizer's handlers go too).
void RemoveOwnHandlers() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) sigaction(signal, &action, nullptr);
}

// Ends the child: 0 when every check held; a failed check names itself on the error output.
[[noreturn]] void Finish(bool ok, const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::_Exit(ok ? 0 : 1);
}

#define CHILD_CHECK(condition) \
  if (!(condition)) Finish(false, "failed: " #condition)

class CrashGuardTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  std::wstring Gif() { return folder.Write("a.gif", SolidColorGif(384, 41, {kRedIndex, kGreenIndex})); }

  WindowHandle ShownBanner(AdvInfoParas advert) {
    WindowHandle banner = GetGifPlayerHwnd({std::move(advert)}, nullptr);
    if (banner) {
      MoveWindow(banner, Rect{100, 100, 500, 200});
      ShowWindow(banner, ShowCommand::kShowNoActivate);
    }
    return banner;
  }

  TempFolder folder;
  // A child runs the test again from its start and may end without clean-up (by a handler of the process's own):
  // its folder goes inside this one.
  ScopedEnvironmentVariable children_temp{"TMPDIR", folder.path().string()};
  AdvertEvents events;
};

// The guard is in force (the banner is within its first 100 s), but the failing thread is none of the plug-in's.
TEST_F(CrashGuardTest, FailureOnAThreadOutsideThePluginGoesToTheProcessesOwnHandling) {
  const struct {
    Failure failure;
    bool own_handlers;
    int exit_code;  // when it ends by itself
    int signal;     // else the signal that ends it
    const char* says;
  } cases[] = {
      {kInvalidAccess, true, kOwnFaultHandlerExit, 0, "own fault handler"},
      {kUncaughtException, true, kOwnTerminateHandlerExit, 0, "own terminate handler"},
      {kInvalidAccess, false, 0, SIGSEGV, ""},
      {kUncaughtException, false, 0, SIGABRT, "nobody catches this"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.failure.name) + (c.own_handlers ? ", own handlers" : ", the defaults"));
    auto child = [&] {
      if (c.own_handlers) {
        InstallOwnHandlers();
      } else {
        RemoveOwnHandlers();
      }
      UseHeadlessDisplayForTesting();
      WindowHandle banner = ShownBanner(events.Advert(Gif(), L"a", L"a"));
      CHILD_CHECK(banner != nullptr);
      CHILD_CHECK(WaitForWindowThread(banner));
      std::thread(c.failure.happen).join();
      Finish(true, "the failure was swallowed");
    };
    if (c.signal != 0) {
      EXPECT_EXIT(child(), ::testing::KilledBySignal(c.signal), c.says);
    } else {
      EXPECT_EXIT(child(), ::testing::ExitedWithCode(c.exit_code), c.says);
    }
  }
}

TEST_F(CrashGuardTest, GuardComesOffWhenTheLastWindowThreadEnds) {
  for (bool own_handlers : {true, false}) {
    SCOPED_TRACE(own_handlers ? "own handlers" : "the defaults");
    auto child = [&] {
      if (own_handlers) {
        InstallOwnHandlers();
      } else {
        RemoveOwnHandlers();
      }
      struct sigaction before {};
      sigaction(SIGSEGV, nullptr, &before);
      const std::terminate_handler terminate_before = std::get_terminate();
      UseHeadlessDisplayForTesting();
      WindowHandle banner = ShownBanner(events.Advert(Gif(), L"a", L"a"));
      CHILD_CHECK(banner != nullptr);
      WindowHandle background = GetBackGroundHwnd(WideToUtf8(Gif()).c_str(), "");
      CHILD_CHECK(background != nullptr);
      auto guard_in_place = [] {
        struct sigaction now {};
        sigaction(SIGSEGV, nullptr, &now);
        return (now.sa_flags & SA_SIGINFO) != 0;
      };
      CHILD_CHECK(guard_in_place());
      CHILD_CHECK(EndWindowThread(banner));
      // The background window's thread is one of the plug-in's too.
      CHILD_CHECK(!WaitFor([&] { return !guard_in_place(); }, 200ms));
      CHILD_CHECK(EndWindowThread(background));
      CHILD_CHECK(WaitFor([&] { return !guard_in_place(); }, kLimit));
      struct sigaction after {};
      sigaction(SIGSEGV, nullptr, &after);
      CHILD_CHECK(after.sa_handler == before.sa_handler);
      CHILD_CHECK(std::get_terminate() == terminate_before);
      Finish(true, "lived on");
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "lived on");
  }
}

TEST_F(CrashGuardTest, FailureOnTheBannerThreadTakesItsWindowAway) {
  for (const Failure& failure : {kInvalidAccess, kUncaughtException, kStackOverflow}) {
    SCOPED_TRACE(failure.name);
    auto child = [&] {
      UseHeadlessDisplayForTesting();
      AdvInfoParas advert = events.Advert(Gif(), L"a", L"a");
      advert.callback = [happen = failure.happen](AdvInfoParas, int32_t event) {
        if (event == kAdvertClicked) happen();
      };
      WindowHandle banner = ShownBanner(advert);
      CHILD_CHECK(banner != nullptr);
      SimulateMouse(MouseAction::kPress, Point{300, 150});
      CHILD_CHECK(WaitFor([&] { return !IsWindow(banner); }, kLimit));
      CHILD_CHECK(!IsWindowVisible(banner));
      CHILD_CHECK(GetGifPlayerHwnd({events.Advert(Gif(), L"b", L"b")}, nullptr) == nullptr);
      // The rest of the plug-in and the process go on.
      WindowHandle background = GetBackGroundHwnd(WideToUtf8(Gif()).c_str(), "");
      CHILD_CHECK(background != nullptr);
      CHILD_CHECK(IsWindowVisible(background));
      Finish(true, "lived on");
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "lived on");
  }
}

TEST_F(CrashGuardTest, FaultOfAWindowThreadCompletesAWaitingHandOverWithNoWindow) {
  auto child = [&] {
    InstallCrashGuard();
    std::promise<void> running;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<WindowHandle> result;
    std::thread caller([&] {
      result.set_value(StartWindowThread([&](const std::shared_ptr<HandOverSlot>&) {
        running.set_value();
        released.wait();
      }));
    });
    caller.detach();
    running.get_future().wait();
    CHILD_CHECK(StartWindowThread([](const std::shared_ptr<HandOverSlot>&) { FaultNow(); }) == nullptr);
    std::future<WindowHandle> handed_over = result.get_future();
    CHILD_CHECK(handed_over.wait_for(kLimit) == std::future_status::ready);
    CHILD_CHECK(handed_over.get() == nullptr);
    release.set_value();
    Finish(true, "lived on");
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "lived on");
}

TEST_F(CrashGuardTest, GuardGivesWayToTheProcessesOwnHandlersAfterTheBannersFirstHundredSeconds) {
  const struct {
    Failure failure;
    int exit_code;
    const char* handler;
  } cases[] = {{kInvalidAccess, kOwnFaultHandlerExit, "own fault handler"},
               {kUncaughtException, kOwnTerminateHandlerExit, "own terminate handler"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure.name);
    auto child = [&] {
      InstallOwnHandlers();
      UseHeadlessDisplayForTesting();
      auto* clock = new FakeTimerClock;
      WindowHandle banner = ShownBanner(events.Advert(Gif(), L"a", L"a"));
      CHILD_CHECK(banner != nullptr);
      clock->Advance(100001ms);
      CHILD_CHECK(WaitForWindowThread(banner));
      std::thread(c.failure.happen).join();
      Finish(true, "the failure was swallowed");
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(c.exit_code), c.handler);
  }
}

TEST_F(CrashGuardTest, OneBannerGivingWayLeavesTheGuardToAnotherStillInItsFirstHundredSeconds) {
  auto child = [&] {
    InstallOwnHandlers();
    UseHeadlessDisplayForTesting();
    auto* clock = new FakeTimerClock;
    WindowHandle first = ShownBanner(events.Advert(Gif(), L"a", L"a"));
    CHILD_CHECK(first != nullptr);
    clock->Advance(50000ms);
    AdvInfoParas failing = events.Advert(Gif(), L"b", L"b");
    failing.callback = [](AdvInfoParas, int32_t event) {
      if (event == kAdvertClicked) FaultNow();
    };
    WindowHandle second = ShownBanner(failing);
    CHILD_CHECK(second != nullptr);
    clock->Advance(50001ms);
    CHILD_CHECK(WaitForWindowThread(first));
    CHILD_CHECK(WaitForWindowThread(second));
    // The second banner is on top of the first.
    SimulateMouse(MouseAction::kPress, Point{300, 150});
    CHILD_CHECK(WaitFor([&] { return !IsWindow(second); }, kLimit));
    Finish(true, "lived on");
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "lived on");
}

TEST_F(CrashGuardTest, GuardStaysWhileTheWindowThreadsLiveInAProcessWithoutHandlersOfItsOwn) {
  for (const Failure& failure : {kInvalidAccess, kUncaughtException}) {
    SCOPED_TRACE(failure.name);
    auto child = [&] {
      RemoveOwnHandlers();
      UseHeadlessDisplayForTesting();
      auto* clock = new FakeTimerClock;
      AdvInfoParas advert = events.Advert(Gif(), L"a", L"a");
      advert.callback = [happen = failure.happen](AdvInfoParas, int32_t event) {
        if (event == kAdvertClicked) happen();
      };
      WindowHandle banner = ShownBanner(advert);
      CHILD_CHECK(banner != nullptr);
      clock->Advance(100001ms);
      CHILD_CHECK(WaitForWindowThread(banner));
      SimulateMouse(MouseAction::kPress, Point{300, 150});
      CHILD_CHECK(WaitFor([&] { return !IsWindow(banner); }, kLimit));
      CHILD_CHECK(GetGifPlayerHwnd({events.Advert(Gif(), L"b", L"b")}, nullptr) == nullptr);
      Finish(true, "lived on");
    };
    EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "lived on");
  }
}

}  // namespace
}  // namespace zel
