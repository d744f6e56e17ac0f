// Stretches an image into a rectangle of another with linear interpolation, as drawing it over opaque black shows
// it: edge pixels extend outward and every pixel written is opaque. The thread that owns both images.
#pragma once

#include <cairo.h>

#include "platform/graphics/geometry.h"

namespace zel {

// `source` and `target` are 32-bit image surfaces (premultiplied ARGB or RGB); the part of `area` outside
// `target` is left out; an empty `source` draws nothing. False when either is not such a surface or has been
// finished.
bool StretchOverBlack(cairo_surface_t* source, cairo_surface_t* target, const Rect& area);

}  // namespace zel
