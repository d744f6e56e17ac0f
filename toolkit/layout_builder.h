// Builds the controls of a window from its layout XML (format in window_base.h). UI thread.
#pragma once

#include <memory>
#include <string>

#include "platform/graphics/geometry.h"
#include "toolkit/control.h"

namespace zel::ui {

struct Layout {
  std::unique_ptr<Control> root;
  Size size;
  Rect caption;
};

// Null root when the XML is malformed, the root element is not Window or it holds no control.
Layout BuildLayout(const std::string& xml);

}  // namespace zel::ui
