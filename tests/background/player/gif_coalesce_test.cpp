// The player's compositions against the frames that an independent compositor (ImageMagick's -coalesce) makes of
// the same GIF, pixel by pixel, over several passes of the loop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "background/player/gif_player.h"
#include "platform/graphics/drawing.h"
#include "tests/support/gif_writer.h"
#include "tests/support/recording_gif_host.h"
#include "tests/support/temp_folder.h"

namespace zel {
namespace {

constexpr int kWidth = 6;
constexpr int kHeight = 4;
constexpr uint8_t kTransparentIndex = 7;
// Beyond the colour table: the canvas starts and is cleared transparent, as ImageMagick clears it.
constexpr uint8_t kNoBackground = 200;
constexpr int kPasses = 3;

const std::vector<GifColor> kColors = {{0, 0, 0},     {255, 0, 0},   {0, 255, 0},   {0, 0, 255},
                                       {255, 255, 0}, {255, 0, 255}, {0, 255, 255}, {255, 255, 255}};

// Four overlapping frames, each shown 100 ms; the second has a hole of transparent pixels.
std::string Animation(uint8_t first_disposal, uint8_t second_disposal, uint8_t third_disposal) {
  GifWriter writer(kWidth, kHeight, kColors, kNoBackground);
  writer.AddLoopCount(0);
  GifWriterFrame frames[] = {SolidFrame(0, 0, 4, 3, 1), SolidFrame(2, 1, 4, 3, 2), SolidFrame(1, 0, 3, 2, 3),
                             SolidFrame(3, 2, 3, 2, 4)};
  frames[1].pixels[4] = kTransparentIndex;
  frames[1].pixels[5] = kTransparentIndex;
  const uint8_t disposals[] = {first_disposal, second_disposal, third_disposal, 1};
  for (int i = 0; i < 4; ++i) {
    frames[i].transparent_index = kTransparentIndex;
    frames[i].delay_centiseconds = 10;
    frames[i].disposal = disposals[i];
    writer.AddFrame(frames[i]);
  }
  return writer.Finish();
}

// ImageMagick's coalesced frames as premultiplied ARGB surfaces, one per frame of the file.
std::vector<SurfacePtr> Coalesce(const TempFolder& folder, const std::string& gif) {
  const std::string command =
      "convert " + gif + " -coalesce PNG32:" + (folder.path() / "frame-%d.png").string() + " >/dev/null 2>&1";
  std::vector<SurfacePtr> frames;
  if (std::system(command.c_str()) != 0) return frames;
  for (int i = 0;; ++i) {
    const std::string png = (folder.path() / ("frame-" + std::to_string(i) + ".png")).string();
    if (!std::filesystem::exists(png)) break;
    frames.emplace_back(cairo_image_surface_create_from_png(png.c_str()));
  }
  return frames;
}

// The pixels that differ, "x,y: player expected" each.
std::string Differences(cairo_surface_t* player, cairo_surface_t* expected) {
  std::string differences;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      if (PixelAt(player, x, y) == PixelAt(expected, x, y)) continue;
      char line[64];
      std::snprintf(line, sizeof line, "%d,%d: %08X %08X\n", x, y, PixelAt(player, x, y), PixelAt(expected, x, y));
      differences += line;
    }
  }
  return differences;
}

TEST(GifCoalesceTest, EveryPassComposesTheFramesAnIndependentCompositorMakes) {
  for (uint8_t first = 0; first <= 3; ++first) {
    for (uint8_t second = 0; second <= 3; ++second) {
      const uint8_t third = static_cast<uint8_t>((second + 2) % 4);
      SCOPED_TRACE(::testing::Message() << "disposals " << int{first} << " " << int{second} << " " << int{third});
      TempFolder folder;
      folder.Write("play.gif", Animation(first, second, third));
      const std::vector<SurfacePtr> expected = Coalesce(folder, (folder.path() / "play.gif").string());
      ASSERT_EQ(expected.size(), 4u) << "ImageMagick's convert did not coalesce the file";
      for (const SurfacePtr& frame : expected) {
        ASSERT_EQ(cairo_surface_status(frame.get()), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_image_surface_get_width(frame.get()), kWidth);
        ASSERT_EQ(cairo_image_surface_get_height(frame.get()), kHeight);
      }

      RecordingGifHost host;
      CGifPlayer player(&host);
      ASSERT_EQ(player.LoadGif(folder.Path("play.gif")), GifResult::kOk);
      for (int shown = 0; shown < kPasses * 4; ++shown) {
        if (shown > 0) {
          ASSERT_EQ(player.AdvanceAnimation(), GifResult::kOk);
        }
        EXPECT_EQ(Differences(player.composition(), expected[shown % 4].get()), "")
            << "pass " << shown / 4 + 1 << ", frame " << shown % 4;
      }
    }
  }
}

}  // namespace
}  // namespace zel
