// Windows on a real X server (Xvfb): what a paint shows when only part of a window was invalid, the shape that a
// colour key cuts, read back from the server, the pointer followed by the window's events, and a place asked for
// from another thread.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "platform/window/cursor.h"
#include "platform/window/display_backend.h"
#include "platform/window/thread_queue.h"
#include "platform/window/window.h"
#include "platform/window/window_record.h"
#include "platform/window/window_testing.h"
#include "tests/support/geometry_printers.h"
#include "tests/support/message_loop_thread.h"
#include "tests/support/wait_for.h"
#include "tests/support/xvfb_server.h"

// After the others: X.h defines None and CursorShape as macros.
#include <X11/Xlib.h>
#include <X11/extensions/shape.h>
#undef CursorShape

namespace zel {
namespace {

using namespace std::chrono_literals;

constexpr Rect kPlace{100, 80, 160, 120};  // 60 x 40
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;

// What the window's next paint draws: `color` over `area` of its pixels (client coordinates).
struct Fill {
  Rect area;
  uint32_t color = 0;
};
std::vector<Fill>* fills = nullptr;

LResult PaintingProc(WindowHandle window, uint32_t message, WParam wparam, LParam lparam) {
  if (message == WM_PAINT && fills) {
    cairo_t* context = BeginPaint(window);
    for (const Fill& fill : *fills) {
      cairo_set_source_rgb(context, (fill.color >> 16) / 255.0, (fill.color >> 8 & 0xFF) / 255.0,
                           (fill.color & 0xFF) / 255.0);
      cairo_rectangle(context, fill.area.left, fill.area.top, fill.area.Width(), fill.area.Height());
      cairo_fill(context);
    }
    EndPaint(window, context);
    return 0;
  }
  return DefWindowProc(window, message, wparam, lparam);
}

class WindowX11Test : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server_.ok()) << "Xvfb did not start";
    display_ = XOpenDisplay(server_.display_name().c_str());
    ASSERT_NE(display_, nullptr);
    UseX11DisplayForTesting(server_.display_name());
    fills = &fills_;
    RegisterWindowClass(WindowClass{L"ZelX11TestWindow", PaintingProc});
    ASSERT_TRUE(loop_.Run([&] {
      window_ = CreateWindow(L"ZelX11TestWindow", L"x11", WS_POPUP | WS_VISIBLE, WS_EX_LAYERED, kPlace, nullptr);
    }));
    ASSERT_NE(window_, nullptr);
    id_ = FindWindow(window_)->display_id;
  }
  void TearDown() override {
    if (window_) loop_.Run([&] { DestroyWindow(window_); });
    fills = nullptr;
    if (display_) XCloseDisplay(display_);
    UseHeadlessDisplayForTesting();
  }

  // Paints `drawn` and lets the window show only `invalid` of it; returns once the loop is idle.
  void Paint(std::vector<Fill> drawn, const Rect& invalid) {
    fills_ = std::move(drawn);
    ASSERT_TRUE(loop_.Run([&] { InvalidateWindowRect(window_, invalid); }));
    ASSERT_TRUE(loop_.WaitIdle());
  }

  // The window's bounding shape as the server holds it, one row of shown pixels after another ('#' shown).
  std::vector<std::string> Shape() {
    std::vector<std::string> rows(static_cast<size_t>(kPlace.Height()), std::string(kPlace.Width(), '.'));
    int count = 0;
    int ordering = 0;
    XRectangle* rectangles = XShapeGetRectangles(display_, id_, ShapeBounding, &count, &ordering);
    for (int i = 0; i < count; ++i) {
      for (int y = rectangles[i].y; y < rectangles[i].y + rectangles[i].height; ++y) {
        for (int x = rectangles[i].x; x < rectangles[i].x + rectangles[i].width; ++x) rows[y][x] = '#';
      }
    }
    XFree(rectangles);
    return rows;
  }

  // The shape the key cuts when `holes` are of the key colour.
  static std::vector<std::string> ShapeWithHoles(const std::vector<Rect>& holes) {
    std::vector<std::string> rows(static_cast<size_t>(kPlace.Height()), std::string(kPlace.Width(), '#'));
    for (const Rect& hole : holes) {
      for (int y = hole.top; y < hole.bottom; ++y) {
        for (int x = hole.left; x < hole.right; ++x) rows[y][x] = '.';
      }
    }
    return rows;
  }

  bool ShapeBecomes(const std::vector<std::string>& expected) {
    return WaitFor([&] { return Shape() == expected; }, 5000ms);
  }

  // A pixel of the screen, 0xRRGGBB.
  uint32_t ScreenPixel(Point client) {
    XImage* image = XGetImage(display_, DefaultRootWindow(display_), kPlace.left + client.x, kPlace.top + client.y, 1,
                              1, AllPlanes, ZPixmap);
    if (!image) return 0xFFFFFFFF;
    const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  // Where the server has the window's top left corner.
  Point ServerPlace() {
    ::Window child;
    int x = 0;
    int y = 0;
    XTranslateCoordinates(display_, id_, DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return Point{x, y};
  }

  bool ScreenShows(Point client, uint32_t color) {
    return WaitFor([&] { return ScreenPixel(client) == color; }, 5000ms);
  }

  XvfbServer server_{Size{320, 240}};
  Display* display_ = nullptr;
  std::vector<Fill> fills_;
  MessageLoopThread loop_;
  WindowHandle window_ = nullptr;
  ::Window id_ = 0;
};

TEST_F(WindowX11Test, APaintShowsOnlyWhatWasInvalid) {
  Paint({{Rect{0, 0, 60, 40}, kRed}}, kWholeWindow);
  ASSERT_TRUE(ScreenShows(Point{30, 20}, kRed));
  // Green everywhere in the pixels, but only the top left corner was invalid.
  Paint({{Rect{0, 0, 60, 40}, kGreen}}, Rect{0, 0, 10, 10});
  ASSERT_TRUE(ScreenShows(Point{5, 5}, kGreen));
  EXPECT_EQ(ScreenPixel(Point{30, 20}), kRed);
  EXPECT_EQ(ScreenPixel(Point{10, 10}), kRed);
  // Parts invalidated before one paint are shown together.
  fills_ = {{Rect{0, 0, 60, 40}, kGreen}};
  ASSERT_TRUE(loop_.Run([&] {
    InvalidateWindowRect(window_, Rect{50, 30, 60, 40});
    InvalidateWindowRect(window_, Rect{20, 0, 30, 5});
  }));
  ASSERT_TRUE(loop_.WaitIdle());
  ASSERT_TRUE(ScreenShows(Point{55, 35}, kGreen));
  EXPECT_EQ(ScreenPixel(Point{25, 2}), kGreen);
}

TEST_F(WindowX11Test, ColourKeyCutsTheShapeAlsoWhenOnlyPartOfTheWindowChanges) {
  ASSERT_TRUE(loop_.Run([&] { SetLayeredWindowAttributes(window_, 0x000000, std::nullopt); }));
  const Rect first{5, 5, 15, 15};
  const Rect second{30, 20, 42, 28};
  Paint({{Rect{0, 0, 60, 40}, kRed}, {first, 0x000000}}, kWholeWindow);
  EXPECT_TRUE(ShapeBecomes(ShapeWithHoles({first}))) << ::testing::PrintToString(Shape());

  // A frame that makes a second hole and changes nothing else: the first one stays.
  Paint({{second, 0x000000}}, Rect{28, 18, 44, 30});
  EXPECT_TRUE(ShapeBecomes(ShapeWithHoles({first, second}))) << ::testing::PrintToString(Shape());

  // One that fills the first hole, over a part of the window that the second does not touch.
  Paint({{first, kGreen}}, Rect{4, 4, 16, 16});
  EXPECT_TRUE(ShapeBecomes(ShapeWithHoles({second}))) << ::testing::PrintToString(Shape());
  EXPECT_TRUE(ScreenShows(Point{10, 10}, kGreen));

  // A change of colour inside a part of the window keeps the shape as it is.
  Paint({{Rect{0, 0, 20, 20}, kRed}}, Rect{0, 0, 20, 20});
  ASSERT_TRUE(ScreenShows(Point{10, 10}, kRed));
  EXPECT_EQ(Shape(), ShapeWithHoles({second}));

  // Without a key the window is whole again.
  ASSERT_TRUE(loop_.Run([&] { SetLayeredWindowAttributes(window_, std::nullopt, std::nullopt); }));
  ASSERT_TRUE(loop_.WaitIdle());
  EXPECT_TRUE(ShapeBecomes(ShapeWithHoles({}))) << ::testing::PrintToString(Shape());
}

TEST_F(WindowX11Test, PointerOverTheWindowIsFollowedByItsEvents) {
  auto over = [&] {
    bool result = false;
    loop_.Run([&] { result = IsCursorOverWindow(window_); });
    return result;
  };
  const struct {
    const char* name;
    Point screen;
    bool over;
  } moves[] = {
      {"inside", Point{kPlace.left + 30, kPlace.top + 20}, true},
      {"right of it", Point{kPlace.right + 40, kPlace.top + 20}, false},
      {"top left pixel", Point{kPlace.left, kPlace.top}, true},
      {"above it", Point{kPlace.left + 30, kPlace.top - 30}, false},
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.name);
    XWarpPointer(display_, None, DefaultRootWindow(display_), 0, 0, 0, 0, move.screen.x, move.screen.y);
    XSync(display_, False);
    EXPECT_TRUE(WaitFor([&] { return over() == move.over; }, 5000ms));
  }
}

// The owner may read the server's notice of its own earlier move after another thread asked for a new place and
// before that place is applied (a host placing a banner while the banner's thread sizes it): the place asked for
// stays, and the window goes there.
TEST_F(WindowX11Test, APlaceAskedForFromAnotherThreadOutlivesTheNoticeOfAnEarlierMove) {
  constexpr Rect kEarlier{10, 10, 70, 50};
  constexpr Rect kAsked{200, 150, 260, 190};
  ASSERT_TRUE(loop_.Run([&] {
    MoveWindow(window_, kEarlier);
    ASSERT_TRUE(WaitFor([&] { return ServerPlace() == Point{kEarlier.left, kEarlier.top}; }, 5000ms));
    std::thread([&] { MoveWindow(window_, kAsked); }).join();
    // The notice of the earlier move, read before the posted place is applied.
    for (int read = 0; read < 20; ++read) {
      CurrentQueue().Backend().TranslateEvents(CurrentQueue(), true);
      std::this_thread::sleep_for(10ms);
    }
  }));
  ASSERT_TRUE(loop_.WaitIdle());
  EXPECT_EQ(GetWindowRect(window_), kAsked);
  EXPECT_TRUE(WaitFor([&] { return ServerPlace() == Point{kAsked.left, kAsked.top}; }, 5000ms))
      << ::testing::PrintToString(ServerPlace());
}

}  // namespace
}  // namespace zel
