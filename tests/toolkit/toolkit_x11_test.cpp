// The one test with a real X server: the toolkit's window under Xvfb, seen through a screenshot and
// clicked through XTest.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/window/window.h"
#include "platform/window/window_testing.h"
#include "tests/support/geometry_printers.h"
#include "tests/support/message_loop_thread.h"
#include "tests/support/pixel_count.h"
#include "tests/support/temp_folder.h"
#include "tests/support/xvfb_server.h"
#include "tests/toolkit/test_skin.h"
#include "toolkit/label.h"
#include "toolkit/progress.h"
#include "toolkit/skin_archive.h"
#include "toolkit/toolkit.h"

namespace zel::ui {
namespace {

using namespace std::chrono_literals;

TEST(ToolkitX11Test, RealWindowShowsTheSkinAndTakesAClick) {
  XvfbServer server;
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  // Points the window platform at Xvfb's display; the end of the test switches back to headless.
  UseX11DisplayForTesting(server.display_name());
  TempFolder folder;
  std::string shot = (folder.path() / "screen.png").string();

  TestWindow::Counters counters;
  WindowHandle handle = nullptr;
  Rect place;
  {
    MessageLoopThread loop;
    ASSERT_TRUE(loop.Run([&] {
      ASSERT_TRUE(StartTestToolkit());
      auto* window = new TestWindow(&counters);
      handle = window->Create(nullptr, L"ZelToolkitTest", 0xCE0000, 0, true);
      ASSERT_NE(handle, nullptr);
      window->CenterWindow();
      SetWindowTopmost(handle, true);
      dynamic_cast<Progress*>(window->FindControl(L"process"))->SetValue(50);
      dynamic_cast<Label*>(window->FindControl(L"value"))->SetText(L"正在下载文件，已下载：50%");
      window->ShowWindow(true, true);
      place = GetWindowRect(handle);
    }));
    // The window is centred on the default 1024 x 768 screen: (1024 - 400) / 2 = 312 and (768 -
    // 200) / 2 = 284.
    EXPECT_EQ(place, (Rect{312, 284, 712, 484}));
    // Turns a client rectangle plus an offset into screen coordinates, using the window's origin.
    auto at = [&](const Rect& client, int dx, int dy) {
      return Point{place.left + client.left + dx, place.top + client.top + dy};
    };

    Point fill = at(kProgressRect, 50, 5);
    // Drawing reaches Xvfb asynchronously, so screenshots repeat until the fill shows 50 px into
    // the bar.
    SurfacePtr screen = server.CaptureWhen(
        shot, [&](cairo_surface_t* pixels) { return PixelAt(pixels, fill.x, fill.y) == kFillColor; });
    ASSERT_TRUE(screen);
    Point track = at(kProgressRect, 150, 5);
    Point later = at(kLaterRect, 2, 2);
    Point upgrade = at(kUpgradeRect, 2, 2);
    EXPECT_EQ(PixelAt(screen.get(), fill.x, fill.y), kFillColor);
    // Value 50 fills about half of the 200 px bar, so pixel 98 is fill and pixel 102 is track.
    EXPECT_EQ(PixelAt(screen.get(), at(kProgressRect, 98, 5).x, fill.y), kFillColor);
    EXPECT_EQ(PixelAt(screen.get(), at(kProgressRect, 102, 5).x, fill.y), kTrackColor);
    EXPECT_EQ(PixelAt(screen.get(), track.x, track.y), kTrackColor);
    EXPECT_EQ(PixelAt(screen.get(), later.x, later.y), kLaterColor);
    EXPECT_EQ(PixelAt(screen.get(), upgrade.x, upgrade.y), kUpgradeColor);
    Rect label{place.left + kLabelRect.left, place.top + kLabelRect.top, place.left + kLabelRect.right,
               place.top + kLabelRect.bottom};
    EXPECT_GT(CountDarkPixels(screen.get(), label), 100) << "the label's text";
    // Five pixels left of the window, the root window shows black.
    EXPECT_EQ(PixelAt(screen.get(), place.left - 5, place.top + 100), 0xFF000000u) << "root window around it";

    Point button = at(kUpgradeRect, 40, 15);
    server.Click(button);
    auto deadline = std::chrono::steady_clock::now() + 20s;
    int clicks = 0;
    // The counter is read on the loop thread, where the handler writes it, every 20 ms until the
    // deadline.
    while (clicks == 0 && std::chrono::steady_clock::now() < deadline) {
      loop.Run([&] { clicks = counters.upgrade_clicks; });
      std::this_thread::sleep_for(20ms);
    }
    EXPECT_EQ(clicks, 1);
    // The pointer stays over the button after the click, so it turns hot once redrawn.
    screen = server.CaptureWhen(
        shot, [&](cairo_surface_t* pixels) { return PixelAt(pixels, upgrade.x, upgrade.y) == kUpgradeHotColor; });
    EXPECT_EQ(PixelAt(screen.get(), upgrade.x, upgrade.y), kUpgradeHotColor) << "hot under the pointer";

    // Shutdown runs on the loop thread and destroys the window there. Leaving the block then ends
    // the loop, so destroyed can be checked after.
    ASSERT_TRUE(loop.Run([] {
      Shutdown();
      CloseSkinArchive();
    }));
  }
  EXPECT_EQ(counters.destroyed, 1);
  UseHeadlessDisplayForTesting();
}

}  // namespace
}  // namespace zel::ui
