/*
 * Wraps one pango layout that the constructor builds from the font and the text; PixelSize,
 * UnknownGlyphCount and Draw all read that same layout, and Draw places it inside a box on a
 * caller's cairo context.
 */
#include "platform/graphics/text_layout.h"

#include <pango/pangocairo.h>

#include "platform/text/wide_text.h"

namespace zel {

TextLayout::TextLayout(const std::wstring& text, const FontSpec& font) {
  // The context serves only to make the layout, which holds its own reference, so the local one is
  // dropped at once.
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  layout_ = pango_layout_new(context);
  g_object_unref(context);

  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, font.family.empty() ? "Sans" : WideToUtf8(font.family).c_str());
  // Pango counts sizes in units of PANGO_SCALE per pixel: 12 px becomes 12 × 1024 = 12288.
  pango_font_description_set_absolute_size(description, font.pixel_size * PANGO_SCALE);
  pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_layout_set_font_description(layout_, description);
  pango_font_description_free(description);

  std::string utf8 = WideToUtf8(text);
  // The length is the UTF-8 byte count, not the number of wide characters.
  pango_layout_set_text(layout_, utf8.data(), static_cast<int>(utf8.size()));
}

TextLayout::~TextLayout() { g_object_unref(layout_); }

int TextLayout::UnknownGlyphCount() const { return pango_layout_get_unknown_glyphs_count(layout_); }

Size TextLayout::PixelSize() const {
  Size size;
  pango_layout_get_pixel_size(layout_, &size.width, &size.height);
  return size;
}

void TextLayout::Draw(cairo_t* context, const Rect& box, const Color& color, TextAlign align) const {
  Size size = PixelSize();
  int x = box.left;
  // Centring splits the leftover width: a 100-pixel box with 60-pixel text starts 20 pixels in;
  // text wider than the box gives a negative gap and starts left of the box, where the clip cuts
  // it.
  if (align == TextAlign::kCenter) x = box.left + (box.Width() - size.width) / 2;
  if (align == TextAlign::kRight) x = box.right - size.width;
  int y = box.top + (box.Height() - size.height) / 2;

  // Saving and restoring keeps the clip and the colour from reaching the caller's later drawing.
  cairo_save(context);
  cairo_rectangle(context, box.left, box.top, box.Width(), box.Height());
  cairo_clip(context);
  cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
  cairo_move_to(context, x, y);
  // Matches the layout to the context's current transform and font options before it is shown.
  pango_cairo_update_layout(context, layout_);
  pango_cairo_show_layout(context, layout_);
  cairo_restore(context);
}

}  // namespace zel
