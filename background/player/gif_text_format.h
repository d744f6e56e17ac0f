// The text style a player prepares with its drawing resources for the background window's text, which the
// window keeps but does not draw. One thread at a time.
#pragma once

#include <pango/pango.h>

namespace zel {

class GifTextFormat {
 public:
  GifTextFormat();
  ~GifTextFormat();
  GifTextFormat(const GifTextFormat&) = delete;
  GifTextFormat& operator=(const GifTextFormat&) = delete;

  const PangoFontDescription* font() const { return font_; }
  PangoLanguage* language() const { return language_; }
  // Lines end at the trailing edge.
  PangoAlignment alignment() const { return PANGO_ALIGN_RIGHT; }

 private:
  PangoFontDescription* font_;
  PangoLanguage* language_;
};

}  // namespace zel
