/*
 * Tests the cairo helpers: saving and loading PNGs through files and memory, clearing all or part
 * of a bitmap, and drawing a bitmap scaled or with opacity. Each test builds small bitmaps with
 * Filled or CreateBitmap and draws through a cairo context. It then reads single pixels with
 * PixelAt as 0xAARRGGBB, where opaque red is 0xFFFF0000.
 */
#include "platform/graphics/drawing.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/temp_folder.h"

namespace zel {
namespace {

// Encodes a surface as PNG into a string. The captureless lambda converts to cairo's C callback
// and appends each chunk to the string passed as closure.
std::string PngBytes(cairo_surface_t* surface) {
  std::string bytes;
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  return bytes;
}

SurfacePtr Filled(int width, int height, const Color& color) {
  SurfacePtr bitmap = CreateBitmap(width, height);
  ContextPtr context(cairo_create(bitmap.get()));
  Clear(context.get(), color);
  return bitmap;
}

TEST(DrawingTest, PngRoundTripsThroughFilesAndMemory) {
  // Alpha 0x80, red 0x10 and blue 0x30, read back below from (2, 1), the last pixel of a 3 by 2
  // bitmap.
  SurfacePtr original = Filled(3, 2, Color::FromArgb(0x80102030));
  TempFolder folder;
  ASSERT_TRUE(SavePng(original.get(), folder.Path("a.png")));

  SurfacePtr from_file = LoadPng(folder.Path("a.png"));
  SurfacePtr from_memory = LoadPngFromMemory(PngBytes(original.get()));
  for (cairo_surface_t* loaded : {from_file.get(), from_memory.get()}) {
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(cairo_image_surface_get_format(loaded), CAIRO_FORMAT_ARGB32);
    EXPECT_EQ(cairo_image_surface_get_width(loaded), 3);
    EXPECT_EQ(cairo_image_surface_get_height(loaded), 2);
    uint32_t pixel = PixelAt(loaded, 2, 1);
    EXPECT_EQ(pixel >> 24, 0x80u);
    // One level of slack allows for rounding through the PNG at partial alpha.
    EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 0x10, 1);
    EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x30, 1);
  }
}

TEST(DrawingTest, OpaquePngBecomesArgb) {
  // An RGB24 surface has no alpha channel, yet the loader must still give ARGB32 with full alpha.
  SurfacePtr rgb(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 2));
  ContextPtr context(cairo_create(rgb.get()));
  cairo_set_source_rgb(context.get(), 0, 1, 0);
  cairo_paint(context.get());
  SurfacePtr loaded = LoadPngFromMemory(PngBytes(rgb.get()));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(cairo_image_surface_get_format(loaded.get()), CAIRO_FORMAT_ARGB32);
  EXPECT_EQ(PixelAt(loaded.get(), 1, 1), 0xFF00FF00u);
}

TEST(DrawingTest, UnreadablePngGivesNothing) {
  std::string truncated = PngBytes(Filled(4, 4, Color{1, 0, 0, 1}).get());
  truncated.resize(truncated.size() / 2);
  EXPECT_EQ(LoadPngFromMemory(truncated), nullptr);
  EXPECT_EQ(LoadPngFromMemory("not a png"), nullptr);
  EXPECT_EQ(LoadPngFromMemory(""), nullptr);
  EXPECT_EQ(LoadPng(L"/nonexistent/zel.png"), nullptr);
}

TEST(DrawingTest, ClearRectChangesOnlyTheRectangleAndKeepsAlpha) {
  SurfacePtr bitmap = Filled(10, 10, Color{1, 1, 1, 1});
  ContextPtr context(cairo_create(bitmap.get()));
  // The rectangle runs from (2, 3) up to but not including (6, 8). Clearing to transparent gives
  // 0, not white, so the colour replaces the pixels rather than blending over them.
  ClearRect(context.get(), 2, 3, 6, 8, Color{0, 0, 0, 0});
  EXPECT_EQ(PixelAt(bitmap.get(), 2, 3), 0u);
  EXPECT_EQ(PixelAt(bitmap.get(), 5, 7), 0u);
  EXPECT_EQ(PixelAt(bitmap.get(), 6, 7), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(bitmap.get(), 5, 8), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(bitmap.get(), 1, 3), 0xFFFFFFFFu);
  // A point outside the bitmap reads as 0.
  EXPECT_EQ(PixelAt(bitmap.get(), -1, 0), 0u);
}

TEST(DrawingTest, ClearHonoursTheClip) {
  SurfacePtr bitmap = Filled(4, 4, Color{0, 0, 1, 1});
  ContextPtr context(cairo_create(bitmap.get()));
  // Only the left two columns are open to Clear.
  cairo_rectangle(context.get(), 0, 0, 2, 4);
  cairo_clip(context.get());
  Clear(context.get(), Color{1, 0, 0, 1});
  EXPECT_EQ(PixelAt(bitmap.get(), 1, 1), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(bitmap.get(), 2, 1), 0xFF0000FFu);
}

TEST(DrawingTest, ScaledBitmapIsFilteredBilinearlyWithSolidEdges) {
  // Two pixels, black and white, stretched to eight: a ramp between them, edges keep their colour.
  SurfacePtr source = CreateBitmap(2, 1);
  {
    ContextPtr context(cairo_create(source.get()));
    Clear(context.get(), Color{0, 0, 0, 1});
    ClearRect(context.get(), 1, 0, 2, 1, Color{1, 1, 1, 1});
  }
  SurfacePtr target = Filled(10, 3, Color{1, 0, 0, 1});
  ContextPtr context(cairo_create(target.get()));
  // The destination is x 1 to 9 on row 1, eight pixels wide, over red that shows any pixel left
  // undrawn.
  DrawBitmap(context.get(), source.get(), 1, 1, 9, 2);

  EXPECT_EQ(PixelAt(target.get(), 0, 1), 0xFFFF0000u) << "outside the destination";
  EXPECT_EQ(PixelAt(target.get(), 9, 1), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(target.get(), 4, 0), 0xFFFF0000u);
  // The end pixels keep the pure source colours rather than blending with whatever lies past the
  // source's edge.
  EXPECT_EQ(PixelAt(target.get(), 1, 1), 0xFF000000u);
  EXPECT_EQ(PixelAt(target.get(), 8, 1), 0xFFFFFFFFu);
  // Levels must never fall from left to right; starting at -1 lets the first pixel pass.
  int previous = -1;
  for (int x = 1; x <= 8; ++x) {
    int level = PixelAt(target.get(), x, 1) & 0xFF;
    EXPECT_GE(level, previous);
    previous = level;
  }
  // A middle level, which nearest-neighbour scaling would never give.
  int middle = PixelAt(target.get(), 4, 1) & 0xFF;
  EXPECT_GT(middle, 0x20);
  EXPECT_LT(middle, 0xE0);
}

TEST(DrawingTest, BitmapOpacityBlends) {
  SurfacePtr white = Filled(1, 1, Color{1, 1, 1, 1});
  SurfacePtr target = Filled(2, 2, Color{0, 0, 0, 1});
  ContextPtr context(cairo_create(target.get()));
  DrawBitmap(context.get(), white.get(), 0, 0, 2, 2, 0.5);
  // Half-opaque white over black gives about 0x80.
  EXPECT_NEAR(static_cast<int>(PixelAt(target.get(), 1, 1) & 0xFF), 0x80, 1);
}

}  // namespace
}  // namespace zel
