/*
 * Parses attribute strings into a control's name, layout wishes, visibility and background, and
 * draws that background clipped to the control's place. Paint clips and then calls the virtual
 * PaintContent, so derived controls only add their own drawing. Images come from the attached
 * window, so a control with no window draws no image.
 */
#include "toolkit/control.h"

#include <cwchar>

#include "toolkit/toolkit.h"
#include "toolkit/window_base.h"

namespace zel::ui {

namespace {

// One parser serves both halign and valign: "right" and "bottom" both mean end, and anything
// unrecognised means start.
Alignment ParseAlignment(const std::wstring& value) {
  if (value == L"center") return Alignment::kCenter;
  if (value == L"right" || value == L"bottom") return Alignment::kEnd;
  return Alignment::kStart;
}

}  // namespace

// Only the exact string "true" gives true.
bool ParseBool(const std::wstring& value) { return value == L"true"; }

// Text that is not a number gives 0.
int ParseInt(const std::wstring& value) { return static_cast<int>(std::wcstol(value.c_str(), nullptr, 10)); }

// Reads up to four comma-separated integers and stops at the first number not followed by a comma;
// "5,6" gives {5, 6, 0, 0}.
Rect ParseRect(const std::wstring& value) {
  int parts[4] = {0, 0, 0, 0};
  const wchar_t* cursor = value.c_str();
  for (int& part : parts) {
    wchar_t* end = nullptr;
    part = static_cast<int>(std::wcstol(cursor, &end, 10));
    if (*end != L',') break;
    cursor = end + 1;
  }
  return Rect{parts[0], parts[1], parts[2], parts[3]};
}

void Control::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"name") {
    name_ = value;
  } else if (name == L"width") {
    // "stretch" maps to 0, the value a box reads as a share of its free space.
    fixed_width_ = value == L"stretch" ? 0 : ParseInt(value);
  } else if (name == L"height") {
    fixed_height_ = value == L"stretch" ? 0 : ParseInt(value);
  } else if (name == L"margin") {
    Rect margin = ParseRect(value);
    margin_ = Margins{margin.left, margin.top, margin.right, margin.bottom};
  } else if (name == L"halign") {
    halign_ = ParseAlignment(value);
  } else if (name == L"valign") {
    valign_ = ParseAlignment(value);
  } else if (name == L"visible") {
    visible_ = ParseBool(value);
  } else if (name == L"bkcolor") {
    background_color_ = ParseColor(value);
  } else if (name == L"bkimage") {
    background_image_ = value;
  }
}

void Control::SetVisible(bool visible) {
  // Repaints only when the visibility actually changes.
  if (visible_ == visible) return;
  visible_ = visible;
  Invalidate();
}

void Control::SetPos(const Rect& pos) { pos_ = pos; }

Control* Control::FindControl(const std::wstring& name) { return name_ == name ? this : nullptr; }

// An invisible control is never hit, and so neither is anything inside it.
Control* Control::FindControlAt(Point point) { return visible_ && pos_.Contains(point) ? this : nullptr; }

void Control::Invalidate() {
  if (window_) window_->Invalidate();
}

void Control::Paint(cairo_t* context) {
  // Nothing is drawn for invisible or empty controls; the save and restore undo the clip so that
  // later siblings are not clipped.
  if (!visible_ || pos_.IsEmpty()) return;
  cairo_save(context);
  cairo_rectangle(context, pos_.left, pos_.top, pos_.Width(), pos_.Height());
  cairo_clip(context);
  PaintContent(context);
  cairo_restore(context);
}

void Control::PaintContent(cairo_t* context) {
  if (background_color_) {
    const Color& color = *background_color_;
    cairo_set_source_rgba(context, color.red, color.green, color.blue, color.alpha);
    cairo_paint(context);
  }
  // The image is drawn over the colour, stretched across the whole place.
  if (!background_image_.empty()) {
    if (cairo_surface_t* image = LoadImage(background_image_)) {
      DrawBitmap(context, image, pos_.left, pos_.top, pos_.right, pos_.bottom);
    }
  }
}

cairo_surface_t* Control::LoadImage(const std::wstring& file) const {
  return window_ ? window_->GetImage(file) : nullptr;
}

}  // namespace zel::ui
