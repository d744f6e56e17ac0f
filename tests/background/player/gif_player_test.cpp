/*
 * Tests CGifPlayer against a RecordingGifHost, which records timer periods, window and target
 * sizes, invalidations and render targets. Each test builds a GIF in memory with GifWriter, writes
 * it into a temp folder and loads it. It then calls AdvanceAnimation as if the animation timer had
 * fired and reads pixels back from the composition surface or from the host's target. Several
 * tests loop over cases with one shared player and host, so each case reloads the file and clears
 * the recorded timer periods first. GifPlayerRenderTest points the program folder into the temp
 * folder, so the close-button image can be created or left absent.
 */
#include "background/player/gif_player.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/app/program_folder.h"
#include "tests/support/gif_writer.h"
#include "tests/support/recording_gif_host.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

// Indexes: 0 black, 1 red, 2 green, 3 blue, 4 yellow, 5 magenta, 6 cyan, 7 white.
const std::vector<GifColor> kColors = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                       {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};
// Pixels as PixelAt reads them: alpha in the top byte, then red, green and blue; kClear is fully
// transparent.
constexpr uint32_t kClear = 0x00000000;
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kYellow = 0xFFFFFF00;
constexpr uint32_t kMagenta = 0xFFFF00FF;
// Used as the writer's background colour index, so disposal to background shows yellow.
constexpr uint8_t kYellowIndex = 4;
// White is never expected in a composition, so a pixel with this index shows only if transparency
// is ignored.
constexpr uint8_t kTransparentIndex = 7;

// One-row frame at column `left`, row 0, filled with palette entry `index`; the delay is in
// centiseconds, and a nullopt delay gives the "no control extensions" cases below; disposal 1
// leaves the frame in place.
GifWriterFrame Frame(int left, int width, uint8_t index, std::optional<uint16_t> delay, uint8_t disposal = 1) {
  GifWriterFrame frame = SolidFrame(left, 0, width, 1, index);
  frame.delay_centiseconds = delay;
  frame.disposal = disposal;
  return frame;
}

// Three full frames, red, green and blue, shown 100, 200 and 300 ms.
std::string RedGreenBlue(const std::function<void(GifWriter&)>& before_first = {},
                         const std::function<void(GifWriter&)>& after_first = {}) {
  // The hooks let a case put extension blocks before the first frame or between the first and the
  // second; where a loop block sits changes whether it counts.
  GifWriter writer(4, 1, kColors);
  if (before_first) before_first(writer);
  writer.AddFrame(Frame(0, 4, 1, 10));
  if (after_first) after_first(writer);
  writer.AddFrame(Frame(0, 4, 2, 20));
  writer.AddFrame(Frame(0, 4, 3, 30));
  return writer.Finish();
}

class GifPlayerTest : public ::testing::Test {
 protected:
  // Runs after every test, including GifPlayerRenderTest, whose SetUp points the program folder
  // into the temp folder.
  void TearDown() override { OverrideProgramFolder(L""); }

  // Every call writes the same file name, so loops over cases reload into the same player.
  GifResult Load(const std::string& bytes) { return player.LoadGif(folder.Write("play.gif", bytes)); }

  // The row is as wide as the composition surface, which keeps the logical screen size even when
  // the display size differs.
  std::vector<uint32_t> Composition(int y = 0) {
    std::vector<uint32_t> row;
    for (int x = 0; x < cairo_image_surface_get_width(player.composition()); ++x) {
      row.push_back(PixelAt(player.composition(), x, y));
    }
    return row;
  }

  // Lets the animation timer fire while it runs, at most `limit` times; the first pixel after each step, load
  // included.
  std::vector<uint32_t> Play(int limit) {
    // The result holds one entry more than the ticks taken; it stops early once the host's timer
    // stops, e.g. loop count 2 over three frames ends after 8 ticks, giving 9 entries.
    std::vector<uint32_t> shown{Composition()[0]};
    for (int tick = 0; tick < limit && host.timer_running; ++tick) {
      EXPECT_EQ(player.AdvanceAnimation(), GifResult::kOk);
      shown.push_back(Composition()[0]);
    }
    return shown;
  }

  TempFolder folder;
  RecordingGifHost host;
  CGifPlayer player{&host};
};

TEST_F(GifPlayerTest, SingleFrameIsComposedOnceWithoutTimer) {
  GifWriter writer(4, 2, kColors);
  GifWriterFrame frame = SolidFrame(0, 0, 4, 2, 1);
  frame.delay_centiseconds = 10;
  writer.AddFrame(frame);
  ASSERT_EQ(Load(writer.Finish()), GifResult::kOk);
  EXPECT_EQ(Composition(0), std::vector<uint32_t>(4, kRed));
  EXPECT_EQ(Composition(1), std::vector<uint32_t>(4, kRed));
  // A single frame arms no timer even though it carries a 100 ms delay, and it is drawn with
  // exactly one invalidation.
  EXPECT_TRUE(host.timer_periods.empty());
  EXPECT_FALSE(host.timer_running);
  EXPECT_EQ(player.frame_count(), 1u);
  EXPECT_EQ(player.loop_number(), 1u);
  EXPECT_EQ(host.invalidations, 1);
}

TEST_F(GifPlayerTest, LoopCountDecidesWhereTheAnimationEnds) {
  // Returns a before_first hook that writes an application extension with the given loop count and
  // identifier.
  auto loop = [](uint16_t count, const char* identifier = "NETSCAPE2.0") {
    return [=](GifWriter& writer) { writer.AddLoopCount(count, identifier); };
  };
  const struct {
    const char* name;
    std::string gif;
    // With a count, the animation stops after that many frames; 0 means it is still running after
    // the 40 ticks Play allows.
    unsigned frames_shown;  // 0: without end
  } cases[] = {
      {"loop count 2 plays three times", RedGreenBlue(loop(2)), 9},
      {"ANIMEXTS1.0 loop count 1", RedGreenBlue(loop(1, "ANIMEXTS1.0")), 6},
      {"loop count 0", RedGreenBlue(loop(0)), 0},
      {"no application extension", RedGreenBlue(), 0},
      {"another application", RedGreenBlue(loop(2, "XMP DataXMP")), 0},
      {"sub-block other than 1", RedGreenBlue([](GifWriter& writer) {
         // A loop sub-block whose first byte is 2 instead of 1, which the player ignores, so the
         // animation never ends.
         writer.AddApplication("NETSCAPE2.0", {2, 2, 0});
       }),
       0},
      {"loop block of the first frame's successor", RedGreenBlue({}, loop(2)), 0},
  };
  // Expected values repeat every three entries; delays are the frames' 10, 20 and 30 centiseconds
  // in milliseconds.
  const uint32_t colours[] = {kRed, kGreen, kBlue};
  const unsigned delays[] = {100, 200, 300};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.timer_periods.clear();
    ASSERT_EQ(Load(c.gif), GifResult::kOk);
    std::vector<uint32_t> shown = Play(40);
    // An endless case shows the first frame plus one per tick: 1 + 40 = 41.
    const size_t expected_shown = c.frames_shown ? c.frames_shown : 41;
    ASSERT_EQ(shown.size(), expected_shown);
    for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i], colours[i % 3]) << i;
    // One period is armed at load and after each tick that leaves the animation running, so a
    // finite case arms one fewer than it shows (9 frames, 8 periods) and an endless one 41.
    ASSERT_EQ(host.timer_periods.size(), c.frames_shown ? c.frames_shown - 1 : 41);
    for (size_t i = 0; i < host.timer_periods.size(); ++i) EXPECT_EQ(host.timer_periods[i], delays[i % 3]) << i;
    if (c.frames_shown) {
      EXPECT_FALSE(host.timer_running);
      // After the end the next frame wraps to 0, and the loop number counts passes: 9 frames / 3 =
      // 3.
      EXPECT_EQ(player.next_frame(), 0u);
      EXPECT_EQ(player.loop_number(), c.frames_shown / 3);
    }
  }
}

TEST_F(GifPlayerTest, PixelAspectRatioSetsDisplayAndWindowSize) {
  const struct {
    uint8_t aspect;
    PixelSize display;
  } cases[] = {{0, {40, 20}}, {49, {40, 20}}, {113, {40, 10}}, {17, {20, 20}}, {255, {40, 4}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.aspect);
    GifWriter writer(40, 20, kColors, 0, c.aspect);
    writer.AddFrame(SolidFrame(0, 0, 40, 20, 1));
    ASSERT_EQ(Load(writer.Finish()), GifResult::kOk);
    EXPECT_EQ(player.display_size(), c.display);
    // The outer size of a captioned, framed window with a menu bar around the display size.
    EXPECT_EQ(host.resizes.back(), (PixelSize{c.display.width + 16, c.display.height + 59}));
    // The render target is created at the same outer size as the window.
    EXPECT_EQ(host.target_sizes.back(), host.resizes.back());
    // Only the display and window follow the aspect; the composition stays at the logical screen
    // size.
    EXPECT_EQ(cairo_image_surface_get_width(player.composition()), 40);
    EXPECT_EQ(cairo_image_surface_get_height(player.composition()), 20);
  }
}

TEST_F(GifPlayerTest, FrameWithoutControlExtensionIsComposedWithTheNextOne) {
  GifWriter writer(4, 1, kColors);
  writer.AddFrame(Frame(0, 4, 1, std::nullopt));
  writer.AddFrame(Frame(3, 1, 2, 5));
  writer.AddFrame(Frame(0, 4, 3, 7));
  ASSERT_EQ(Load(writer.Finish()), GifResult::kOk);
  // The window comes with the first frame; the shortest tick later the frames after it join it.
  EXPECT_EQ(Composition(), std::vector<uint32_t>(4, kRed));
  // The first frame is shown for the shortest tick, 20 ms, before the frames after it are
  // composed.
  EXPECT_EQ(host.timer_periods, std::vector<unsigned>{20});
  ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
  EXPECT_EQ(Composition(), (std::vector<uint32_t>{kRed, kRed, kRed, kGreen}));
  // The tick composed frames 0 and 1 together, so frame 2 comes next, and the green frame's 5
  // centiseconds become 50 ms.
  EXPECT_EQ(player.next_frame(), 2u);
  EXPECT_EQ(host.timer_periods, (std::vector<unsigned>{20, 50}));
  ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
  EXPECT_EQ(Composition(), std::vector<uint32_t>(4, kBlue));
  EXPECT_EQ(host.timer_periods, (std::vector<unsigned>{20, 50, 70}));
}

// Zero or missing delays everywhere give 100 ms per frame, 10 ms is raised to 20 ms, and frames
// without delay are joined to the next frame with one.
TEST_F(GifPlayerTest, TimerNeverRunsFasterThanTheShortestTick) {
  auto frames = [](std::vector<std::optional<uint16_t>> delays) {
    GifWriter writer(4, 1, kColors);
    uint8_t index = 1;
    for (auto delay : delays) writer.AddFrame(Frame(0, 4, index++, delay));
    return writer.Finish();
  };
  const struct {
    const char* name;
    std::string gif;
    std::vector<uint32_t> shown;   // the first pixel after loading and after each tick
    std::vector<unsigned> timers;  // the animation timer's periods, in order
  } cases[] = {
      // No delay anywhere: each frame on its own, ten a second.
      {"all zero", frames({0, 0, 0}), {kRed, kGreen, kBlue, kRed}, {100, 100, 100, 100}},
      {"no control extensions", frames({std::nullopt, std::nullopt}), {kRed, kGreen, kRed}, {100, 100, 100}},
      {"10 ms", frames({1, 1}), {kRed, kGreen, kRed}, {20, 20, 20}},
      // The frames without delay still go with the one that has a delay.
      {"one delay", frames({0, 0, 5}), {kRed, kBlue, kBlue}, {20, 50, 50}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    host.timer_periods.clear();
    ASSERT_EQ(Load(c.gif), GifResult::kOk);
    // Ticks one fewer than the expected entries, since Play also records the picture after
    // loading.
    EXPECT_EQ(Play(static_cast<int>(c.shown.size()) - 1), c.shown);
    EXPECT_EQ(host.timer_periods, c.timers);
  }
}

TEST_F(GifPlayerTest, LoadingComposesOnlyTheFirstFrameOfALongGroupWithoutDelay) {
  GifWriter writer(2, 1, kColors);
  constexpr unsigned kFrames = 2000;
  // 1999 zero-delay one-pixel frames alternating column and colour, then a full blue frame of 100
  // ms.
  for (unsigned i = 0; i + 1 < kFrames; ++i) writer.AddFrame(Frame(i % 2, 1, 1 + i % 2, 0));
  writer.AddFrame(Frame(0, 2, 3, 10));
  ASSERT_EQ(Load(writer.Finish()), GifResult::kOk);
  // Loading composes only frame 0 and waits the shortest tick; the next tick composes all 1999
  // remaining frames at once, which wraps the next frame to 0.
  EXPECT_EQ(player.next_frame(), 1u);
  EXPECT_EQ(host.timer_periods, std::vector<unsigned>{20});
  ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
  EXPECT_EQ(player.next_frame(), 0u);
  EXPECT_EQ(Composition(), std::vector<uint32_t>(2, kBlue));
  EXPECT_EQ(host.timer_periods, (std::vector<unsigned>{20, 100}));
}

TEST_F(GifPlayerTest, WindowOfALargeGifFitsTheWorkAreaWithItsAspect) {
  // Work area 800x600 leaves 784x541 for the display once the window's 16 by 59 pixels of frame
  // and menu are added.
  host.work_area = {800, 600};
  const struct {
    int width;
    int height;
    PixelSize window;
  } cases[] = {
      {784, 541, {800, 600}},    // fits exactly
      {4000, 1000, {800, 255}},  // 784 x 196
      {1000, 4000, {151, 600}},  // 135 x 541
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width);
    GifWriter writer(c.width, c.height, kColors);
    writer.AddFrame(SolidFrame(0, 0, 1, 1, 1));
    ASSERT_EQ(Load(writer.Finish()), GifResult::kOk);
    EXPECT_EQ(host.resizes.back(), c.window);
    EXPECT_EQ(cairo_image_surface_get_width(player.composition()), c.width);
  }
}

TEST_F(GifPlayerTest, FramePartsOffTheScreenAreLeftOut) {
  GifWriter writer(4, 2, kColors);
  // A 3000x3 frame at (2, 1) on a 4x2 screen: only columns 2 and 3 of row 1 lie on the screen.
  GifWriterFrame wide = SolidFrame(2, 1, 3000, 3, 1);
  wide.delay_centiseconds = 10;
  writer.AddFrame(wide);
  ASSERT_EQ(Load(writer.Finish()), GifResult::kOk);
  EXPECT_EQ(Composition(0), std::vector<uint32_t>(4, kBlack));
  EXPECT_EQ(Composition(1), (std::vector<uint32_t>{kBlack, kBlack, kRed, kRed}));
}

TEST_F(GifPlayerTest, DisposalMethodsRestoreWhatTheFormatPrescribes) {
  // Disposal 2 clears the whole frame rectangle, the transparent pixel included, to the background
  // colour, or to transparent when there is no global colour table; disposal 3 puts back the red
  // that was there before.
  const struct {
    uint8_t disposal;
    bool global_colors;
    std::vector<uint32_t> after_third;
  } cases[] = {
      {0, true, {kRed, kGreen, kRed, kBlue}},      // left in place
      {1, true, {kRed, kGreen, kRed, kBlue}},      // left in place
      {2, true, {kRed, kYellow, kYellow, kBlue}},  // background colour
      {2, false, {kRed, kClear, kClear, kBlue}},   // no global colours: transparent
      {3, true, {kRed, kRed, kRed, kBlue}},        // what was there before
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "disposal " << int{c.disposal} << " global " << c.global_colors);
    // An empty palette writes no global table, so the yellow background index has nothing to refer
    // to, and every frame then carries its own table.
    GifWriter writer(4, 1, c.global_colors ? kColors : std::vector<GifColor>{}, kYellowIndex);
    GifWriterFrame first = Frame(0, 4, 1, 10);
    // The second frame is green with a transparent pixel over the red.
    GifWriterFrame second = Frame(1, 2, 2, 10, c.disposal);
    // Column 2 of the screen stays red through the transparent pixel after the second frame.
    second.pixels[1] = kTransparentIndex;
    second.transparent_index = kTransparentIndex;
    GifWriterFrame third = Frame(3, 1, 3, 10);
    for (GifWriterFrame* frame : {&first, &second, &third}) {
      if (!c.global_colors) frame->local_colors = kColors;
      writer.AddFrame(*frame);
    }
    ASSERT_EQ(Load(writer.Finish()), GifResult::kOk);
    EXPECT_EQ(Composition(), std::vector<uint32_t>(4, kRed));
    ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
    EXPECT_EQ(Composition(), (std::vector<uint32_t>{kRed, kGreen, kRed, kRed}));
    ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
    EXPECT_EQ(Composition(), c.after_third);
  }
}

// Red, then green over the middle disposed of with `disposal` (background yellow), then a blue frame that cannot be
// read: damaged, or cut off by the end of the file.
TEST_F(GifPlayerTest, AFrameThatCannotBeReadLeavesTheLastGoodPicture) {
  // Frame 2 covers columns 1 and 2 with no transparency; its disposal must not be applied when
  // frame 3 fails, so neither yellow nor red comes back there.
  const std::vector<uint32_t> last_good{kRed, kGreen, kGreen, kRed};
  for (uint8_t disposal : {2, 3}) {
    for (bool cut : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "disposal " << int{disposal} << (cut ? ", cut" : ", damaged"));
      GifWriter writer(4, 1, kColors, kYellowIndex);
      writer.AddFrame(Frame(0, 4, 1, 10));
      writer.AddFrame(Frame(1, 2, 2, 10, disposal));
      if (cut) {
        writer.AddFrame(Frame(0, 4, 3, 10));
      } else {
        // A frame whose image data holds no pixels, so it cannot be decoded.
        writer.AddRawFrame(0, 0, 4, 1, kImageDataWithoutPixels, 10);
      }
      std::string gif = writer.Finish();
      // Without the trailer, the last frame's terminator and the last byte of its pixels.
      if (cut) gif.resize(gif.size() - 3);
      // Loading still succeeds, since only the first frame is decoded then; the third frame fails
      // on the second tick.
      ASSERT_EQ(Load(gif), GifResult::kOk);
      ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
      ASSERT_EQ(Composition(), last_good);
      EXPECT_EQ(player.AdvanceAnimation(), GifResult::kBadImage);
      EXPECT_EQ(Composition(), last_good);
      EXPECT_FALSE(host.timer_running);
    }
  }
}

TEST_F(GifPlayerTest, AnAnimationWithoutItsTrailerPlaysEveryFrame) {
  std::string gif = RedGreenBlue();
  // Drops the last byte, the trailer; all three frames are still found and played.
  gif.pop_back();
  ASSERT_EQ(Load(gif), GifResult::kOk);
  EXPECT_EQ(player.frame_count(), 3u);
  EXPECT_EQ(Play(6), (std::vector<uint32_t>{kRed, kGreen, kBlue, kRed, kGreen, kBlue, kRed}));
}

TEST_F(GifPlayerTest, EachLoopStartsFromTheBackgroundColour) {
  GifWriter writer(4, 1, kColors, kYellowIndex);
  // Two one-pixel frames kept in place over a yellow background.
  writer.AddFrame(Frame(0, 1, 1, 10));
  writer.AddFrame(Frame(3, 1, 2, 10));
  ASSERT_EQ(Load(writer.Finish()), GifResult::kOk);
  EXPECT_EQ(Composition(), (std::vector<uint32_t>{kRed, kYellow, kYellow, kYellow}));
  ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
  EXPECT_EQ(Composition(), (std::vector<uint32_t>{kRed, kYellow, kYellow, kGreen}));
  ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
  // When the loop starts again the green pixel is gone, though frame 2 keeps its pixels: each pass
  // begins from the background.
  EXPECT_EQ(Composition(), (std::vector<uint32_t>{kRed, kYellow, kYellow, kYellow}));
  EXPECT_EQ(player.loop_number(), 2u);
}

TEST_F(GifPlayerTest, FirstFrameThatRestoresThePreviousGivesBackTheBackgroundOnEveryPass) {
  GifWriter writer(4, 1, kColors, kYellowIndex);
  // The first frame restores what was before it, which on every pass is the background, never the
  // last frame of the previous pass.
  writer.AddFrame(Frame(0, 2, 1, 10, 3));
  writer.AddFrame(Frame(3, 1, 2, 10));
  ASSERT_EQ(Load(writer.Finish()), GifResult::kOk);
  for (unsigned pass = 1; pass <= 3; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(Composition(), (std::vector<uint32_t>{kRed, kRed, kYellow, kYellow}));
    ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
    EXPECT_EQ(Composition(), (std::vector<uint32_t>{kYellow, kYellow, kYellow, kGreen}));
    ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
  }
}

// A snapshot of a surface; the SOURCE operator copies alpha as it is instead of blending over the
// new surface.
SurfacePtr CopyOf(cairo_surface_t* surface) {
  SurfacePtr copy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                             cairo_image_surface_get_height(surface)));
  cairo_t* cr = cairo_create(copy.get());
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return copy;
}

class GifPlayerRenderTest : public GifPlayerTest {
 protected:
  void SetUp() override {
    // The player looks for its close image under this folder's res/common.
    OverrideProgramFolder(folder.Path("program"));
    GifWriter writer(4, 2, kColors);
    writer.AddFrame(SolidFrame(0, 0, 4, 2, 1));
    red_gif = writer.Finish();
  }

  // Writes a 16x16 opaque magenta PNG where the player looks for its close button.
  void WriteCloseImage() {
    std::filesystem::create_directories(folder.path() / "program/res/common");
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_rgb(cr, 1, 0, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(image, (folder.path() / "program/res/common/circle_close.png").c_str()),
              CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(image);
  }

  std::string red_gif;
};

TEST_F(GifPlayerRenderTest, DrawsTheCompositionStretchedBelowTheCloseButton) {
  WriteCloseImage();
  ASSERT_EQ(Load(red_gif), GifResult::kOk);
  // The 4x2 screen plus the window's 16 by 59 pixels of frame.
  ASSERT_EQ(host.client, (PixelSize{20, 61}));
  ASSERT_EQ(player.Render(), GifResult::kOk);
  cairo_surface_t* target = host.target();
  // The close button sits in the top right, the composition is stretched into the area below it
  // and left of its column, and the rest is black.
  EXPECT_EQ(PixelAt(target, 1, 5), kBlack);     // left of the close button
  EXPECT_EQ(PixelAt(target, 12, 8), kMagenta);  // close button
  EXPECT_EQ(PixelAt(target, 0, 16), kRed);      // the composition fills the rest
  EXPECT_EQ(PixelAt(target, 3, 60), kRed);
  EXPECT_EQ(PixelAt(target, 4, 30), kBlack);  // right of it, under the close button's column
}

TEST_F(GifPlayerRenderTest, MissingCloseImageIsLookedForAgainAtTheNextDraw) {
  ASSERT_EQ(Load(red_gif), GifResult::kOk);
  ASSERT_EQ(player.Render(), GifResult::kOk);
  // Without the image the button area stays black while the picture is drawn.
  EXPECT_EQ(PixelAt(host.target(), 12, 8), kBlack);
  EXPECT_EQ(PixelAt(host.target(), 2, 30), kRed);
  WriteCloseImage();
  const int invalidations = host.invalidations;
  ASSERT_EQ(player.Render(), GifResult::kOk);
  EXPECT_EQ(PixelAt(host.target(), 12, 8), kMagenta);
  // A window that shows only what frames change must show the button too.
  EXPECT_EQ(host.invalidations, invalidations + 1);
  ASSERT_EQ(player.Render(), GifResult::kOk);
  // Once the image is found, further draws do not invalidate again.
  EXPECT_EQ(host.invalidations, invalidations + 1);
}

TEST_F(GifPlayerRenderTest, ChangedAreaHoldsWhatEachFrameChangesInTheWindow) {
  // A full frame, then small ones: one kept, one put back to the background, then the loop starts again.
  GifWriter writer(20, 10, kColors, kYellowIndex);
  const struct {
    int left, top, width, height;
    uint8_t index, disposal;
  } frames[] = {{0, 0, 20, 10, 1, 1}, {3, 2, 4, 3, 2, 1}, {12, 6, 5, 2, 3, 2}, {1, 1, 2, 2, 5, 1}};
  for (const auto& f : frames) {
    GifWriterFrame frame = SolidFrame(f.left, f.top, f.width, f.height, f.index);
    frame.delay_centiseconds = 10;
    frame.disposal = f.disposal;
    writer.AddFrame(frame);
  }
  ASSERT_EQ(Load(writer.Finish()), GifResult::kOk);
  const PixelSize client = host.client;
  // The picture area as drawn: below the close button's row and left of its column.
  const Rect picture{0, CGifPlayer::kCloseSize, client.width - CGifPlayer::kCloseSize, client.height};
  // Loading changes the whole picture, and taking the changed area empties it until the next
  // change.
  EXPECT_EQ(player.TakeChangedArea(), picture);
  EXPECT_EQ(player.TakeChangedArea(), Rect{});
  ASSERT_EQ(player.Render(), GifResult::kOk);
  for (int step = 1; step <= 5; ++step) {
    SCOPED_TRACE(step);
    // A copy of what was on screen before the tick, since Render draws into the same target.
    const SurfacePtr shown = CopyOf(host.target());
    ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
    const Rect changed = player.TakeChangedArea();
    ASSERT_EQ(player.Render(), GifResult::kOk);
    bool any = false;
    for (int y = 0; y < client.height; ++y) {
      for (int x = 0; x < client.width; ++x) {
        if (PixelAt(shown.get(), x, y) == PixelAt(host.target(), x, y)) continue;
        any = true;
        ASSERT_TRUE(changed.Contains(Point{x, y})) << x << "," << y;
      }
    }
    EXPECT_TRUE(any);
    // Only the loop's new start covers the whole picture.
    EXPECT_EQ(changed == picture, step == 4);
  }
}

TEST_F(GifPlayerRenderTest, OccludedWindowIsNotDrawn) {
  ASSERT_EQ(Load(red_gif), GifResult::kOk);
  // Render still succeeds but draws nothing, leaving the new target transparent.
  host.occluded = true;
  ASSERT_EQ(player.Render(), GifResult::kOk);
  EXPECT_EQ(PixelAt(host.target(), 2, 30), kClear);
}

TEST_F(GifPlayerTest, LostTargetIsRecreatedAndTheAnimationRestarts) {
  ASSERT_EQ(Load(RedGreenBlue()), GifResult::kOk);
  ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
  ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
  ASSERT_EQ(Composition()[0], kBlue);
  const int invalidations = host.invalidations;
  // Finishing the host's target makes it unusable, so the next Render treats it as lost.
  cairo_surface_finish(host.target());
  ASSERT_EQ(player.Render(), GifResult::kOk);
  EXPECT_EQ(host.targets.size(), 2u);
  EXPECT_EQ(host.target_sizes.back(), host.client);
  // A new target comes with the client size, and the animation restarts from the red frame with
  // its 100 ms timer and one invalidation.
  EXPECT_EQ(Composition()[0], kRed);
  EXPECT_EQ(player.next_frame(), 1u);
  EXPECT_EQ(player.loop_number(), 1u);
  EXPECT_EQ(host.timer_periods.back(), 100u);
  EXPECT_EQ(host.invalidations, invalidations + 1);
  ASSERT_EQ(player.Render(), GifResult::kOk);
  EXPECT_EQ(PixelAt(host.target(), 2, 30), kRed);
}

TEST_F(GifPlayerTest, ResumedAnimationWaitsForTheFrameShownUnlessItEnded) {
  // Before any file is loaded there is nothing to resume, and no timer is armed.
  player.ResumeAnimation();
  EXPECT_TRUE(host.timer_periods.empty());
  ASSERT_EQ(Load(RedGreenBlue([](GifWriter& writer) { writer.AddLoopCount(1); })), GifResult::kOk);
  ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);  // green, shown 200 ms
  // The timer is stopped behind the player's back; resuming arms it again for the green frame
  // shown, without advancing.
  host.KillTimer(CGifPlayer::kAnimationTimer);
  player.ResumeAnimation();
  EXPECT_TRUE(host.timer_running);
  EXPECT_EQ(host.timer_periods.back(), 200u);
  EXPECT_EQ(Composition()[0], kGreen);

  // Loop count 1 means two passes: from green, ticks show blue, red, green and blue, then the
  // timer stops.
  EXPECT_EQ(Play(10).size(), 5u);  // blue, then the second pass
  ASSERT_FALSE(host.timer_running);
  const size_t armed = host.timer_periods.size();
  // Once the animation has ended, resuming arms nothing.
  player.ResumeAnimation();
  EXPECT_FALSE(host.timer_running);
  EXPECT_EQ(host.timer_periods.size(), armed);
}

TEST_F(GifPlayerTest, TargetFollowsTheWindowSize) {
  // Without a loaded file there is no target to resize, and none is created.
  EXPECT_EQ(player.ResizeTarget({100, 100}), GifResult::kNoTarget);
  EXPECT_TRUE(host.target_sizes.empty());
  ASSERT_EQ(Load(RedGreenBlue()), GifResult::kOk);
  ASSERT_EQ(player.ResizeTarget({100, 100}), GifResult::kOk);
  EXPECT_EQ(host.target_sizes.back(), (PixelSize{100, 100}));
  EXPECT_EQ(cairo_image_surface_get_width(host.target()), 100);
}

TEST_F(GifPlayerTest, LoadingAnotherFileRestartsTheAnimation) {
  ASSERT_EQ(Load(RedGreenBlue()), GifResult::kOk);
  ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
  GifWriter writer(2, 1, kColors);
  writer.AddFrame(Frame(0, 2, 3, 10));
  writer.AddFrame(Frame(0, 2, 2, 10));
  const std::wstring other = folder.Write("other.gif", writer.Finish());
  ASSERT_EQ(player.LoadGif(other), GifResult::kOk);
  EXPECT_EQ(player.file_path(), other);
  EXPECT_EQ(Composition(), std::vector<uint32_t>(2, kBlue));
  EXPECT_EQ(player.loop_number(), 1u);
  // A new file starts with its first frame shown, as at the first load.
  EXPECT_EQ(player.next_frame(), 1u);
  EXPECT_EQ(player.frame_count(), 2u);
}

TEST_F(GifPlayerTest, FailuresAreReportedAndStopTheAnimation) {
  EXPECT_EQ(player.LoadGif(folder.Path("missing.gif")), GifResult::kFileNotReadable);
  // A file with only the header cannot be loaded.
  EXPECT_EQ(Load("GIF89a"), GifResult::kBadImage);

  GifWriter broken_first(1, 1, kColors);
  broken_first.AddRawFrame(0, 0, 1, 1, kImageDataWithoutPixels, 10);
  // A first frame that cannot be decoded fails the load itself.
  EXPECT_EQ(Load(broken_first.Finish()), GifResult::kBadImage);

  // A frame that cannot be decoded or disposed would fail at every tick: the animation stays where it is.
  GifWriter broken_second(1, 1, kColors);
  broken_second.AddFrame(Frame(0, 1, 1, 10));
  broken_second.AddRawFrame(0, 0, 1, 1, kImageDataWithoutPixels, 10);
  GifWriter reserved_disposal(1, 1, kColors);
  // Disposal 5 is reserved; the player fails the tick that would dispose of the first frame.
  reserved_disposal.AddFrame(Frame(0, 1, 1, 10, 5));
  reserved_disposal.AddFrame(Frame(0, 1, 2, 10));
  const struct {
    std::string gif;
    GifResult expected;
  } stopping[] = {{broken_second.Finish(), GifResult::kBadImage},
                  {reserved_disposal.Finish(), GifResult::kBadDisposal}};
  for (const auto& c : stopping) {
    ASSERT_EQ(Load(c.gif), GifResult::kOk);
    ASSERT_TRUE(host.timer_running);
    EXPECT_EQ(player.AdvanceAnimation(), c.expected);
    EXPECT_FALSE(host.timer_running);
    // The failing tick stops the timer and leaves the red first frame on screen.
    EXPECT_EQ(Composition()[0], kRed);
  }

  // The host reports its window gone, so loading fails; a player built without a host fails the
  // same way.
  host.window_gone = true;
  EXPECT_EQ(Load(RedGreenBlue()), GifResult::kNoWindow);
  CGifPlayer without_window;
  EXPECT_EQ(without_window.LoadGif(folder.Write("a.gif", RedGreenBlue())), GifResult::kNoWindow);
}

TEST_F(GifPlayerTest, EmptyLogicalScreenPlaysWithNothingToDraw) {
  // A 0x0 logical screen: every frame lies off it, yet the animation still ticks.
  GifWriter writer(0, 0, kColors);
  writer.AddFrame(Frame(0, 1, 1, 10));
  writer.AddFrame(Frame(0, 1, 2, 10));
  ASSERT_EQ(Load(writer.Finish()), GifResult::kOk);
  EXPECT_EQ(player.AdvanceAnimation(), GifResult::kOk);
  EXPECT_TRUE(host.timer_running);
  ASSERT_EQ(player.Render(), GifResult::kOk);
  // The empty composition must not be mistaken for a lost target.
  EXPECT_EQ(host.targets.size(), 1u);  // not taken for a lost target
  EXPECT_EQ(PixelAt(host.target(), 0, 20), kBlack);
}

TEST_F(GifPlayerTest, DamagedBytesNeverCrashThePlayer) {
  // Frames use disposals 1 to 3, one interlaced, one with its own colour table, with aspect 113
  // and a loop count, so damage can reach each of these paths.
  GifWriter writer(3, 2, kColors, kYellowIndex, 113);
  writer.AddLoopCount(1);
  for (uint8_t disposal : {1, 2, 3}) {
    GifWriterFrame frame = SolidFrame(disposal - 1, 0, 2, 2, disposal);
    frame.delay_centiseconds = 1;
    frame.disposal = disposal;
    frame.interlaced = disposal == 2;
    frame.local_colors = disposal == 3 ? kColors : std::vector<GifColor>{};
    writer.AddFrame(frame);
  }
  const std::string whole = writer.Finish();
  // Every byte is damaged with three bit patterns; results are ignored, and the test only requires
  // that loading, ticking and drawing return.
  for (size_t position = 0; position < whole.size(); ++position) {
    for (uint8_t flip : {0x01, 0x80, 0xFF}) {
      std::string damaged = whole;
      damaged[position] = static_cast<char>(damaged[position] ^ flip);
      if (Load(damaged) != GifResult::kOk) continue;
      for (int tick = 0; tick < 8 && host.timer_running; ++tick) {
        player.AdvanceAnimation();
        player.Render();
      }
    }
  }
}

TEST_F(GifPlayerTest, PreparesTheTextFormatWithTheDrawingResources) {
  // The text format exists only once a file has been loaded.
  EXPECT_EQ(player.text_format(), nullptr);
  ASSERT_EQ(Load(RedGreenBlue()), GifResult::kOk);
  const GifTextFormat* format = player.text_format();
  ASSERT_NE(format, nullptr);
  EXPECT_STREQ(pango_font_description_get_family(format->font()), "宋体");
  EXPECT_EQ(pango_font_description_get_weight(format->font()), PANGO_WEIGHT_BOLD);
  // A bold 20-pixel font in absolute units, tagged en-us.
  EXPECT_EQ(pango_font_description_get_size(format->font()), 20 * PANGO_SCALE);
  EXPECT_TRUE(pango_font_description_get_size_is_absolute(format->font()));
  EXPECT_STREQ(pango_language_to_string(format->language()), "en-us");
}

}  // namespace
}  // namespace zel
