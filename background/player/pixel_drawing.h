// Drawing straight into the pixels of 32-bit image surfaces (premultiplied ARGB, or RGB) for the few cases that the
// GIF player draws at every frame, where cairo's general path costs more than the pixels do. The thread that owns
// the surfaces.
#pragma once

#include <cairo.h>

#include "platform/graphics/geometry.h"

namespace zel {

// Each leaves out the part of the rectangle or frame outside `target`, and returns false when a surface is not a
// 32-bit image or has been finished (its window took it back); an empty source draws nothing.

// Opaque black over `area`.
bool FillBlack(cairo_surface_t* target, const Rect& area);

// `source` stretched into `area` with linear interpolation, edge pixels extended outward, as drawing it over opaque
// black shows it: every pixel written is opaque.
bool StretchOverBlack(cairo_surface_t* source, cairo_surface_t* target, const Rect& area);

// The pixels of `area` whose colour StretchOverBlack takes from the pixels of `changed` of a source of `source_size`;
// empty when there are none.
Rect StretchedArea(Size source_size, const Rect& changed, const Rect& area);

// A decoded GIF frame, whose pixels are each opaque or transparent, put on `target` with its top left at `at`:
// its opaque pixels replace what is there.
bool OverlayFrame(cairo_surface_t* frame, cairo_surface_t* target, Point at);

}  // namespace zel
