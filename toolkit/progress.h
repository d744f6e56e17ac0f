// A horizontal progress bar: a background image with a foreground image over the filled share.
// UI thread.
// Attributes: bkimage (background, stretched); progressimage (foreground); stretchfgimage (true: the
// foreground is stretched over the filled part; false: it is cut at the filled width); min and max
// (0 and 100 by default); value.
#pragma once

#include <string>

#include "toolkit/control.h"

namespace zel::ui {

class Progress : public Control {
 public:
  double GetValue() const { return value_; }
  // Takes the value (kept within min and max) and repaints.
  void SetValue(double value);

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;

 protected:
  void PaintContent(cairo_t* context) override;

 private:
  std::wstring foreground_image_;
  bool stretch_foreground_ = false;
  double min_ = 0;
  double max_ = 100;
  double value_ = 0;
};

}  // namespace zel::ui
