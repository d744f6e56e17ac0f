/*
 * Checks that TextLayout lays out Chinese text with every glyph found and measures it. It also
 * checks that the text is drawn aligned in a box and clipped to it, by counting dark pixels on
 * white with CountDarkPixels.
 */
#include "platform/graphics/text_layout.h"

#include <gtest/gtest.h>

#include "tests/support/pixel_count.h"

namespace zel {
namespace {

TEST(TextLayoutTest, ChineseTextFindsItsFontAndIsDrawn) {
  // An empty family means the default font.
  for (const wchar_t* family : {L"", L"宋体", L"WenQuanYi Micro Hei"}) {
    SCOPED_TRACE(testing::Message() << "family " << (*family ? "named" : "default"));
    TextLayout layout(L"正在下载文件，已下载：50%", FontSpec{family, 14, false});
    EXPECT_EQ(layout.UnknownGlyphCount(), 0);
    Size size = layout.PixelSize();
    EXPECT_GT(size.width, 100);
    EXPECT_GT(size.height, 10);

    SurfacePtr surface = CreateBitmap(300, 40);
    ContextPtr context(cairo_create(surface.get()));
    Clear(context.get(), Color{1, 1, 1, 1});
    layout.Draw(context.get(), Rect{10, 0, 290, 40}, Color{0, 0, 0, 1}, TextAlign::kLeft);
    EXPECT_GT(CountDarkPixels(surface.get(), Rect{10, 0, 290, 40}), 50);
    // Columns 0 to 10 lie left of the box.
    EXPECT_EQ(CountDarkPixels(surface.get(), Rect{0, 0, 10, 40}), 0) << "drawn from the box's left";
  }
}

TEST(TextLayoutTest, AlignsInsideTheBoxAndClipsToIt) {
  TextLayout layout(L"立即升级", FontSpec{L"", 14, true});
  Size size = layout.PixelSize();
  SurfacePtr surface = CreateBitmap(200, 30);
  ContextPtr context(cairo_create(surface.get()));
  Clear(context.get(), Color{1, 1, 1, 1});
  layout.Draw(context.get(), Rect{100, 0, 200, 30}, Color{0, 0, 0, 1}, TextAlign::kRight);
  EXPECT_GT(CountDarkPixels(surface.get(), Rect{200 - size.width, 0, 200, 30}), 10);
  // Right alignment fills the last size.width columns before x 200, with one column of slack to
  // their left.
  EXPECT_EQ(CountDarkPixels(surface.get(), Rect{0, 0, 200 - size.width - 1, 30}), 0);

  Clear(context.get(), Color{1, 1, 1, 1});
  layout.Draw(context.get(), Rect{0, 0, 20, 30}, Color{0, 0, 0, 1}, TextAlign::kLeft);
  // A box only 20 wide must cut the text off at its right edge.
  EXPECT_EQ(CountDarkPixels(surface.get(), Rect{20, 0, 200, 30}), 0);
}

}  // namespace
}  // namespace zel
