#include "background/player/pixel_drawing.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace zel {

namespace {

// Weights in 1/128ths, as the usual bilinear filters keep them: the difference of two 8-bit values times a weight
// then fits 16 bits, which lets the row loops run on wide vectors.
constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;
constexpr uint32_t kOpaque = 0xFF000000u;

struct Image {
  uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;

  uint8_t* Row(int y) const { return data + static_cast<ptrdiff_t>(y) * stride; }
  uint32_t* Pixels(int y) const { return reinterpret_cast<uint32_t*>(Row(y)); }
};

// A finished image keeps a pointer to pixels that are gone; only drawing on it tells.
bool IsFinished(cairo_surface_t* surface) {
  cairo_t* probe = cairo_create(surface);
  const bool finished = cairo_status(probe) == CAIRO_STATUS_SURFACE_FINISHED;
  cairo_destroy(probe);
  return finished;
}

bool Open(cairo_surface_t* surface, Image& image) {
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return false;
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE || IsFinished(surface)) return false;
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return false;
  cairo_surface_flush(surface);
  image = {cairo_image_surface_get_data(surface), cairo_image_surface_get_width(surface),
           cairo_image_surface_get_height(surface), cairo_image_surface_get_stride(surface)};
  return image.data != nullptr || image.width == 0 || image.height == 0;
}

Rect Visible(const Rect& area, const Image& target) {
  return Rect{std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, target.width),
              std::min(area.bottom, target.height)};
}

void MarkDrawn(cairo_surface_t* target, const Rect& drawn) {
  cairo_surface_mark_dirty_rectangle(target, drawn.left, drawn.top, drawn.Width(), drawn.Height());
}

// Where the centre of output pixel `index` (of `out_size` covering `in_size` input pixels) samples the input, in
// 16.16 fixed point as the usual bilinear filters step: the input pixel at or before it, and the weight of the one
// after.
struct Sample {
  int first = 0;
  int second = 0;
  int weight = 0;
};

Sample SampleAt(int index, int out_size, int in_size) {
  const int64_t position = ((2 * int64_t{index} + 1) * in_size << 16) / (2 * int64_t{out_size}) - (1 << 15);
  const int first = static_cast<int>(position >> 16);
  const int weight = static_cast<int>((position >> (16 - kWeightBits)) & (kWeightOne - 1));
  return {std::clamp(first, 0, in_size - 1), std::clamp(first + 1, 0, in_size - 1), weight};
}

void BlendRows(const uint8_t* first, const uint8_t* second, uint8_t* out, int bytes, int weight) {
  for (int i = 0; i < bytes; ++i) {
    out[i] = static_cast<uint8_t>(first[i] + (((second[i] - first[i]) * weight) >> kWeightBits));
  }
}

void MakeOpaque(uint32_t* row, int pixels) {
  for (int i = 0; i < pixels; ++i) row[i] |= kOpaque;
}

// One source row stretched across the output's columns.
void StretchRow(const uint8_t* in, const std::vector<Sample>& columns, uint8_t* out) {
  for (size_t x = 0; x < columns.size(); ++x) {
    const Sample& column = columns[x];
    const uint8_t* first = in + 4 * column.first;
    const uint8_t* second = in + 4 * column.second;
    for (int channel = 0; channel < 4; ++channel) {
      out[4 * x + channel] =
          static_cast<uint8_t>(first[channel] + (((second[channel] - first[channel]) * column.weight) >> kWeightBits));
    }
  }
}

// The output indexes, first and one past the last, whose samples read an input index in [low, high).
std::pair<int, int> SampledSpan(int out_size, int in_size, int low, int high) {
  int first = out_size;
  int end = 0;
  for (int index = 0; index < out_size; ++index) {
    const Sample sample = SampleAt(index, out_size, in_size);
    const bool reads = (sample.first >= low && sample.first < high) ||
                       (sample.weight != 0 && sample.second >= low && sample.second < high);
    if (!reads) continue;
    first = std::min(first, index);
    end = index + 1;
  }
  return {first, end};
}

}  // namespace

Rect StretchedArea(Size source_size, const Rect& changed, const Rect& area) {
  if (source_size.width <= 0 || source_size.height <= 0 || changed.IsEmpty() || area.IsEmpty()) return Rect{};
  const auto [left, right] = SampledSpan(area.Width(), source_size.width, changed.left, changed.right);
  const auto [top, bottom] = SampledSpan(area.Height(), source_size.height, changed.top, changed.bottom);
  const Rect stretched{area.left + left, area.top + top, area.left + right, area.top + bottom};
  return stretched.IsEmpty() ? Rect{} : stretched;
}

bool FillBlack(cairo_surface_t* target, const Rect& area) {
  Image out;
  if (!Open(target, out)) return false;
  const Rect visible = Visible(area, out);
  if (visible.IsEmpty()) return true;
  for (int y = visible.top; y < visible.bottom; ++y)
    std::fill_n(out.Pixels(y) + visible.left, visible.Width(), kOpaque);
  MarkDrawn(target, visible);
  return true;
}

bool StretchOverBlack(cairo_surface_t* source, cairo_surface_t* target, const Rect& area) {
  Image in;
  Image out;
  if (!Open(source, in) || !Open(target, out)) return false;
  const Rect visible = Visible(area, out);
  if (in.width <= 0 || in.height <= 0 || visible.IsEmpty()) return true;

  // Rows of the source as wide as the output: the source's own when the width does not change, else stretched
  // ones, each made once.
  const bool same_width = area.Width() == in.width;
  std::vector<Sample> columns;
  if (!same_width) {
    for (int x = visible.left; x < visible.right; ++x)
      columns.push_back(SampleAt(x - area.left, area.Width(), in.width));
  }
  const int row_bytes = 4 * visible.Width();
  std::vector<uint8_t> stretched[2];
  int stretched_index[2] = {-1, -1};
  auto source_row = [&](int y) -> const uint8_t* {
    if (same_width) return in.Row(y) + 4 * (visible.left - area.left);
    for (int slot = 0; slot < 2; ++slot) {
      if (stretched_index[slot] == y) return stretched[slot].data();
    }
    // The rows are asked for in order: the slot of the older one is free.
    const int slot = stretched_index[0] < stretched_index[1] ? 0 : 1;
    stretched[slot].resize(static_cast<size_t>(row_bytes));
    StretchRow(in.Row(y), columns, stretched[slot].data());
    stretched_index[slot] = y;
    return stretched[slot].data();
  };

  for (int y = visible.top; y < visible.bottom; ++y) {
    const Sample row = SampleAt(y - area.top, area.Height(), in.height);
    const uint8_t* first = source_row(row.first);
    const uint8_t* second = source_row(row.second);
    // A row that falls on a source row (every row when the sizes match) is a copy.
    if (row.weight == 0) {
      std::memcpy(out.Row(y) + 4 * visible.left, first, static_cast<size_t>(row_bytes));
    } else {
      BlendRows(first, second, out.Row(y) + 4 * visible.left, row_bytes, row.weight);
    }
    MakeOpaque(out.Pixels(y) + visible.left, visible.Width());
  }
  MarkDrawn(target, visible);
  return true;
}

bool OverlayFrame(cairo_surface_t* frame, cairo_surface_t* target, Point at) {
  Image in;
  Image out;
  if (!Open(frame, in) || !Open(target, out)) return false;
  const Rect visible = Visible(Rect{at.x, at.y, at.x + in.width, at.y + in.height}, out);
  if (visible.IsEmpty()) return true;
  for (int y = visible.top; y < visible.bottom; ++y) {
    const uint32_t* from = in.Pixels(y - at.y) + (visible.left - at.x);
    uint32_t* to = out.Pixels(y) + visible.left;
    for (int x = 0; x < visible.Width(); ++x) to[x] = from[x] != 0 ? from[x] : to[x];
  }
  MarkDrawn(target, visible);
  return true;
}

}  // namespace zel
