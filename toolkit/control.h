// The base of every control of a skinned window: name, place in its box, visibility and background
// (colour or stretched image). UI thread (the thread of the control's window).
//
// Attributes (layout XML and global.xml classes): name; class; width and height in pixels (left
// out or "stretch": the control shares the free space of its box in the box's direction and fills
// the box across it); margin "left,top,right,bottom"; halign (left|center|right, in a vertical box)
// and valign (top|center|bottom, in a horizontal box) for a control narrower than its box;
// visible (true|false); bkcolor (colour); bkimage (image file of the window's skin folder, stretched).
#pragma once

#include <cairo.h>

#include <optional>
#include <string>

#include "platform/graphics/drawing.h"
#include "platform/graphics/geometry.h"

namespace zel::ui {

class WindowBase;

struct Margins {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

enum class Alignment { kStart, kCenter, kEnd };

class Control {
 public:
  Control() = default;
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::wstring& GetName() const { return name_; }

  // Applies one attribute; unknown names are ignored. Derived controls add their own.
  virtual void SetAttribute(const std::wstring& name, const std::wstring& value);

  bool IsVisible() const { return visible_; }
  void SetVisible(bool visible);

  // Place in client coordinates, given by the box that holds the control.
  const Rect& GetPos() const { return pos_; }
  virtual void SetPos(const Rect& pos);

  // Layout wishes read by the box: 0 = share the free space.
  int GetFixedWidth() const { return fixed_width_; }
  int GetFixedHeight() const { return fixed_height_; }
  const Margins& GetMargin() const { return margin_; }
  Alignment GetHorizontalAlignment() const { return halign_; }
  Alignment GetVerticalAlignment() const { return valign_; }

  // This control or one inside it with that name; null when none.
  virtual Control* FindControl(const std::wstring& name);
  // The innermost visible control at `point` (client coordinates); null when outside.
  virtual Control* FindControlAt(Point point);

  // Whether a press on the control belongs to it (true for buttons); a press elsewhere in the
  // window's caption area moves the window.
  virtual bool IsClickable() const { return false; }

  // Mouse notifications from the window: the pointer entered or left the control; a press and a
  // release both on the control.
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  virtual void OnClick() {}

  // Asks the window to repaint.
  void Invalidate();

  // Draws the control (and what it holds) clipped to its place.
  virtual void Paint(cairo_t* context);

  WindowBase* GetWindow() const { return window_; }
  // Attaches the control (and what it holds) to its window; done by the layout builder.
  virtual void SetWindow(WindowBase* window) { window_ = window; }

 protected:
  // Draws this control's own content (background first); Paint clips and skips invisible controls.
  virtual void PaintContent(cairo_t* context);
  // An image of the window's skin (see WindowBase::GetImage); null when missing or not attached.
  cairo_surface_t* LoadImage(const std::wstring& file) const;

 private:
  std::wstring name_;
  bool visible_ = true;
  Rect pos_;
  int fixed_width_ = 0;
  int fixed_height_ = 0;
  Margins margin_;
  Alignment halign_ = Alignment::kStart;
  Alignment valign_ = Alignment::kStart;
  std::optional<Color> background_color_;
  std::wstring background_image_;
  WindowBase* window_ = nullptr;
};

// Parses "true"/"false"; "left,top,right,bottom"; whole pixels. Shared by the controls.
bool ParseBool(const std::wstring& value);
Rect ParseRect(const std::wstring& value);
int ParseInt(const std::wstring& value);

}  // namespace zel::ui
