/*
 * Wraps cairo image surfaces for the platform's drawing. PNGs are decoded from a file or from
 * memory and converted to ARGB32, or come back null. The painting helpers save and restore the
 * context, so their changes to operator, clip and source do not reach the caller. PixelAt reads
 * one pixel straight from surface memory and undoes premultiplied alpha.
 */
#include "platform/graphics/drawing.h"

#include <cstring>

#include "platform/text/wide_text.h"

namespace zel {

namespace {

// cairo decodes PNG files without an alpha channel as RGB24; everything here works on ARGB32.
SurfacePtr ToArgb32(SurfacePtr surface) {
  // A failed decode gives an error surface rather than null, so its status is checked; returning
  // null releases it.
  if (!surface || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  if (cairo_image_surface_get_format(surface.get()) == CAIRO_FORMAT_ARGB32) return surface;
  SurfacePtr converted =
      CreateBitmap(cairo_image_surface_get_width(surface.get()), cairo_image_surface_get_height(surface.get()));
  if (!converted) return nullptr;
  ContextPtr context(cairo_create(converted.get()));
  cairo_set_source_surface(context.get(), surface.get(), 0, 0);
  // SOURCE copies pixels rather than blending them; an RGB24 source paints as fully opaque in the
  // ARGB32 copy.
  cairo_set_operator(context.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(context.get());
  // Flushed so that direct reads of the pixel data see the finished paint.
  cairo_surface_flush(converted.get());
  return converted;
}

struct PngReader {
  std::string_view bytes;
  size_t offset = 0;
};

cairo_status_t ReadPngBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<PngReader*>(closure);
  // offset never passes bytes.size(), so the subtraction cannot wrap; a request past the end, as
  // with cut-off PNG bytes, ends the decode with a read error.
  if (reader->bytes.size() - reader->offset < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(data, reader->bytes.data() + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

void SetSource(cairo_t* context, const Color& color) {
  cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
}

}  // namespace

Color Color::FromArgb(uint32_t argb) {
  // For example, 0x80FF0000 gives red 1, green 0, blue 0 and alpha 128/255, about 0.502.
  return Color{((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0, (argb & 0xFF) / 255.0,
               ((argb >> 24) & 0xFF) / 255.0};
}

SurfacePtr CreateBitmap(int width, int height) {
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
  return surface;
}

SurfacePtr LoadPng(const std::wstring& path) {
  return ToArgb32(SurfacePtr(cairo_image_surface_create_from_png(WideToUtf8(path).c_str())));
}

SurfacePtr LoadPngFromMemory(std::string_view bytes) {
  PngReader reader{bytes};
  return ToArgb32(SurfacePtr(cairo_image_surface_create_from_png_stream(ReadPngBytes, &reader)));
}

bool SavePng(cairo_surface_t* surface, const std::wstring& path) {
  return surface && cairo_surface_write_to_png(surface, WideToUtf8(path).c_str()) == CAIRO_STATUS_SUCCESS;
}

void Clear(cairo_t* context, const Color& color) {
  cairo_save(context);
  // SOURCE replaces pixels, alpha included, where the default OVER would blend over them.
  cairo_set_operator(context, CAIRO_OPERATOR_SOURCE);
  SetSource(context, color);
  cairo_paint(context);
  cairo_restore(context);
}

void ClearRect(cairo_t* context, double left, double top, double right, double bottom, const Color& color) {
  cairo_save(context);
  cairo_rectangle(context, left, top, right - left, bottom - top);
  // Clear paints the whole clip, so the rectangle is made the clip first; the outer restore
  // removes it again.
  cairo_clip(context);
  Clear(context, color);
  cairo_restore(context);
}

void DrawBitmap(cairo_t* context, cairo_surface_t* bitmap, double left, double top, double right, double bottom,
                double opacity) {
  int width = cairo_image_surface_get_width(bitmap);
  int height = cairo_image_surface_get_height(bitmap);
  if (width <= 0 || height <= 0 || right <= left || bottom <= top) return;
  cairo_save(context);
  cairo_rectangle(context, left, top, right - left, bottom - top);
  cairo_clip(context);
  cairo_translate(context, left, top);
  // For example, a 100×50 bitmap drawn into a 200-wide, 25-high rectangle is scaled by 2 across
  // and 0.5 down.
  cairo_scale(context, (right - left) / width, (bottom - top) / height);
  cairo_set_source_surface(context, bitmap, 0, 0);
  // Padding keeps the edges opaque when scaling; the clip stops it at the destination.
  cairo_pattern_set_extend(cairo_get_source(context), CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(cairo_get_source(context), CAIRO_FILTER_BILINEAR);
  cairo_paint_with_alpha(context, opacity);
  cairo_restore(context);
}

uint32_t PixelAt(cairo_surface_t* surface, int x, int y) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return 0;
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface))
    return 0;
  cairo_surface_flush(surface);
  // A row can be wider than width × 4 bytes, so rows are found through the stride.
  const unsigned char* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
  uint32_t pixel;
  std::memcpy(&pixel, row + x * 4, 4);
  // In RGB24 the top byte is unused, so alpha is set to full.
  if (cairo_image_surface_get_format(surface) != CAIRO_FORMAT_ARGB32) return pixel | 0xFF000000;
  uint32_t alpha = pixel >> 24;
  // A premultiplied pixel with no alpha has no colour left, and returning early avoids dividing by
  // zero.
  if (alpha == 0) return 0;
  // Rounds to the nearest value: with alpha 128, a stored channel of 64 gives (64 × 255 + 64) /
  // 128 = 128.
  auto unpremultiply = [alpha](uint32_t channel) { return (channel * 255 + alpha / 2) / alpha; };
  return (alpha << 24) | (unpremultiply((pixel >> 16) & 0xFF) << 16) | (unpremultiply((pixel >> 8) & 0xFF) << 8) |
         unpremultiply(pixel & 0xFF);
}

}  // namespace zel
