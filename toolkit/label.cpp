/*
 * Holds a text and draws it over the control's background with a chosen font, colour and
 * alignment. SetText repaints, but changes made through attributes do not.
 */
#include "toolkit/label.h"

#include "toolkit/toolkit.h"

namespace zel::ui {

void Label::SetText(const std::wstring& text) {
  if (text_ == text) return;
  text_ = text;
  Invalidate();
}

void Label::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"text") {
    text_ = value;
  } else if (name == L"textid") {
    // The language text is looked up once, when the attribute is applied.
    text_ = GetLanguageText(value);
  } else if (name == L"font") {
    font_id_ = value;
  } else if (name == L"normaltextcolor") {
    // A colour that cannot be parsed keeps the previous one.
    if (auto color = ParseColor(value)) text_color_ = *color;
  } else if (name == L"align") {
    align_ = value == L"center" ? TextAlign::kCenter : value == L"right" ? TextAlign::kRight : TextAlign::kLeft;
  } else {
    Control::SetAttribute(name, value);
  }
}

void Label::PaintContent(cairo_t* context) {
  Control::PaintContent(context);
  PaintText(context, text_color_);
}

void Label::PaintText(cairo_t* context, const Color& color) const {
  // Empty text skips building a layout.
  if (text_.empty()) return;
  TextLayout(text_, GetFont(font_id_)).Draw(context, GetPos(), color, align_);
}

}  // namespace zel::ui
