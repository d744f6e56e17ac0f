/*
 * Tests WindowBase on the headless display. Each fixture test starts the toolkit on a
 * MessageLoopThread and opens a TestWindow at kPlace. It then checks drawing through copied
 * pixels, control lookup, button hot and click behaviour from simulated mouse input, caption
 * dragging, minimising, the message hook, closing and Shutdown. Toolkit calls go through
 * loop_.Run. WaitIdle lets queued input and paints finish before pixels or counters are read. The
 * last two tests build their own loop to check a missing skin file and a window created with no
 * rectangle.
 */
#include "toolkit/window_base.h"

#include <gtest/gtest.h>

#include "platform/window/window.h"
#include "platform/window/window_testing.h"
#include "tests/support/geometry_printers.h"
#include "tests/support/message_loop_thread.h"
#include "tests/support/pixel_count.h"
#include "tests/toolkit/test_skin.h"
#include "toolkit/button.h"
#include "toolkit/label.h"
#include "toolkit/progress.h"
#include "toolkit/skin_archive.h"
#include "toolkit/tab_box.h"
#include "toolkit/toolkit.h"
#include "toolkit/ui_thread.h"

namespace zel::ui {
namespace {

constexpr Rect kPlace{100, 100, 500, 300};

// Integer midpoint; for kUpgradeRect it is (150, 125).
Point Center(const Rect& rect) { return Point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }
Point OnScreen(Point client) { return Point{kPlace.left + client.x, kPlace.top + client.y}; }

class WindowBaseTest : public ::testing::Test {
 protected:
  // Set once per suite, before any loop thread starts, so every window uses the headless display.
  static void SetUpTestSuite() { UseHeadlessDisplayForTesting(); }

  void SetUp() override {
    ASSERT_TRUE(loop_.Run([&] {
      ASSERT_TRUE(StartTestToolkit());
      window_ = new TestWindow(&counters_);
      handle_ = window_->Create(nullptr, L"ZelToolkitTest", WS_POPUP, 0, true, kPlace);
      ASSERT_NE(handle_, nullptr);
      window_->ShowWindow(true, true);
    }));
    // Waits until the show and first paint have been processed, before any test reads pixels.
    ASSERT_TRUE(loop_.WaitIdle());
  }

  void TearDown() override {
    loop_.Run([] {
      Shutdown();
      CloseSkinArchive();
    });
  }

  // Waits for idle first, so pending repaints are in the copied pixels.
  SurfacePtr Pixels() {
    EXPECT_TRUE(loop_.WaitIdle());
    return CopyWindowPixels(handle_);
  }

  // Moving first makes the button hot; the press and release then land on the same point.
  void ClickAt(Point client) {
    SimulateMouse(MouseAction::kMove, OnScreen(client));
    SimulateMouse(MouseAction::kPress, OnScreen(client));
    SimulateMouse(MouseAction::kRelease, OnScreen(client));
    ASSERT_TRUE(loop_.WaitIdle());
  }

  // counters_ is declared before loop_, so it outlives the loop thread and whatever the window
  // does to it there.
  TestWindow::Counters counters_;
  MessageLoopThread loop_;
  TestWindow* window_ = nullptr;
  WindowHandle handle_ = nullptr;
};

TEST_F(WindowBaseTest, DrawsTheSkin) {
  ASSERT_TRUE(loop_.Run([&] {
    dynamic_cast<Progress*>(window_->FindControl(L"process"))->SetValue(50);
    dynamic_cast<Label*>(window_->FindControl(L"value"))->SetText(L"正在下载文件，已下载：50%");
  }));
  SurfacePtr pixels = Pixels();
  ASSERT_TRUE(pixels);
  EXPECT_EQ(PixelAt(pixels.get(), 5, 5), kHeaderColor);
  EXPECT_EQ(PixelAt(pixels.get(), kProgressRect.left + 2, 95), kFillColor);
  EXPECT_EQ(PixelAt(pixels.get(), kProgressRect.left + 98, 95), kFillColor);
  EXPECT_EQ(PixelAt(pixels.get(), kProgressRect.left + 102, 95), kTrackColor);
  EXPECT_EQ(PixelAt(pixels.get(), kProgressRect.right - 2, 95), kTrackColor);
  // Just right of the bar is the root VBox's white.
  EXPECT_EQ(PixelAt(pixels.get(), kProgressRect.right + 2, 95), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(pixels.get(), kLaterRect.left + 2, kLaterRect.top + 2), kLaterColor);
  EXPECT_EQ(PixelAt(pixels.get(), kUpgradeRect.left + 2, kUpgradeRect.top + 2), kUpgradeColor);
  EXPECT_GT(CountDarkPixels(pixels.get(), kLabelRect), 100) << "the label's text";
  // The strip below the buttons holds nothing dark.
  EXPECT_EQ(CountDarkPixels(pixels.get(), Rect{0, 150, 400, 200}), 0);

  ASSERT_TRUE(
      loop_.Run([&] { EXPECT_TRUE(dynamic_cast<TabBox*>(window_->FindControl(L"tab_switch"))->SelectItem(1)); }));
  pixels = Pixels();
  EXPECT_EQ(PixelAt(pixels.get(), Center(kUpgradeRect).x, Center(kUpgradeRect).y), kSecondPageColor);
  EXPECT_EQ(PixelAt(pixels.get(), 5, 5), kHeaderColor);
}

TEST_F(WindowBaseTest, FindsControlsByNameAndSkipsUnknownElements) {
  ASSERT_TRUE(loop_.Run([&] {
    for (const wchar_t* name : {L"value", L"process", L"tab_switch", L"btn_upgrade", L"btn_later", L"minbtn"}) {
      EXPECT_NE(window_->FindControl(name), nullptr);
    }
    // An unknown element and its children produce no controls.
    EXPECT_EQ(window_->FindControl(L"skipped"), nullptr);
    EXPECT_EQ(window_->FindControl(L"inside_unknown"), nullptr);
    // The text comes from STRID_LATER in the default language's strings.
    EXPECT_EQ(dynamic_cast<Label*>(window_->FindControl(L"btn_later"))->GetText(), L"稍后升级") << "textid";
    EXPECT_EQ(window_->FindControl(L"btn_upgrade")->GetPos(), kUpgradeRect);
    EXPECT_EQ(window_->FindControl(L"value")->GetPos(), kLabelRect);
    // The 30 x 30 class is centred in the 40-high header (5 to 35) and pushed right by the
    // stretching Control (370 to 400).
    EXPECT_EQ(window_->FindControl(L"minbtn")->GetPos(), kMinimizeRect);
    EXPECT_EQ(window_->GetCaptionRect(), (Rect{0, 0, 400, 40}));
  }));
}

TEST_F(WindowBaseTest, ButtonTurnsHotUnderThePointerAndClicksReachItsHandler) {
  // Hovering shows the hot colour; moving to the empty point (300, 180) brings back the normal
  // colour.
  SimulateMouse(MouseAction::kMove, OnScreen(Center(kUpgradeRect)));
  SurfacePtr pixels = Pixels();
  EXPECT_EQ(PixelAt(pixels.get(), kUpgradeRect.left + 2, kUpgradeRect.top + 2), kUpgradeHotColor);
  SimulateMouse(MouseAction::kMove, OnScreen(Point{300, 180}));
  pixels = Pixels();
  EXPECT_EQ(PixelAt(pixels.get(), kUpgradeRect.left + 2, kUpgradeRect.top + 2), kUpgradeColor);

  ClickAt(Center(kUpgradeRect));
  EXPECT_EQ(counters_.upgrade_clicks, 1);
  // Pressed on the button, released elsewhere: no click.
  SimulateMouse(MouseAction::kPress, OnScreen(Center(kUpgradeRect)));
  SimulateMouse(MouseAction::kMove, OnScreen(Point{300, 180}));
  SimulateMouse(MouseAction::kRelease, OnScreen(Point{300, 180}));
  ASSERT_TRUE(loop_.WaitIdle());
  EXPECT_EQ(counters_.upgrade_clicks, 1);
  // A move after the release also leaves the normal colour.
  SimulateMouse(MouseAction::kMove, OnScreen(Point{300, 180}));
  pixels = Pixels();
  EXPECT_EQ(PixelAt(pixels.get(), kUpgradeRect.left + 2, kUpgradeRect.top + 2), kUpgradeColor);
}

TEST_F(WindowBaseTest, CaptionAreaMovesTheWindowButNotFromAButton) {
  // (50, 20) lies in the caption (top 40 px). Dragging by 30, 30 moves the window from 100, 100 to
  // 130, 130.
  SimulateMouse(MouseAction::kPress, OnScreen(Point{50, 20}));
  ASSERT_TRUE(loop_.WaitIdle());
  SimulateMouse(MouseAction::kMove, OnScreen(Point{80, 50}));
  SimulateMouse(MouseAction::kRelease, OnScreen(Point{80, 50}));
  ASSERT_TRUE(loop_.WaitIdle());
  EXPECT_EQ(GetWindowRect(handle_), (Rect{130, 130, 530, 330}));

  // Below the caption area: no move.
  SimulateMouse(MouseAction::kPress, Point{130 + 300, 130 + 180});
  ASSERT_TRUE(loop_.WaitIdle());
  SimulateMouse(MouseAction::kMove, Point{130 + 350, 130 + 190});
  SimulateMouse(MouseAction::kRelease, Point{130 + 350, 130 + 190});
  ASSERT_TRUE(loop_.WaitIdle());
  EXPECT_EQ(GetWindowRect(handle_), (Rect{130, 130, 530, 330}));
}

TEST_F(WindowBaseTest, MinimiseButtonMinimises) {
  // A minimised window counts as not visible.
  ClickAt(Center(kMinimizeRect));
  EXPECT_FALSE(IsWindowVisible(handle_));
  // Minimised, not hidden: a plain show leaves it so.
  ASSERT_TRUE(loop_.Run([&] { ShowWindow(handle_, ShowCommand::kShowNoActivate); }));
  EXPECT_FALSE(IsWindowVisible(handle_));
  ASSERT_TRUE(loop_.Run([&] {
    ShowWindow(handle_, ShowCommand::kRestore);
    window_->CenterWindow();
  }));
  EXPECT_TRUE(IsWindowVisible(handle_));
  // Centring gives (1920 - 400) / 2 = 760 and (1080 - 200) / 2 = 440, matching a 1920 x 1080
  // headless screen.
  EXPECT_EQ(GetWindowRect(handle_), (Rect{760, 440, 1160, 640}));
}

TEST_F(WindowBaseTest, MessageHookSeesMessagesFirst) {
  // Posted from the test thread; TestWindow's HandleMessage counts it before WindowBase does.
  ASSERT_TRUE(PostMessage(handle_, WM_APP + 1, 0, 0));
  ASSERT_TRUE(loop_.WaitIdle());
  EXPECT_EQ(counters_.app_messages, 1);
}

TEST_F(WindowBaseTest, CloseRunsTheHookDestroysTheWindowAndDeletesTheObject) {
  std::function<bool(Control*)> weak;
  ASSERT_TRUE(loop_.Run([&] {
    // The weak callback is made while the window object is alive, and it works then.
    weak = window_->ToWeakCallback([](Control*) { return true; });
    EXPECT_TRUE(weak(nullptr));
  }));
  // Its handler closes with code 1; the test window's close hook ends the loop.
  SimulateMouse(MouseAction::kPress, OnScreen(Center(kLaterRect)));
  SimulateMouse(MouseAction::kRelease, OnScreen(Center(kLaterRect)));
  // Join returns the quit code 0 that OnClose posts.
  EXPECT_EQ(loop_.Join(), 0);
  EXPECT_EQ(counters_.closes, 1);
  EXPECT_EQ(counters_.last_close_code, 1);
  EXPECT_EQ(counters_.destroyed, 1);
  EXPECT_FALSE(IsWindow(handle_));
  // After deletion the weakly bound callback returns false without running the lambda.
  EXPECT_FALSE(weak(nullptr)) << "bound weakly: nothing once the window object is gone";
}

TEST_F(WindowBaseTest, ShutdownDestroysWindowsLeftOpen) {
  // Shutdown destroys the open window and deletes its object.
  ASSERT_TRUE(loop_.Run([] { Shutdown(); }));
  EXPECT_EQ(counters_.destroyed, 1);
  EXPECT_FALSE(IsWindow(handle_));
}

TEST(WindowBaseCreateTest, FailsWithoutItsSkinFile) {
  UseHeadlessDisplayForTesting();
  class Missing : public WindowBase {
   protected:
    std::wstring GetSkinFolder() override { return L"Missing"; }
    std::wstring GetSkinFile() override { return L"Missing.xml"; }
    std::wstring GetWindowClassName() const override { return L"ZelMissing"; }
  };
  MessageLoopThread loop;
  ASSERT_TRUE(loop.Run([] {
    ASSERT_TRUE(StartTestToolkit());
    Missing missing;
    // The test skin has no Missing/Missing.xml, so Create returns null.
    EXPECT_EQ(missing.Create(nullptr, L"", WS_POPUP, 0), nullptr);
    Shutdown();
    CloseSkinArchive();
  }));
}

TEST(WindowBaseCreateTest, EmptyRectangleTakesTheLayoutSize) {
  UseHeadlessDisplayForTesting();
  TestWindow::Counters counters;
  MessageLoopThread loop;
  ASSERT_TRUE(loop.Run([&] {
    ASSERT_TRUE(StartTestToolkit());
    auto* window = new TestWindow(&counters);
    // With no rectangle, the window takes the layout size at the origin. It stays hidden because
    // it is never shown.
    WindowHandle handle = window->Create(nullptr, L"ZelToolkitTest", 0xCE0000, 0);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(GetWindowRect(handle), (Rect{0, 0, 400, 200}));
    EXPECT_FALSE(IsWindowVisible(handle));
    Shutdown();
    CloseSkinArchive();
  }));
  // Shutdown on the loop thread destroyed and deleted the window.
  EXPECT_EQ(counters.destroyed, 1);
}

}  // namespace
}  // namespace zel::ui
