// Containers that place their children one after another: VBox top to bottom, HBox left to right.
// UI thread.
//
// Attributes: padding "left,top,right,bottom" (space inside the box's edges); childmargin (pixels
// between two children). Children with a fixed size in the box's direction get it; the rest of the
// space is shared evenly among the others. Invisible children take no space.
#pragma once

#include <memory>
#include <vector>

#include "toolkit/control.h"

namespace zel::ui {

class Box : public Control {
 public:
  enum class Direction { kVertical, kHorizontal };
  explicit Box(Direction direction) : direction_(direction) {}

  void Add(std::unique_ptr<Control> child);
  size_t GetCount() const { return children_.size(); }
  Control* GetItemAt(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void SetPos(const Rect& pos) override;
  Control* FindControl(const std::wstring& name) override;
  Control* FindControlAt(Point point) override;
  void SetWindow(WindowBase* window) override;

 protected:
  void PaintContent(cairo_t* context) override;

 private:
  Direction direction_;
  std::vector<std::unique_ptr<Control>> children_;
  Margins padding_;
  int child_margin_ = 0;
};

class VBox : public Box {
 public:
  VBox() : Box(Direction::kVertical) {}
};

class HBox : public Box {
 public:
  HBox() : Box(Direction::kHorizontal) {}
};

}  // namespace zel::ui
