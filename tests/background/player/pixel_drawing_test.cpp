// The player's own drawing into pixels against cairo drawing the same: its linear filter over black, and frames
// put over the composition.
#include "background/player/pixel_drawing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/graphics/drawing.h"

namespace zel {
namespace {

// Target's fill colour; a pixel still equal to it was not drawn.
constexpr uint32_t kUntouched = 0xFF123456;

// Premultiplied pixels of every kind: opaque, half transparent, transparent.
SurfacePtr Source(int width, int height) {
  // A fixed seed gives the same pixels on every run; alpha is 0, 0x80 or 0xFF, and each colour
  // channel is reduced modulo alpha + 1, so it never exceeds alpha, as premultiplied ARGB32
  // requires.
  SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // Pending cairo drawing is flushed before writing the data directly, and mark_dirty afterwards
  // tells cairo the data changed.
  cairo_surface_flush(image.get());
  uint32_t seed = 7;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image.get()) +
                                            y * cairo_image_surface_get_stride(image.get()));
    for (int x = 0; x < width; ++x) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t alpha = (seed >> 8) % 3 == 0 ? 0 : ((seed >> 8) % 3 == 1 ? 0x80 : 0xFF);
      const uint32_t red = (seed >> 12) % (alpha + 1), green = (seed >> 16) % (alpha + 1),
                     blue = (seed >> 20) % (alpha + 1);
      row[x] = alpha << 24 | red << 16 | green << 8 | blue;
    }
  }
  cairo_surface_mark_dirty(image.get());
  return image;
}

SurfacePtr Target(int width, int height) {
  SurfacePtr image(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_t* cr = cairo_create(image.get());
  cairo_set_source_rgba(cr, 0x12 / 255.0, 0x34 / 255.0, 0x56 / 255.0, 1);
  cairo_paint(cr);
  cairo_destroy(cr);
  return image;
}

// cairo's drawing: black, then the source stretched with its linear filter and its edge pixels extended.
void DrawWithCairo(cairo_surface_t* source, cairo_surface_t* target, const Rect& area) {
  cairo_t* cr = cairo_create(target);
  // The clip keeps both the black fill and the stretched source inside `area`.
  cairo_rectangle(cr, area.left, area.top, area.Width(), area.Height());
  cairo_clip(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
  cairo_matrix_t matrix;
  // The pattern matrix maps target to source: first shifted so the area's corner is the origin,
  // then scaled by source size over area size.
  cairo_matrix_init_scale(&matrix, cairo_image_surface_get_width(source) / static_cast<double>(area.Width()),
                          cairo_image_surface_get_height(source) / static_cast<double>(area.Height()));
  cairo_matrix_translate(&matrix, -area.left, -area.top);
  cairo_pattern_set_matrix(pattern, &matrix);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_BILINEAR);
  // PAD repeats the edge pixels, so the filter near the area's border blends with them instead of
  // with transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pattern);
  // The context keeps its own reference to the pattern, so it can be released before painting.
  cairo_pattern_destroy(pattern);
  cairo_paint(cr);
  cairo_destroy(cr);
}

// Pixels whose channels differ by more than rounding, "x,y: ours cairo" each. Stretching both ways, the player
// rounds twice and its weights may round to the next 1/128th.
std::string Differences(cairo_surface_t* ours, cairo_surface_t* cairo) {
  std::string differences;
  for (int y = 0; y < cairo_image_surface_get_height(ours); ++y) {
    for (int x = 0; x < cairo_image_surface_get_width(ours); ++x) {
      const uint32_t a = PixelAt(ours, x, y);
      const uint32_t b = PixelAt(cairo, x, y);
      for (int shift = 0; shift < 32; shift += 8) {
        // Any channel off by more than 3 marks the pixel as different.
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 3) {
          differences +=
              std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(a) + " " + std::to_string(b) + "\n";
          break;
        }
      }
    }
  }
  return differences;
}

TEST(PixelDrawingTest, MatchesCairosLinearFilterOverBlack) {
  const struct {
    const char* name;
    Rect area;
  } cases[] = {
      {"same size", {4, 3, 13, 9}},
      {"taller only", {4, 3, 13, 25}},
      {"wider and taller", {0, 0, 40, 30}},
      {"smaller", {5, 5, 9, 8}},
      {"partly outside the target", {-6, -4, 20, 12}},
  };
  const SurfacePtr source = Source(9, 6);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SurfacePtr ours = Target(40, 30);
    SurfacePtr expected = Target(40, 30);
    ASSERT_TRUE(StretchOverBlack(source.get(), ours.get(), c.area));
    DrawWithCairo(source.get(), expected.get(), c.area);
    EXPECT_EQ(Differences(ours.get(), expected.get()), "");
    // The bottom-right pixel must stay untouched exactly when the area does not cover it, e.g.
    // only "wider and taller" fills the whole 40x30 target.
    EXPECT_EQ(PixelAt(ours.get(), 39, 29) == kUntouched, !Rect{c.area}.Contains(Point{39, 29}));
  }
}

// A GIF frame's pixels: opaque colours and transparent holes.
SurfacePtr Frame(int width, int height) {
  SurfacePtr image = Source(width, height);
  cairo_surface_flush(image.get());
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(image.get()) +
                                            y * cairo_image_surface_get_stride(image.get()));
    // Every pixel where x + y is a multiple of 3 becomes fully transparent, the others opaque with
    // their colour kept.
    for (int x = 0; x < width; ++x) row[x] = (x + y) % 3 == 0 ? 0 : (row[x] | 0xFF000000u);
  }
  cairo_surface_mark_dirty(image.get());
  return image;
}

TEST(PixelDrawingTest, FramesGoOverTheCompositionAsCairoDrawsThem) {
  const SurfacePtr frame = Frame(7, 5);
  // Inside, off the top left, cut by the bottom right, and wholly right of the 40-wide target.
  for (Point at : {Point{3, 2}, Point{-2, -3}, Point{36, 27}, Point{40, 0}}) {
    SCOPED_TRACE(::testing::Message() << at.x << "," << at.y);
    SurfacePtr ours = Source(40, 30);
    SurfacePtr expected = Source(40, 30);
    ASSERT_TRUE(OverlayFrame(frame.get(), ours.get(), at));
    cairo_t* cr = cairo_create(expected.get());
    cairo_set_source_surface(cr, frame.get(), at.x, at.y);
    cairo_paint(cr);
    cairo_destroy(cr);
    for (int y = 0; y < 30; ++y) {
      // Frames are compared exactly, with no rounding tolerance.
      for (int x = 0; x < 40; ++x) ASSERT_EQ(PixelAt(ours.get(), x, y), PixelAt(expected.get(), x, y)) << x << "," << y;
    }
  }
}

TEST(PixelDrawingTest, StretchedAreaHoldsEveryPixelThatAChangedSourcePixelMoves) {
  const struct {
    const char* name;
    Size source;
    Rect area;
    Rect changed;
  } cases[] = {
      {"taller, same width", {40, 10}, {0, 16, 40, 59}, {5, 2, 9, 4}},
      {"wider, first pixel", {40, 10}, {0, 16, 104, 59}, {0, 0, 1, 1}},
      {"smaller, last pixel", {40, 10}, {3, 5, 23, 10}, {39, 9, 40, 10}},
      {"same size", {40, 10}, {0, 0, 40, 10}, {10, 3, 30, 7}},
      {"much larger", {7, 3}, {2, 1, 102, 51}, {3, 1, 4, 2}},
      {"whole source", {7, 3}, {0, 0, 20, 9}, {0, 0, 7, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SurfacePtr source = Source(c.source.width, c.source.height);
    // Three spare pixels beyond the area show any drawing that spills past it.
    const Size target_size{c.area.right + 3, c.area.bottom + 3};
    SurfacePtr before = Target(target_size.width, target_size.height);
    ASSERT_TRUE(StretchOverBlack(source.get(), before.get(), c.area));
    cairo_surface_flush(source.get());
    for (int y = c.changed.top; y < c.changed.bottom; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(source.get()) +
                                              y * cairo_image_surface_get_stride(source.get()));
      // Each changed pixel is turned opaque white, or opaque black if it already was white, so
      // every one of them differs.
      for (int x = c.changed.left; x < c.changed.right; ++x) row[x] = row[x] == 0xFFFFFFFF ? 0xFF000000 : 0xFFFFFFFF;
    }
    cairo_surface_mark_dirty(source.get());
    SurfacePtr after = Target(target_size.width, target_size.height);
    ASSERT_TRUE(StretchOverBlack(source.get(), after.get(), c.area));

    const Rect stretched = StretchedArea(c.source, c.changed, c.area);
    Rect moved;
    for (int y = 0; y < target_size.height; ++y) {
      for (int x = 0; x < target_size.width; ++x) {
        if (PixelAt(before.get(), x, y) == PixelAt(after.get(), x, y)) continue;
        ASSERT_TRUE(stretched.Contains(Point{x, y})) << x << "," << y;
        moved = Bounds(moved, Rect{x, y, x + 1, y + 1});
      }
    }
    // No more than the filter's reach around what moved.
    EXPECT_FALSE(moved.IsEmpty());
    // StretchedArea may exceed what actually moved by at most 2 pixels in each direction.
    EXPECT_LE(stretched.Width(), moved.Width() + 2);
    EXPECT_LE(stretched.Height(), moved.Height() + 2);
  }
  // An empty change or an empty source gives an empty area.
  EXPECT_TRUE(StretchedArea(Size{40, 10}, Rect{}, Rect{0, 0, 40, 10}).IsEmpty());
  EXPECT_TRUE(StretchedArea(Size{0, 0}, Rect{0, 0, 1, 1}, Rect{0, 0, 40, 10}).IsEmpty());
}

TEST(PixelDrawingTest, BlackFillsOnlyItsArea) {
  SurfacePtr target = Target(10, 8);
  // Clipped to the target, the rect covers columns 0 to 3 of rows 6 and 7.
  ASSERT_TRUE(FillBlack(target.get(), Rect{-3, 6, 4, 20}));
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 10; ++x) EXPECT_EQ(PixelAt(target.get(), x, y), x < 4 && y >= 6 ? 0xFF000000 : kUntouched);
  }
}

TEST(PixelDrawingTest, RefusesWhatIsNoImage) {
  const SurfacePtr source = Source(2, 2);
  SurfacePtr alpha_only(cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4));
  // A target with only alpha is refused, as is a finished surface by every drawing function.
  EXPECT_FALSE(StretchOverBlack(source.get(), alpha_only.get(), Rect{0, 0, 4, 4}));
  SurfacePtr finished = Target(4, 4);
  cairo_surface_finish(finished.get());
  EXPECT_FALSE(StretchOverBlack(source.get(), finished.get(), Rect{0, 0, 4, 4}));
  EXPECT_FALSE(FillBlack(finished.get(), Rect{0, 0, 4, 4}));
  EXPECT_FALSE(OverlayFrame(source.get(), finished.get(), Point{0, 0}));
  SurfacePtr empty(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 0, 0));
  SurfacePtr target = Target(4, 4);
  // An empty source counts as success but draws nothing, not even black.
  EXPECT_TRUE(StretchOverBlack(empty.get(), target.get(), Rect{0, 0, 4, 4}));
  EXPECT_EQ(PixelAt(target.get(), 1, 1), kUntouched);
}

}  // namespace
}  // namespace zel
