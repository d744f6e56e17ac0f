// Counting pixels of drawn text in a test: how many in an area are dark. For tests.
#pragma once

#include <cairo.h>

#include "platform/graphics/drawing.h"
#include "platform/graphics/geometry.h"

namespace zel {

// Pixels of `area` whose blue channel is below half: dark text on a light background.
inline int CountDarkPixels(cairo_surface_t* pixels, const Rect& area) {
  int dark = 0;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if ((PixelAt(pixels, x, y) & 0xFF) < 0x80) ++dark;
    }
  }
  return dark;
}

}  // namespace zel
