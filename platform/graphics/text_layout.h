// One run of text laid out with pango for drawing with cairo (stands in for DirectWrite). Any
// thread; one object belongs to one thread. Fonts are found through fontconfig, with fallback to
// any installed font that has the glyphs (CJK text uses WenQuanYi Micro Hei when no other has them).
#pragma once

#include <cairo.h>

#include <string>

#include "platform/graphics/drawing.h"
#include "platform/graphics/geometry.h"

typedef struct _PangoLayout PangoLayout;

namespace zel {

struct FontSpec {
  std::wstring family;  // empty: the system's default sans-serif font
  double pixel_size = 12;
  bool bold = false;
};

enum class TextAlign { kLeft, kCenter, kRight };

class TextLayout {
 public:
  TextLayout(const std::wstring& text, const FontSpec& font);
  ~TextLayout();
  TextLayout(const TextLayout&) = delete;
  TextLayout& operator=(const TextLayout&) = delete;

  // Characters for which no installed font has a glyph; 0 when everything renders.
  int UnknownGlyphCount() const;
  // Size of the laid-out text in pixels (one line; no wrapping).
  Size PixelSize() const;
  // Draws the text inside `box`, aligned horizontally as given and centred vertically; clipped to `box`.
  void Draw(cairo_t* context, const Rect& box, const Color& color, TextAlign align) const;

 private:
  PangoLayout* layout_;
};

}  // namespace zel
