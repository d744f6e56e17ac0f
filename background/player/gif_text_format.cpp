/*
 * Builds the text style's font description once and frees it with the object; the language pointer
 * is only looked up, never freed here.
 */
#include "background/player/gif_text_format.h"

namespace zel {

GifTextFormat::GifTextFormat() : font_(pango_font_description_new()), language_(pango_language_from_string("en-us")) {
  pango_font_description_set_family(font_, "宋体");
  pango_font_description_set_weight(font_, PANGO_WEIGHT_BOLD);
  pango_font_description_set_style(font_, PANGO_STYLE_NORMAL);
  pango_font_description_set_stretch(font_, PANGO_STRETCH_NORMAL);
  // The absolute size is in device units scaled by PANGO_SCALE, so 20 pixels rather than points.
  pango_font_description_set_absolute_size(font_, 20 * PANGO_SCALE);
}

GifTextFormat::~GifTextFormat() { pango_font_description_free(font_); }

}  // namespace zel
