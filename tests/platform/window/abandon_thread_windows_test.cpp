// The windows of a thread that was ended without its clean-up (as a fault handler ends one) are taken off the
// display by another thread. Each case runs in a child process, since the ended thread's resources stay behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "platform/fault/fault_handlers.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "platform/window/window_testing.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"

namespace zel {
namespace {

constexpr Rect kPlace{40, 30, 140, 90};
constexpr uint32_t kRed = 0xFFFF0000;

LResult RedWindowProc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  if (message == WM_PAINT) {
    cairo_t* context = BeginPaint(window);
    Clear(context, Color{1, 0, 0, 1});
    EndPaint(window, context);
    return 0;
  }
  return DefWindowProc(window, message, wparam, lparam);
}

struct EndedThread {
  WindowHandle window = nullptr;
  ThreadId thread = 0;
};

// A thread that shows a red window, paints it and is then ended on the spot.
EndedThread ShowRedWindowAndEndTheThread() {
  RegisterWindowClass(WindowClass{L"ZelAbandonTest", RedWindowProc});
  static std::promise<EndedThread> made;
  std::thread([] {
    WindowHandle window = CreateWindow(L"ZelAbandonTest", L"red", WS_POPUP | WS_VISIBLE, 0, kPlace, nullptr);
    Message message;
    while (GetMessage(message)) {
      DispatchMessage(message);
      if (message.message == WM_PAINT) break;
    }
    made.set_value(EndedThread{window, CurrentThreadId()});
    EndCurrentThread();
  }).detach();  // a join would hand the ended thread's stack, with stale thread-specific values, to the next thread
  return made.get_future().get();
}

class AbandonThreadWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(AbandonThreadWindowsTest, HeadlessWindowsAreGoneAndTakeNoMorePosts) {
  auto child = [] {
    UseHeadlessDisplayForTesting();
    EndedThread ended = ShowRedWindowAndEndTheThread();
    const bool shown_before = IsWindowVisible(ended.window);
    AbandonThreadWindows(ended.thread);
    const bool gone = !IsWindow(ended.window) && !IsWindowVisible(ended.window) &&
                      !PostMessage(ended.window, WM_APP, 0, 0) && !PostTask(ended.thread, [] {});
    std::fprintf(stderr, "%s\n", shown_before && gone ? "gone" : "still there");
    std::_Exit(shown_before && gone ? 0 : 1);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "gone");
}

TEST_F(AbandonThreadWindowsTest, X11WindowsLeaveTheScreen) {
  auto child = [] {
    bool shown = false;
    bool gone = false;
    {
      XvfbServer server(Size{320, 240});
      TempFolder folder;
      const std::string shot = (folder.path() / "screen.png").string();
      if (server.ok()) {
        UseX11DisplayForTesting(server.display_name());
        EndedThread ended = ShowRedWindowAndEndTheThread();
        auto red_at_place = [](cairo_surface_t* screen) {
          return PixelAt(screen, kPlace.left + 50, kPlace.top + 30) == kRed;
        };
        SurfacePtr before = server.CaptureWhen(shot, red_at_place);
        shown = before && red_at_place(before.get());
        AbandonThreadWindows(ended.thread);
        SurfacePtr after = server.CaptureWhen(shot, [&](cairo_surface_t* screen) { return !red_at_place(screen); });
        gone = after && !red_at_place(after.get());
      }
    }
    std::fprintf(stderr, "shown %d, gone %d\n", shown, gone);
    std::_Exit(shown && gone ? 0 : 1);
  };
  EXPECT_EXIT(child(), ::testing::ExitedWithCode(0), "shown 1, gone 1");
}

}  // namespace
}  // namespace zel
