/*
 * Draws a label over a background colour that switches while the pointer is over the button, and
 * passes clicks to the attached handlers. OnMouseEnter and OnMouseLeave set the hot flag and
 * request a repaint, and PaintContent reads that flag.
 */
#include "toolkit/button.h"

#include "platform/window/window.h"
#include "toolkit/toolkit.h"
#include "toolkit/window_base.h"

namespace zel::ui {

void Button::AttachClick(ClickHandler handler) { click_handlers_.push_back(std::move(handler)); }

void Button::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"normalcolor") {
    normal_color_ = ParseColor(value);
  } else if (name == L"hotcolor") {
    hot_color_ = ParseColor(value);
  } else if (name == L"hottextcolor") {
    hot_text_color_ = ParseColor(value);
  } else {
    Label::SetAttribute(name, value);
  }
}

void Button::OnMouseEnter() {
  hot_ = true;
  Invalidate();
}

void Button::OnMouseLeave() {
  hot_ = false;
  Invalidate();
}

void Button::OnClick() {
  for (const ClickHandler& handler : click_handlers_) {
    // The first handler that returns true stops the remaining handlers and the minimise fallback.
    if (handler(this)) return;
  }
  if (GetName() == L"minbtn" && GetWindow()) ShowWindow(GetWindow()->GetHWND(), ShowCommand::kMinimize);
}

void Button::PaintContent(cairo_t* context) {
  Control::PaintContent(context);
  // The hot colour is used only when hot and set; otherwise the normal colour is used, and with
  // neither no fill is painted over the background.
  const std::optional<Color>& fill = hot_ && hot_color_ ? hot_color_ : normal_color_;
  if (fill) {
    cairo_set_source_rgba(context, fill->red, fill->green, fill->blue, fill->alpha);
    cairo_paint(context);
  }
  PaintText(context, hot_ && hot_text_color_ ? *hot_text_color_ : GetTextColor());
}

}  // namespace zel::ui
