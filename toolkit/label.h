// A line of text drawn with pango (CJK included). UI thread.
// Attributes: text; textid (text of the language file); font (id of global.xml); normaltextcolor;
// align (left|center|right; vertically always centred).
#pragma once

#include <string>

#include "platform/graphics/text_layout.h"
#include "toolkit/control.h"

namespace zel::ui {

class Label : public Control {
 public:
  const std::wstring& GetText() const { return text_; }
  // Sets the text and repaints.
  void SetText(const std::wstring& text);

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;

 protected:
  void PaintContent(cairo_t* context) override;
  void PaintText(cairo_t* context, const Color& color) const;
  const Color& GetTextColor() const { return text_color_; }

 private:
  std::wstring text_;
  std::wstring font_id_;
  Color text_color_{0, 0, 0, 1};
  TextAlign align_ = TextAlign::kLeft;
};

}  // namespace zel::ui
