/*
 * Keeps a value within a range and paints the filled share of the bar's width with a foreground
 * image over the control's background.
 */
#include "toolkit/progress.h"

#include <algorithm>
#include <cmath>

namespace zel::ui {

void Progress::SetValue(double value) {
  // When max is below min the range collapses to min, and a value equal to the current one causes
  // no repaint.
  value = std::clamp(value, min_, std::max(min_, max_));
  if (value == value_) return;
  value_ = value;
  Invalidate();
}

void Progress::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"progressimage") {
    foreground_image_ = value;
  } else if (name == L"stretchfgimage") {
    stretch_foreground_ = ParseBool(value);
  } else if (name == L"min") {
    min_ = ParseInt(value);
  } else if (name == L"max") {
    max_ = ParseInt(value);
  } else if (name == L"value") {
    // Values set through attributes are not clamped here; PaintContent clamps the share instead.
    value_ = ParseInt(value);
  } else {
    Control::SetAttribute(name, value);
  }
}

void Progress::PaintContent(cairo_t* context) {
  Control::PaintContent(context);
  cairo_surface_t* foreground = foreground_image_.empty() ? nullptr : LoadImage(foreground_image_);
  if (!foreground || max_ <= min_) return;
  const Rect& pos = GetPos();
  // With min 0, max 100 and value 25 on a 200-pixel bar, share is 0.25 and filled is 50.
  double share = std::clamp((value_ - min_) / (max_ - min_), 0.0, 1.0);
  int filled = static_cast<int>(std::lround(pos.Width() * share));
  if (filled <= 0) return;
  if (stretch_foreground_) {
    DrawBitmap(context, foreground, pos.left, pos.top, pos.left + filled, pos.bottom);
    return;
  }
  // The whole image is drawn at full size and clipped to the filled width, so it looks cut rather
  // than squeezed.
  cairo_save(context);
  cairo_rectangle(context, pos.left, pos.top, filled, pos.Height());
  cairo_clip(context);
  DrawBitmap(context, foreground, pos.left, pos.top, pos.right, pos.bottom);
  cairo_restore(context);
}

}  // namespace zel::ui
