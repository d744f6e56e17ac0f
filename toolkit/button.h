// A button: a label on a background colour that changes while the pointer is over it ("hot"), with
// click handlers. UI thread.
// Attributes (besides the label's): normalcolor, hotcolor (backgrounds), hottextcolor (text while hot;
// the normal text colour when left out). A button named "minbtn" minimises its window when clicked
// and no handler reports the click handled.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "toolkit/label.h"

namespace zel::ui {

// Returns true when it handled the click.
using ClickHandler = std::function<bool(Control* sender)>;

class Button : public Label {
 public:
  // Handlers run in the order attached, on the UI thread, when the left button is pressed and
  // released on the button.
  void AttachClick(ClickHandler handler);

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  bool IsClickable() const override { return true; }
  void OnMouseEnter() override;
  void OnMouseLeave() override;
  void OnClick() override;

 protected:
  void PaintContent(cairo_t* context) override;

 private:
  std::vector<ClickHandler> click_handlers_;
  std::optional<Color> normal_color_;
  std::optional<Color> hot_color_;
  std::optional<Color> hot_text_color_;
  bool hot_ = false;
};

}  // namespace zel::ui
