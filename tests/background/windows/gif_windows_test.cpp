// The banner and the background window on the headless display, driven through the plug-in's functions, with the
// window timers on a clock that the tests move.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>
#include <thread>

#include "background/include/back_ground_exports.h"
#include "background/include/gif_manager.h"
#include "background/windows/gif_window.h"
#include "background/windows/window_hand_over.h"
#include "platform/com/com_ptr.h"
#include "platform/text/wide_text.h"
#include "platform/window/cursor.h"
#include "platform/window/window.h"
#include "platform/window/window_testing.h"
#include "tests/background/windows/banner_test_support.h"
#include "tests/support/fake_timer_clock.h"
#include "tests/support/geometry_printers.h"
#include "tests/support/gif_writer.h"
#include "tests/support/wait_for.h"

namespace zel {
namespace {

using namespace std::chrono_literals;

// A 384 x 41 GIF makes a 400 x 100 banner: close square x 384..400, y 0..16; click area x 100..300, y 33..75.
constexpr int kGifWidth = 384;
constexpr int kGifHeight = 41;
// The place is the banner's own 400 x 100 size, so moving it there changes only the position; a
// drag of 30, 20 should leave it at 530, 320, 930, 420.
constexpr Rect kBannerPlace{500, 300, 900, 400};
// Inside the click area x 100..300, y 33..75, so a press here reports the advert and the cursor
// shows a hand.
constexpr Point kClickPoint{200, 50};
// Left of the click area's x 100 and below the close square, so a press here drags the banner.
constexpr Point kDragPoint{10, 50};
// The middle of the close square x 384..400, y 0..16.
constexpr Point kClosePoint{392, 8};
// Where the composition shows: below the close button's row, left of its column.
constexpr Point kPicturePoint{150, 60};
// Outside both the banner's place (x 500..900, y 300..400) and the background's 0..400 x 0..100,
// so no window counts as hovered.
constexpr Point kAwayFromWindows{1800, 1000};

// Each test records every window it made in windows_, and TearDown ends their threads. All windows
// share one timer clock, so a test's Advance drives the timers of each window still alive.
class GifWindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    UseHeadlessDisplayForTesting();
    // Window threads may still look at the clock after a test: it stays for the whole program.
    clock_ = new FakeTimerClock;
  }

  // A banner under the cursor pauses both animation and rotation, so each test starts with the
  // cursor off every window.
  void SetUp() override { SetCursorPosForTesting(kAwayFromWindows); }

  void TearDown() override {
    // EXPECT rather than ASSERT, so one window that fails to end does not leave the others
    // running.
    for (WindowHandle window : windows_) EXPECT_TRUE(EndWindowThread(window));
  }

  // Impression keys are reported once per process: each test has its own.
  std::wstring Key(const std::string& name) {
    // In the test HoverPausesAnimationAndRotation, Key("a") gives
    // L"HoverPausesAnimationAndRotation.a", so a key reported in one test does not silence the
    // same name in another.
    return Utf8ToWide(::testing::UnitTest::GetInstance()->current_test_info()->name() + std::string(".") + name);
  }

  // One frame per colour index, each shown for `delay` hundredths of a second; the default 10
  // matches the 100 ms steps the tests advance by. Returns the written file's path.
  std::wstring Gif(const std::string& name, const std::vector<uint8_t>& colors, uint16_t delay = 10) {
    return folder_.Write(name, SolidColorGif(kGifWidth, kGifHeight, colors, delay));
  }

  WindowHandle Banner(std::vector<AdvInfoParas> adverts) {
    // Only a non-null window is recorded, so TearDown never ends a thread for a refused banner.
    WindowHandle banner = GetGifPlayerHwnd(std::move(adverts), nullptr);
    if (banner) windows_.push_back(banner);
    return banner;
  }

  // The banner as the host shows it.
  WindowHandle ShownBanner(std::vector<AdvInfoParas> adverts) {
    WindowHandle banner = Banner(std::move(adverts));
    if (!banner) return nullptr;
    // The banner is made hidden at the origin; the host places and shows it, and this does the
    // same.
    MoveWindow(banner, kBannerPlace);
    ShowWindow(banner, ShowCommand::kShowNoActivate);
    // Waits until the window thread has handled the move and show, so the first Picture already
    // sees the first frame.
    EXPECT_TRUE(WaitForWindowThread(banner));
    return banner;
  }

  WindowHandle Background(const std::wstring& gif, const char* text = "") {
    // The export takes narrow strings, so the wide path is passed as UTF-8.
    WindowHandle background = GetBackGroundHwnd(WideToUtf8(gif).c_str(), text);
    if (background) windows_.push_back(background);
    return background;
  }

  // Moves the timer clock on and lets `window` handle what came due.
  void Advance(WindowHandle window, std::chrono::milliseconds step) {
    clock_->Advance(step);
    ASSERT_TRUE(WaitForWindowThread(window));
  }

  void Mouse(WindowHandle window, MouseAction action, Point client) {
    // Converts the client point to screen coordinates, then waits so the window has handled the
    // event before the test checks cursor, place or events.
    SimulateMouse(action, ScreenPoint(window, client.x, client.y));
    ASSERT_TRUE(WaitForWindowThread(window));
  }

  // Samples one pixel at kPicturePoint, which lies in the GIF's area and away from the close
  // square, so it shows the current frame's colour.
  uint32_t Picture(WindowHandle window) { return WindowPixel(window, kPicturePoint.x, kPicturePoint.y); }

  // Shared by all tests of the suite and all their window threads.
  static FakeTimerClock* clock_;
  TempFolder folder_;
  AdvertEvents events_;
  std::vector<WindowHandle> windows_;
};

FakeTimerClock* GifWindowsTest::clock_ = nullptr;

TEST_F(GifWindowsTest, BannerIsMadeHiddenAtTheFirstGifsSize) {
  WindowHandle banner = Banner({events_.Advert(Gif("a.gif", {kRedIndex}), L"a", Key("a"))});
  ASSERT_NE(banner, nullptr);
  EXPECT_FALSE(IsWindowVisible(banner));
  // Sized from the first GIF (384 x 41 gives 400 x 100) and left at 0, 0 until the host moves it.
  EXPECT_EQ(GetWindowRect(banner), (Rect{0, 0, 400, 100}));

  MoveWindow(banner, kBannerPlace);
  ShowWindow(banner, ShowCommand::kShowNoActivate);
  ASSERT_TRUE(WaitForWindowThread(banner));
  EXPECT_EQ(Picture(banner), kRedPixel);
  // Black is the banner's colour key: what the GIF leaves uncovered lets the desktop through.
  EXPECT_EQ(WindowPixel(banner, 200, 5), 0xFF000000u);
}

TEST_F(GifWindowsTest, HoverPausesAnimationAndRotation) {
  WindowHandle banner = ShownBanner({events_.Advert(Gif("a.gif", {kRedIndex, kGreenIndex}), L"a", Key("a")),
                                     events_.Advert(Gif("b.gif", {kBlueIndex, kYellowIndex}), L"b", Key("b"))});
  ASSERT_NE(banner, nullptr);
  ASSERT_EQ(Picture(banner), kRedPixel);

  SetCursorPosForTesting(ScreenPoint(banner, 0, 0));  // edges count as over the window
  // Each 100 ms tick would show the next frame if the banner were not hovered; red staying proves
  // the animation is held.
  for (int tick = 0; tick < 3; ++tick) Advance(banner, 100ms);
  EXPECT_EQ(Picture(banner), kRedPixel);
  // 15000 ms is one rotation period; red staying and no impression prove the rotation is held too.
  Advance(banner, 15000ms);
  EXPECT_EQ(Picture(banner), kRedPixel);
  EXPECT_TRUE(events_.Take().empty());

  SetCursorPosForTesting(kAwayFromWindows);
  // One tick after the cursor leaves, the animation resumes from where it stopped: red gives way
  // to green.
  Advance(banner, 100ms);
  EXPECT_EQ(Picture(banner), kGreenPixel);
  Advance(banner, 15000ms);
  // Leaving advert "a" for the next one reports its impression.
  EXPECT_EQ(events_.Take(), (std::vector<AdvertEventRecord>{{L"a", kAdvertImpression}}));
  const uint32_t second = Picture(banner);
  // The test accepts either of b's two frames.
  EXPECT_TRUE(second == kBluePixel || second == kYellowPixel) << std::hex << second;
}

TEST_F(GifWindowsTest, ImpressionsAreReportedOncePerKeyAsTheBannerMovesOn) {
  WindowHandle banner = ShownBanner({events_.Advert(Gif("a.gif", {kRedIndex}), L"first", Key("A")),
                                     events_.Advert(Gif("b.gif", {kGreenIndex}), L"second", Key("B")),
                                     events_.Advert(Gif("c.gif", {kBlueIndex}), L"third", Key("A"))});
  ASSERT_NE(banner, nullptr);
  // Single frames start no animation timer: the rotation alone shows the next advert.
  const uint32_t shown_after_tick[] = {kGreenPixel, kBluePixel, kRedPixel, kGreenPixel, kBluePixel};
  for (uint32_t expected : shown_after_tick) {
    Advance(banner, 15000ms);
    EXPECT_EQ(Picture(banner), expected);
  }
  // The third advert shares key "A" with the first, so leaving it reports nothing, and the second
  // lap reports nothing either: only two impressions in all.
  EXPECT_EQ(events_.Take(),
            (std::vector<AdvertEventRecord>{{L"first", kAdvertImpression}, {L"second", kAdvertImpression}}));
}

TEST_F(GifWindowsTest, CursorShowsWhatAPressWouldDo) {
  WindowHandle banner = ShownBanner({events_.Advert(Gif("a.gif", {kRedIndex}), L"a", Key("a"))});
  ASSERT_NE(banner, nullptr);
  // The bounds are inclusive: (400, 0) is still the close square and (100, 33) and (300, 75) the
  // click area, while one pixel past them, such as (99, 50), (300, 76), (301, 50), (200, 32) or
  // (383, 17), is the drag area.
  const struct {
    Point point;
    CursorShape shape;
  } cases[] = {
      {kClosePoint, CursorShape::kArrow},  {{400, 0}, CursorShape::kArrow},    {{383, 17}, CursorShape::kSizeAll},
      {kDragPoint, CursorShape::kSizeAll}, {{99, 50}, CursorShape::kSizeAll},  {{100, 33}, CursorShape::kHand},
      {kClickPoint, CursorShape::kHand},   {{300, 75}, CursorShape::kHand},    {{300, 76}, CursorShape::kSizeAll},
      {{301, 50}, CursorShape::kSizeAll},  {{200, 32}, CursorShape::kSizeAll},
  };
  for (const auto& c : cases) {
    Mouse(banner, MouseAction::kMove, c.point);
    EXPECT_EQ(WindowCursorForTesting(banner), c.shape) << c.point.x << "," << c.point.y;
  }
  // Moving the mouse alone never reports an advert event.
  EXPECT_TRUE(events_.Take().empty());
}

TEST_F(GifWindowsTest, PressInTheDragAreaMovesTheBanner) {
  WindowHandle banner = ShownBanner({events_.Advert(Gif("a.gif", {kRedIndex}), L"a", Key("a"))});
  ASSERT_NE(banner, nullptr);
  Mouse(banner, MouseAction::kPress, kDragPoint);
  const Point start = ScreenPoint(banner, kDragPoint.x, kDragPoint.y);
  // Move and release go out without a wait in between; the single wait after them lets the window
  // handle both before its rectangle is read.
  SimulateMouse(MouseAction::kMove, Point{start.x + 30, start.y + 20});
  SimulateMouse(MouseAction::kRelease, Point{start.x + 30, start.y + 20});
  ASSERT_TRUE(WaitForWindowThread(banner));
  EXPECT_EQ(GetWindowRect(banner), (Rect{530, 320, 930, 420}));
  EXPECT_TRUE(IsWindowVisible(banner));
  EXPECT_TRUE(events_.Take().empty());
}

TEST_F(GifWindowsTest, PressInTheClickAreaReportsTheAdvert) {
  WindowHandle banner = ShownBanner({events_.Advert(Gif("a.gif", {kRedIndex}), L"a", Key("a")),
                                     events_.Advert(Gif("b.gif", {kGreenIndex}), L"b", Key("b"))});
  ASSERT_NE(banner, nullptr);
  Mouse(banner, MouseAction::kPress, kClickPoint);
  Mouse(banner, MouseAction::kRelease, kClickPoint);
  // The simulated clicks leave the cursor over the banner, which would hold the rotation; moving
  // it away lets the 15 s step show advert "b".
  SetCursorPosForTesting(kAwayFromWindows);
  Advance(banner, 15000ms);
  Mouse(banner, MouseAction::kPress, kClickPoint);
  Mouse(banner, MouseAction::kRelease, kClickPoint);
  // Each click reports the advert shown at that moment: "a" first, then "b" after the rotation has
  // reported a's impression.
  EXPECT_EQ(events_.Take(), (std::vector<AdvertEventRecord>{
                                {L"a", kAdvertClicked}, {L"a", kAdvertImpression}, {L"b", kAdvertClicked}}));
  // Clicks in the click area never move the banner.
  EXPECT_EQ(GetWindowRect(banner), kBannerPlace);
}

TEST_F(GifWindowsTest, ReleaseOnTheCloseSquareClosesTheBannerForGood) {
  WindowHandle banner = ShownBanner({events_.Advert(Gif("a.gif", {kRedIndex}), L"a", Key("a")),
                                     events_.Advert(Gif("b.gif", {kGreenIndex}), L"b", Key("b"))});
  ASSERT_NE(banner, nullptr);
  Mouse(banner, MouseAction::kPress, kClickPoint);
  // The press in the click area has already reported the click; a release on the close square
  // still closes, even though the press began elsewhere.
  Mouse(banner, MouseAction::kMove, kClosePoint);
  Mouse(banner, MouseAction::kRelease, kClosePoint);
  EXPECT_FALSE(IsWindowVisible(banner));
  // Closing only hides the window: it and its thread stay until ended.
  EXPECT_TRUE(IsWindow(banner));
  EXPECT_EQ(events_.Take(), (std::vector<AdvertEventRecord>{{L"a", kAdvertClicked}, {L"a", kAdvertClosed}}));

  // Closed: no rotation, no impression, even when the host shows it again.
  ShowWindow(banner, ShowCommand::kShowNoActivate);
  Advance(banner, 15000ms);
  Mouse(banner, MouseAction::kPress, kClickPoint);
  Mouse(banner, MouseAction::kRelease, kClickPoint);
  // A closed banner neither rotates nor reports clicks or impressions.
  EXPECT_TRUE(events_.Take().empty());
}

TEST_F(GifWindowsTest, PressOnTheCloseSquareNeitherDragsNorReports) {
  WindowHandle banner = ShownBanner({events_.Advert(Gif("a.gif", {kRedIndex}), L"a", Key("a"))});
  ASSERT_NE(banner, nullptr);
  Mouse(banner, MouseAction::kPress, kClosePoint);
  Mouse(banner, MouseAction::kMove, Point{kClosePoint.x - 200, kClosePoint.y + 40});
  Mouse(banner, MouseAction::kRelease, Point{kClosePoint.x - 200, kClosePoint.y + 40});
  // A press on the close square starts no drag, and releasing away from it neither closes nor
  // clicks.
  EXPECT_EQ(GetWindowRect(banner), kBannerPlace);
  EXPECT_TRUE(IsWindowVisible(banner));
  EXPECT_TRUE(events_.Take().empty());
}

// WM_CLOSE is what the display posts when another program closes the window (a window manager's close button).
TEST_F(GifWindowsTest, ACloseFromOutsideIsTheCloseSquaresAndTheWindowGoesWithItsThread) {
  const struct {
    const char* name;
    bool banner;
    bool closed_by_its_square;
    std::vector<AdvertEventRecord> events;
  } cases[] = {
      {"banner", true, false, {{L"a", kAdvertClosed}}},
      {"banner closed by its square before", true, true, {{L"a", kAdvertClosed}}},
      {"background", false, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Key(c.name) gives each case its own impression key.
    WindowHandle window = c.banner ? ShownBanner({events_.Advert(Gif("a.gif", {kRedIndex}), L"a", Key(c.name))})
                                   : Background(Gif("bg.gif", {kRedIndex}));
    ASSERT_NE(window, nullptr);
    if (c.closed_by_its_square) {
      Mouse(window, MouseAction::kPress, kClosePoint);
      Mouse(window, MouseAction::kRelease, kClosePoint);
    }
    // Taken before the close, since the window and its thread are gone afterwards.
    const ThreadId thread = WindowThread(window);
    ASSERT_TRUE(PostMessage(window, WM_CLOSE, 0, 0));
    // The queue takes nothing more from the moment the thread asks to end, while it is still removing its window.
    EXPECT_TRUE(WaitFor([&] { return !PostTask(thread, [] {}) && !IsWindow(window); }, 10s))
        << "the window's thread still runs";
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(events_.Take(), c.events);
  }
}

TEST_F(GifWindowsTest, BannerWithAnUnplayableAdvertIsRefused) {
  const std::wstring good = Gif("good.gif", {kRedIndex});
  // A file holding only the "GIF89a" header counts as a broken GIF.
  const std::wstring broken = folder_.Write("broken.gif", "GIF89a");
  const struct {
    const char* name;
    std::vector<std::wstring> gifs;
  } cases[] = {
      {"second GIF missing", {good, folder_.path().wstring() + L"/missing.gif", good}},
      {"first GIF broken", {broken, good}},
      {"no adverts", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<AdvInfoParas> adverts;
    for (const std::wstring& gif : c.gifs) adverts.push_back(events_.Advert(gif, L"x", Key(c.name)));
    EXPECT_EQ(Banner(std::move(adverts)), nullptr);
  }
  // A refused banner reports nothing.
  EXPECT_TRUE(events_.Take().empty());
}

TEST_F(GifWindowsTest, BackgroundWindowIsVisibleAndPlaysItsGif) {
  WindowHandle background = Background(Gif("bg.gif", {kRedIndex, kBlueIndex}), "背景");
  ASSERT_NE(background, nullptr);
  // Unlike the banner, the background is visible as soon as it is returned.
  EXPECT_TRUE(IsWindowVisible(background));
  EXPECT_EQ(GetWindowRect(background), (Rect{0, 0, 400, 100}));
  ASSERT_TRUE(WaitForWindowThread(background));
  EXPECT_EQ(Picture(background), kRedPixel);
  Advance(background, 100ms);
  EXPECT_EQ(Picture(background), kBluePixel);
  // Disabled: the mouse does not reach it.
  Mouse(background, MouseAction::kMove, kClickPoint);
  EXPECT_EQ(WindowCursorForTesting(background), CursorShape::kArrow);

  // The window's user data is its GifWindowData; its single player keeps the text passed to
  // GetBackGroundHwnd.
  auto* data = static_cast<GifWindowData*>(GetWindowUserData(background));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->players.size(), 1u);
  EXPECT_EQ(data->players[0]->text(), L"背景");
}

TEST_F(GifWindowsTest, WindowsAreHandedOverBeforeALongGroupOfFramesWithoutDelayIsComposed) {
  // 1999 frames without delay, then one with: all of them are composed at once, up to the one with a delay.
  GifWriter writer(kGifWidth, kGifHeight, {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}});
  constexpr unsigned kFrames = 2000;
  // 1999 one-pixel frames alternating red (index 1) and green (index 2), each with no delay.
  for (unsigned i = 0; i + 1 < kFrames; ++i) {
    GifWriterFrame frame = SolidFrame(0, 0, 1, 1, static_cast<uint8_t>(1 + i % 2));
    frame.delay_centiseconds = 0;
    writer.AddFrame(frame);
  }
  // The last frame covers the whole picture in blue, so after the group only blue shows.
  GifWriterFrame last = SolidFrame(0, 0, kGifWidth, kGifHeight, kBlueIndex);
  last.delay_centiseconds = 10;
  writer.AddFrame(last);
  const std::wstring gif = folder_.Write("long.gif", writer.Finish());

  // One after the other: the clock moves the timers of both.
  for (bool banner : {true, false}) {
    SCOPED_TRACE(banner ? "banner" : "background");
    WindowHandle window = banner ? ShownBanner({events_.Advert(gif, L"a", Key("a"))}) : Background(gif);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForWindowThread(window));
    const CGifPlayer& player = *static_cast<GifWindowData*>(GetWindowUserData(window))->players[0];
    // The window is handed over after composing only the first frame, so the next one to compose
    // is frame 1.
    EXPECT_EQ(player.next_frame(), 1u);
    Advance(window, 20ms);
    // The next timer composes frames 1 through 1999 at once; with 2000 frames the index wraps to
    // 0.
    EXPECT_EQ(player.next_frame(), 0u);
    EXPECT_EQ(Picture(window), kBluePixel);
    // Ended here and dropped from windows_ so TearDown does not end it twice, and so the next
    // pass's Advance drives no timers of this window.
    EXPECT_TRUE(EndWindowThread(window));
    windows_.pop_back();
  }
}

TEST_F(GifWindowsTest, HandOverGivesNoWindowWhenTheThreadTakesTooLong) {
  std::promise<void> release;
  std::promise<bool> taken;
  auto late_body = [&](const std::shared_ptr<HandOverSlot>& slot) {
    // Holds the body past StartWindowThread's 50 ms limit until the test releases it.
    release.get_future().wait_for(10s);
    // The slot's address serves only as a non-null handle; no window is made.
    taken.set_value(PublishWindow(*slot, reinterpret_cast<WindowHandle>(slot.get())));
  };
  // The wait runs out first, so the caller gets no window.
  EXPECT_EQ(StartWindowThread(late_body, 50ms), nullptr);
  release.set_value();
  auto published = taken.get_future();
  ASSERT_EQ(published.wait_for(10s), std::future_status::ready);
  // A window published after the caller gave up is not taken.
  EXPECT_FALSE(published.get());
}

TEST_F(GifWindowsTest, BackgroundWindowComesEvenWithoutAPlayableGif) {
  // A missing GIF still gives a visible window.
  WindowHandle background = Background(folder_.path().wstring() + L"/missing.gif");
  ASSERT_NE(background, nullptr);
  EXPECT_TRUE(IsWindowVisible(background));
  // Both texts may be null.
  WindowHandle without_texts = GetBackGroundHwnd(nullptr, nullptr);
  ASSERT_NE(without_texts, nullptr);
  windows_.push_back(without_texts);
}

TEST_F(GifWindowsTest, ClosingTheBannerLeavesTheBackgroundPlaying) {
  WindowHandle background = Background(Gif("bg.gif", {kRedIndex, kBlueIndex}));
  WindowHandle banner = ShownBanner({events_.Advert(Gif("a.gif", {kGreenIndex}), L"a", Key("a"))});
  ASSERT_NE(background, nullptr);
  ASSERT_NE(banner, nullptr);
  Mouse(banner, MouseAction::kPress, kClosePoint);
  Mouse(banner, MouseAction::kRelease, kClosePoint);
  ASSERT_FALSE(IsWindowVisible(banner));

  const uint32_t before = Picture(background);
  Advance(background, 100ms);
  // The background moves from one of its two frames to the other after the banner is closed.
  EXPECT_NE(Picture(background), before);
  EXPECT_TRUE(IsWindowVisible(background));
}

TEST_F(GifWindowsTest, ConcurrentCallsEachGetTheirOwnWindow) {
  const std::string gif = WideToUtf8(Gif("bg.gif", {kRedIndex}));
  std::mutex mutex;
  std::set<WindowHandle> made;
  std::atomic<int> nulls{0};
  std::vector<std::thread> callers;
  for (int caller = 0; caller < 4; ++caller) {
    // Four callers with five calls each make 20 calls; the mutex guards only the shared set.
    callers.emplace_back([&] {
      for (int call = 0; call < 5; ++call) {
        WindowHandle window = GetBackGroundHwnd(gif.c_str(), "");
        if (!window) ++nulls;
        std::lock_guard lock(mutex);
        made.insert(window);
      }
    });
  }
  for (std::thread& caller : callers) caller.join();
  windows_.insert(windows_.end(), made.begin(), made.end());
  EXPECT_EQ(nulls, 0);
  // The set drops duplicates, so 20 entries prove that every call got its own window.
  EXPECT_EQ(made.size(), 20u);
}

TEST(BannerPluginTest, ClassObjectIsHandedOutForItsIdentifierOnly) {
  const struct {
    const char* name;
    const wchar_t* class_id;
  } refused[] = {
      {"other letter case", L"{GifPlayer}"},
      {"no identifier", nullptr},
      {"trailing space", L"{gifplayer} "},
      {"data component's", L"{D9B6E3D6-9E6D-46C4-B302-91519E4E72B9}"},
  };
  for (const auto& c : refused) {
    IUnknown* object = nullptr;
    EXPECT_EQ(GetClassObject(&object, c.class_id), E_FAIL) << c.name;
    EXPECT_EQ(object, nullptr) << c.name;
  }
  // A null out pointer is refused.
  EXPECT_EQ(GetClassObject(nullptr, kGifPlayerClassId), E_FAIL);

  IUnknown* first = nullptr;
  IUnknown* second = nullptr;
  ASSERT_EQ(GetClassObject(&first, kGifPlayerClassId), S_OK);
  ASSERT_EQ(GetClassObject(&second, kGifPlayerClassId), S_OK);
  // Each call hands out a new object.
  EXPECT_NE(first, second);
  IUnknown* kept = first;
  // An out pointer that already holds an object is refused and left as it was.
  EXPECT_EQ(GetClassObject(&kept, kGifPlayerClassId), E_FAIL);
  EXPECT_EQ(kept, first);
  // Each object is handed out with one reference, so AddRef gives 2 and two Releases bring it to
  // 0.
  EXPECT_EQ(first->AddRef(), 2u);
  EXPECT_EQ(first->Release(), 1u);
  EXPECT_EQ(first->Release(), 0u);
  EXPECT_EQ(second->Release(), 0u);
  // Init and Release both return 0.
  EXPECT_EQ(Init(), 0);
  EXPECT_EQ(Release(), 0);
}

TEST(BannerPluginTest, ClassObjectMakesBannersLikeTheExport) {
  UseHeadlessDisplayForTesting();
  TempFolder folder;
  AdvertEvents events;
  ComPtr<IUnknown> object;
  ASSERT_EQ(GetClassObject(object.Receive(), kGifPlayerClassId), S_OK);
  // The class object is used as an IGifManager.
  auto* manager = static_cast<IGifManager*>(object.get());
  manager->Reserved();
  const std::wstring gif = folder.Write("a.gif", SolidColorGif(kGifWidth, kGifHeight, {kRedIndex}));
  // The manager's GetGifPlayerHwnd behaves like the exported function: a hidden banner for a
  // playable advert and null for an empty list.
  WindowHandle banner = manager->GetGifPlayerHwnd({events.Advert(gif, L"a", L"class object")}, nullptr);
  ASSERT_NE(banner, nullptr);
  EXPECT_FALSE(IsWindowVisible(banner));
  EXPECT_EQ(manager->GetGifPlayerHwnd({}, nullptr), nullptr);
  // No fixture here, so the test ends the banner's thread itself.
  EXPECT_TRUE(EndWindowThread(banner));
}

}  // namespace
}  // namespace zel
