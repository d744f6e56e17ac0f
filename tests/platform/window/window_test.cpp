#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_testing.h"
#include "platform/window/window_timer.h"
#include "tests/support/fake_timer_clock.h"
#include "tests/support/geometry_printers.h"
#include "tests/support/message_loop_thread.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

// What the test window saw, in order, for the test thread to read once the loop is idle.
struct Seen {
  std::mutex mutex;
  std::vector<Message> messages;
  std::vector<Message> Take() {
    std::lock_guard lock(mutex);
    return std::exchange(messages, {});
  }
  std::vector<uint32_t> Numbers(uint32_t only = 0) {
    std::vector<uint32_t> numbers;
    for (const Message& message : Take()) {
      if (only == 0 || message.message == only) numbers.push_back(message.message);
    }
    return numbers;
  }
};

Seen* seen = nullptr;

// Records everything but paints; paints red over white so that pixels can be checked.
LResult RecordingProc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  if (message == WM_PAINT) {
    cairo_t* context = BeginPaint(window);
    Clear(context, Color{1, 1, 1, 1});
    cairo_set_source_rgb(context, 1, 0, 0);
    cairo_rectangle(context, 10, 10, 20, 20);
    cairo_fill(context);
    EndPaint(window, context);
    return 0;
  }
  if (message != WM_SIZE && message != WM_DESTROY) {
    std::lock_guard lock(seen->mutex);
    seen->messages.push_back(Message{window, message, wparam, lparam});
  }
  if (message == WM_LBUTTONDOWN && wparam == MK_LBUTTON && LParamY(lparam) < 10) {
    PostMessage(window, WM_NCLBUTTONDOWN, HTCAPTION, lparam);
  }
  return DefWindowProc(window, message, wparam, lparam);
}

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UseHeadlessDisplayForTesting();
    RegisterWindowClass(WindowClass{L"ZelTestWindow", RecordingProc});
  }
  void SetUp() override { seen = &seen_; }

  WindowHandle MakeWindow(const Rect& rect, uint32_t style = WS_POPUP | WS_VISIBLE, uint32_t ex_style = 0) {
    WindowHandle window = nullptr;
    EXPECT_TRUE(loop_.Run([&] { window = CreateWindow(L"ZelTestWindow", L"test", style, ex_style, rect, nullptr); }));
    EXPECT_NE(window, nullptr);
    return window;
  }

  Seen seen_;
  MessageLoopThread loop_;
};

TEST_F(WindowTest, OnlyADisplayThatTakesInputIsInteractive) {
  WindowHandle window = MakeWindow(Rect{0, 0, 50, 50});
  EXPECT_TRUE(loop_.Run([&] { EXPECT_TRUE(IsWindowInteractive(window)); })) << "the headless display tests drive";
  EXPECT_FALSE(IsWindowInteractive(window)) << "asked from another thread";

  // No X server answers there: a program that allows it gets a headless window that nobody can click.
  UseX11DisplayForTesting(":4093");
  AllowHeadlessWindowsWithoutDisplay(true);
  MessageLoopThread fallback;
  WindowHandle unseen = nullptr;
  EXPECT_TRUE(fallback.Run([&] {
    unseen = CreateWindow(L"ZelTestWindow", L"unseen", WS_POPUP | WS_VISIBLE, 0, Rect{0, 0, 50, 50}, nullptr);
    ASSERT_NE(unseen, nullptr);
    EXPECT_FALSE(IsWindowInteractive(unseen));
    DestroyWindow(unseen);
    EXPECT_FALSE(IsWindowInteractive(unseen)) << "gone";
  }));
  AllowHeadlessWindowsWithoutDisplay(false);
  UseHeadlessDisplayForTesting();
}

TEST_F(WindowTest, ADisplayNamedThatCannotBeOpenedGivesNoWindowAndSaysWhy) {
  UseX11DisplayForTesting(":4093");
  MessageLoopThread thread;
  WindowHandle window = nullptr;
  EXPECT_TRUE(thread.Run([&] {
    window = CreateWindow(L"ZelTestWindow", L"unseen", WS_POPUP | WS_VISIBLE, 0, Rect{0, 0, 50, 50}, nullptr);
  }));
  UseHeadlessDisplayForTesting();
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(DisplayFailure().rfind("display :4093 cannot be opened: no X server there: ", 0), 0u) << DisplayFailure();
}

TEST_F(WindowTest, PostsFromOtherThreadsRunOnTheWindowThreadInOrder) {
  WindowHandle window = MakeWindow(Rect{0, 0, 50, 50});
  ASSERT_TRUE(loop_.WaitIdle());
  seen_.Take();

  std::atomic<bool> wrong_thread{false};
  std::vector<int> order;
  auto poster = [&](int base) {
    for (int i = 0; i < 200; ++i) {
      if (i % 2) {
        PostMessage(window, WM_APP + 1, base + i, 0);
      } else {
        PostTask(loop_.id(), [&, value = base + i] {
          if (CurrentThreadId() != loop_.id()) wrong_thread = true;
          std::lock_guard lock(seen_.mutex);
          seen_.messages.push_back(Message{nullptr, WM_APP + 2, static_cast<WParam>(value), 0});
        });
      }
    }
  };
  std::thread first(poster, 0);
  std::thread second(poster, 1000);
  first.join();
  second.join();
  ASSERT_TRUE(loop_.WaitIdle());

  std::vector<int> from_first, from_second;
  for (const Message& message : seen_.Take()) {
    int value = static_cast<int>(message.wparam);
    (value < 1000 ? from_first : from_second).push_back(value % 1000);
  }
  ASSERT_EQ(from_first.size(), 200u);
  ASSERT_EQ(from_second.size(), 200u);
  for (int i = 0; i < 200; ++i) {
    EXPECT_EQ(from_first[i], i);
    EXPECT_EQ(from_second[i], i);
  }
  EXPECT_FALSE(wrong_thread);
}

TEST_F(WindowTest, TimersFireWithTheirIdentifiersAndStopWhenKilled) {
  FakeTimerClock clock;
  WindowHandle window = MakeWindow(Rect{0, 0, 10, 10});
  ASSERT_TRUE(loop_.Run([&] {
    SetTimer(window, 1, 100ms);
    SetTimer(window, 2, 250ms);
  }));
  ASSERT_TRUE(loop_.WaitIdle());
  seen_.Take();

  auto ticks_after = [&](std::chrono::milliseconds step) {
    clock.Advance(step);
    EXPECT_TRUE(loop_.WaitIdle());
    std::vector<WParam> identifiers;
    for (const Message& message : seen_.Take()) {
      if (message.message == WM_TIMER) identifiers.push_back(message.wparam);
    }
    return identifiers;
  };
  EXPECT_EQ(ticks_after(99ms), std::vector<WParam>{});
  EXPECT_EQ(ticks_after(1ms), std::vector<WParam>{1});
  EXPECT_EQ(ticks_after(100ms), std::vector<WParam>{1});
  EXPECT_EQ(ticks_after(50ms), std::vector<WParam>{2});
  // Late by several periods: each timer is delivered once, then re-armed from now.
  EXPECT_EQ(ticks_after(1000ms), (std::vector<WParam>{1, 2}));
  EXPECT_EQ(ticks_after(100ms), std::vector<WParam>{1});

  ASSERT_TRUE(loop_.Run([&] { EXPECT_TRUE(KillTimer(window, 1)); }));
  EXPECT_EQ(ticks_after(150ms), std::vector<WParam>{2});
  EXPECT_EQ(ticks_after(500ms), std::vector<WParam>{2});
  ASSERT_TRUE(loop_.Run([&] {
    EXPECT_FALSE(KillTimer(window, 1));
    SetTimer(window, 2, 40ms);  // a new period replaces the old one
  }));
  EXPECT_EQ(ticks_after(40ms), std::vector<WParam>{2});
  ASSERT_TRUE(loop_.Run([&] { DestroyWindow(window); }));
  EXPECT_EQ(ticks_after(1000ms), std::vector<WParam>{});
}

TEST_F(WindowTest, TimerOnTheSteadyClockWakesABlockedLoop) {
  WindowHandle window = MakeWindow(Rect{0, 0, 10, 10});
  ASSERT_TRUE(loop_.Run([&] { SetTimer(window, 7, 30ms); }));
  auto deadline = std::chrono::steady_clock::now() + 10s;
  std::vector<uint32_t> timers;
  while (timers.size() < 3 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    for (uint32_t number : seen_.Numbers(WM_TIMER)) timers.push_back(number);
  }
  EXPECT_GE(timers.size(), 3u);
}

TEST_F(WindowTest, NothingPostedAfterQuitRuns) {
  std::atomic<int> ran{0};
  ASSERT_TRUE(loop_.Run([] {}));
  ASSERT_TRUE(PostTask(loop_.id(), [&] {
    ++ran;
    PostQuitMessage(3);
    EXPECT_FALSE(PostTask(CurrentThreadId(), [&] { ran += 100; }));
  }));
  EXPECT_EQ(loop_.Join(), 3);
  EXPECT_FALSE(PostTask(loop_.id(), [&] { ran += 100; }));
  EXPECT_EQ(ran, 1);
}

TEST(MessageLoopTest, ALoopStartedAgainAfterQuitTakesPostsAgain) {
  std::thread thread([] {
    PostQuitMessage(1);
    EXPECT_FALSE(PostTask(CurrentThreadId(), [] {}));
    Message message;
    EXPECT_FALSE(GetMessage(message));
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wparam, 1u);
    // Posts are taken again once the thread waits in a new loop.
    ThreadId self = CurrentThreadId();
    std::atomic<bool> ran{false};
    std::thread poster([&] {
      auto deadline = std::chrono::steady_clock::now() + 10s;
      while (!PostTask(self, [&] {
        ran = true;
        PostQuitMessage(2);
      })) {
        if (std::chrono::steady_clock::now() > deadline) return;
        std::this_thread::sleep_for(1ms);
      }
    });
    EXPECT_EQ(RunMessageLoop(), 2);
    EXPECT_TRUE(ran);
    poster.join();
  });
  thread.join();
}

TEST_F(WindowTest, QuitPostedToAWindowEndsItsThreadLoopAndItsWindowsGoWithTheThread) {
  WindowHandle window = MakeWindow(Rect{0, 0, 10, 10});
  ASSERT_TRUE(PostMessage(window, WM_QUIT, 5, 0));
  EXPECT_FALSE(PostMessage(window, WM_APP, 0, 0));
  EXPECT_EQ(loop_.Join(), 5);
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(WindowThread(window), 0u);
}

TEST_F(WindowTest, PixelsShowWhatWasPainted) {
  WindowHandle window = MakeWindow(Rect{100, 100, 60, 40}, WS_POPUP);  // hidden and empty at first
  ASSERT_TRUE(loop_.Run([&] { MoveWindow(window, Rect{100, 100, 160, 140}); }));
  ASSERT_TRUE(loop_.WaitIdle());
  SurfacePtr before = CopyWindowPixels(window);
  ASSERT_TRUE(before);
  EXPECT_EQ(PixelAt(before.get(), 15, 15), 0xFFFFFFFFu) << "hidden windows are not painted";

  ShowWindow(window, ShowCommand::kShowNoActivate);  // from the test thread
  ASSERT_TRUE(loop_.WaitIdle());
  SurfacePtr pixels = CopyWindowPixels(window);
  ASSERT_TRUE(pixels);
  EXPECT_EQ(cairo_image_surface_get_width(pixels.get()), 60);
  EXPECT_EQ(cairo_image_surface_get_height(pixels.get()), 40);
  EXPECT_EQ(PixelAt(pixels.get(), 15, 15), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(pixels.get(), 5, 5), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(pixels.get(), 30, 30), 0xFFFFFFFFu);

  TempFolder folder;
  ASSERT_TRUE(SaveWindowPng(window, folder.Path("window.png")));
  SurfacePtr saved = LoadPng(folder.Path("window.png"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(PixelAt(saved.get(), 15, 15), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(saved.get(), 30, 30), 0xFFFFFFFFu);
}

TEST_F(WindowTest, ANewSizeReplacesTheSurfaceAndSendsSize) {
  WindowHandle window = MakeWindow(Rect{0, 0, 30, 30});
  ASSERT_TRUE(loop_.WaitIdle());
  ASSERT_TRUE(loop_.Run([&] {
    cairo_t* kept = cairo_create(WindowSurface(window));
    EXPECT_TRUE(MoveWindow(window, Rect{5, 5, 45, 25}));
    EXPECT_EQ(GetClientRect(window), (Rect{0, 0, 40, 20}));
    EXPECT_EQ(cairo_image_surface_get_width(WindowSurface(window)), 40);
    cairo_paint(kept);
    EXPECT_EQ(cairo_status(kept), CAIRO_STATUS_SURFACE_FINISHED);
    cairo_destroy(kept);

    kept = cairo_create(WindowSurface(window));
    EXPECT_TRUE(DiscardWindowSurfaceForTesting(window));
    cairo_paint(kept);
    EXPECT_EQ(cairo_status(kept), CAIRO_STATUS_SURFACE_FINISHED);
    cairo_destroy(kept);
  }));
  EXPECT_EQ(GetWindowRect(window), (Rect{5, 5, 45, 25}));
}

TEST_F(WindowTest, MoveFromAnotherThreadIsSeenAtOnceAndReachesTheOwner) {
  WindowHandle window = MakeWindow(Rect{0, 0, 30, 30});
  ASSERT_TRUE(loop_.WaitIdle());
  EXPECT_TRUE(MoveWindow(window, Rect{10, 20, 110, 70}));
  EXPECT_EQ(GetWindowRect(window), (Rect{10, 20, 110, 70}));
  ASSERT_TRUE(loop_.WaitIdle());
  ASSERT_TRUE(loop_.Run([&] { EXPECT_EQ(cairo_image_surface_get_width(WindowSurface(window)), 100); }));
  EXPECT_EQ(WindowSurface(window), nullptr) << "the surface is for the owner thread only";
}

TEST_F(WindowTest, SimulatedMouseReachesTheWindowUnderThePointer) {
  WindowHandle back = MakeWindow(Rect{0, 0, 200, 200});
  WindowHandle front = MakeWindow(Rect{50, 50, 150, 150});
  ASSERT_TRUE(loop_.WaitIdle());
  seen_.Take();

  SimulateMouse(MouseAction::kMove, Point{60, 70});
  SimulateMouse(MouseAction::kPress, Point{60, 70});
  SimulateMouse(MouseAction::kMove, Point{170, 70});  // pressed: still the front window's
  SimulateMouse(MouseAction::kRelease, Point{170, 70});
  SimulateMouse(MouseAction::kMove, Point{20, 20});
  ASSERT_TRUE(loop_.WaitIdle());

  std::vector<Message> messages = seen_.Take();
  ASSERT_EQ(messages.size(), 6u);
  struct Expected {
    WindowHandle window;
    uint32_t message;
    WParam wparam;
    int x, y;
  } expected[] = {
      {front, WM_MOUSEMOVE, 0, 10, 20},
      {front, WM_LBUTTONDOWN, MK_LBUTTON, 10, 20},
      {front, WM_MOUSEMOVE, MK_LBUTTON, 120, 20},
      {front, WM_LBUTTONUP, 0, 120, 20},
      {front, WM_MOUSELEAVE, 0, 0, 0},
      {back, WM_MOUSEMOVE, 0, 20, 20},
  };
  for (size_t i = 0; i < messages.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(messages[i].window, expected[i].window);
    EXPECT_EQ(messages[i].message, expected[i].message);
    EXPECT_EQ(messages[i].wparam, expected[i].wparam);
    if (expected[i].message != WM_MOUSELEAVE) {
      EXPECT_EQ(LParamX(messages[i].lparam), expected[i].x);
      EXPECT_EQ(LParamY(messages[i].lparam), expected[i].y);
    }
  }
}

TEST_F(WindowTest, DisabledAndHiddenWindowsGetNoMouseMessages) {
  WindowHandle disabled = MakeWindow(Rect{0, 0, 100, 100}, WS_POPUP | WS_VISIBLE | WS_DISABLED);
  WindowHandle hidden = MakeWindow(Rect{200, 0, 300, 100}, WS_POPUP);
  ASSERT_TRUE(loop_.WaitIdle());
  seen_.Take();
  SimulateMouse(MouseAction::kPress, Point{10, 10});
  SimulateMouse(MouseAction::kRelease, Point{10, 10});
  SimulateMouse(MouseAction::kPress, Point{210, 10});
  SimulateMouse(MouseAction::kRelease, Point{210, 10});
  ASSERT_TRUE(loop_.WaitIdle());
  EXPECT_TRUE(seen_.Take().empty());
  EXPECT_TRUE(IsWindow(disabled));
  EXPECT_TRUE(IsWindow(hidden));
}

TEST_F(WindowTest, CaptionPressMovesTheWindowWithThePointer) {
  WindowHandle window = MakeWindow(Rect{100, 100, 300, 200});
  ASSERT_TRUE(loop_.WaitIdle());
  seen_.Take();

  SimulateMouse(MouseAction::kPress, Point{110, 105});  // the test procedure drags from the top 10 rows
  ASSERT_TRUE(loop_.WaitIdle());
  SimulateMouse(MouseAction::kMove, Point{160, 125});
  SimulateMouse(MouseAction::kMove, Point{210, 305});
  SimulateMouse(MouseAction::kRelease, Point{210, 305});
  ASSERT_TRUE(loop_.WaitIdle());
  EXPECT_EQ(GetWindowRect(window), (Rect{200, 300, 400, 400}));
  EXPECT_EQ(seen_.Numbers(), (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_NCLBUTTONDOWN}))
      << "the move takes the pointer's moves and the release";

  // Released before the press was handled (all three queued while the loop is busy): no move.
  ASSERT_TRUE(loop_.Run([] {
    SimulateMouse(MouseAction::kPress, Point{210, 305});
    SimulateMouse(MouseAction::kRelease, Point{210, 305});
    SimulateMouse(MouseAction::kMove, Point{250, 350});
  }));
  ASSERT_TRUE(loop_.WaitIdle());
  EXPECT_EQ(GetWindowRect(window), (Rect{200, 300, 400, 400}));
  EXPECT_EQ(seen_.Numbers(), (std::vector<uint32_t>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_NCLBUTTONDOWN}));
}

TEST_F(WindowTest, StateFromAnyThread) {
  WindowHandle window = MakeWindow(Rect{0, 0, 10, 10}, WS_POPUP, WS_EX_LAYERED);
  WindowHandle plain = MakeWindow(Rect{0, 0, 10, 10}, WS_POPUP);
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(ShowWindow(window, ShowCommand::kShow));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(ShowWindow(window, ShowCommand::kMinimize));
  EXPECT_FALSE(IsWindowVisible(window));
  EXPECT_TRUE(ShowWindow(window, ShowCommand::kShowNoActivate));
  EXPECT_FALSE(IsWindowVisible(window)) << "minimised, not hidden: only a restore shows it again";
  EXPECT_TRUE(ShowWindow(window, ShowCommand::kRestore));
  EXPECT_TRUE(IsWindowVisible(window));
  EXPECT_TRUE(SetWindowTopmost(window, true));

  int marker = 0;
  SetWindowUserData(window, &marker);
  EXPECT_EQ(GetWindowUserData(window), &marker);
  EXPECT_EQ(GetWindowUserData(plain), nullptr);

  EXPECT_TRUE(SetCursor(window, CursorShape::kHand));
  EXPECT_EQ(WindowCursorForTesting(window), CursorShape::kHand);
  EXPECT_EQ(WindowCursorForTesting(plain), CursorShape::kArrow);

  EXPECT_TRUE(SetLayeredWindowAttributes(window, 0x000000, std::nullopt));
  EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0xFFFFFF, 255));
  EXPECT_EQ(WindowThread(window), loop_.id());
  EXPECT_FALSE(DestroyWindow(window)) << "only the owner destroys";
  ASSERT_TRUE(loop_.Run([&] { EXPECT_TRUE(DestroyWindow(window)); }));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(ShowWindow(window, ShowCommand::kShow));
  EXPECT_FALSE(PostMessage(window, WM_APP, 0, 0));
  EXPECT_EQ(GetWindowRect(window), Rect{});
}

TEST(WindowClassTest, ClassesAreRegisteredOnceAndCreationNeedsOne) {
  UseHeadlessDisplayForTesting();
  EXPECT_TRUE(RegisterWindowClass(WindowClass{L"ZelOnce", DefWindowProc}));
  EXPECT_FALSE(RegisterWindowClass(WindowClass{L"ZelOnce", DefWindowProc}));
  EXPECT_FALSE(RegisterWindowClass(WindowClass{L"ZelNoProcedure", nullptr}));
  std::thread thread([] {
    EXPECT_EQ(CreateWindow(L"ZelMissing", L"", 0, 0, Rect{}, nullptr), nullptr);
    WindowHandle window = CreateWindow(L"ZelOnce", L"", WS_POPUP, 0, Rect{}, nullptr);
    EXPECT_NE(window, nullptr);
    EXPECT_TRUE(GetWindowRect(window).IsEmpty());
  });
  thread.join();
}

TEST(AdjustWindowRectTest, AddsTheFrameOfTheStyle) {
  struct Case {
    uint32_t style;
    bool menu;
    Rect expected;
  } cases[] = {
      {WS_POPUP, false, Rect{0, 0, 400, 100}},
      {WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, true, Rect{-8, -51, 408, 108}},
      {WS_CAPTION, false, Rect{0, -23, 400, 100}},
      {WS_THICKFRAME, false, Rect{-8, -8, 408, 108}},
  };
  for (const Case& c : cases) EXPECT_EQ(AdjustWindowRect(Rect{0, 0, 400, 100}, c.style, c.menu), c.expected);
}

}  // namespace
}  // namespace zel
