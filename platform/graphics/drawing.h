// Drawing helpers over cairo for window contents and composed images: bitmaps (cairo image
// surfaces), PNG loading and saving, clearing, clipped clearing and scaled bitmap drawing.
// Any thread, as long as one surface or context is used by one thread at a time.
#pragma once

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/geometry.h"

namespace zel {

// Straight (not premultiplied) colour, each channel 0 to 1.
struct Color {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  // From 0xAARRGGBB.
  static Color FromArgb(uint32_t argb);
  friend bool operator==(const Color&, const Color&) = default;
};

// Owns one reference to a cairo surface.
struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Owns a cairo context.
struct ContextDeleter {
  void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using ContextPtr = std::unique_ptr<cairo_t, ContextDeleter>;

// A new premultiplied ARGB32 image surface, all pixels transparent black; null on failure.
SurfacePtr CreateBitmap(int width, int height);

// Decodes a PNG file or PNG bytes into an ARGB32 image surface; null when unreadable or not a PNG.
SurfacePtr LoadPng(const std::wstring& path);
SurfacePtr LoadPngFromMemory(std::string_view bytes);

// Writes an image surface as PNG; false on failure.
bool SavePng(cairo_surface_t* surface, const std::wstring& path);

// Replaces every pixel that `context` may touch (its clip) with `color`, alpha included.
void Clear(cairo_t* context, const Color& color);

// Replaces the pixels inside `rect` with `color`, alpha included; the context's clip is kept.
void ClearRect(cairo_t* context, double left, double top, double right, double bottom, const Color& color);

// Draws all of `bitmap` stretched into the rectangle with bilinear filtering at `opacity` (0 to 1).
void DrawBitmap(cairo_t* context, cairo_surface_t* bitmap, double left, double top, double right, double bottom,
                double opacity = 1.0);

// The colour of one pixel of an ARGB32 image surface, unpremultiplied, as 0xAARRGGBB; 0 outside.
uint32_t PixelAt(cairo_surface_t* surface, int x, int y);

}  // namespace zel
