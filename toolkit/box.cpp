/*
 * Lays out a Box's children in a row along one axis, then passes window attachment, lookup,
 * hit-testing and painting down to them. SetPos does most of the work: it subtracts padding, fixed
 * sizes, margins and gaps from the inner length, splits what is left among the visible children
 * whose size along the axis is 0, and places each child across the axis with Place. Children stay
 * in insertion order, which is both the layout order and the paint order, so hit-testing walks
 * them backwards.
 */
#include "toolkit/box.h"

#include <algorithm>

namespace zel::ui {

namespace {

// Offsets a child of `size` within `space` from `start`; centre with start 10, space 100 and size
// 30 gives 10 + 35 = 45.
int Place(Alignment alignment, int start, int space, int size) {
  switch (alignment) {
    case Alignment::kCenter:
      return start + (space - size) / 2;
    case Alignment::kEnd:
      return start + space - size;
    case Alignment::kStart:
      break;
  }
  return start;
}

}  // namespace

// The child takes this box's window now; if the box is attached later, Box::SetWindow passes the
// window down.
void Box::Add(std::unique_ptr<Control> child) {
  child->SetWindow(GetWindow());
  children_.push_back(std::move(child));
}

void Box::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"padding") {
    Rect padding = ParseRect(value);
    padding_ = Margins{padding.left, padding.top, padding.right, padding.bottom};
  } else if (name == L"childmargin") {
    child_margin_ = ParseInt(value);
  } else {
    Control::SetAttribute(name, value);
  }
}

void Box::SetPos(const Rect& pos) {
  Control::SetPos(pos);
  Rect inner{pos.left + padding_.left, pos.top + padding_.top, pos.right - padding_.right,
             pos.bottom - padding_.bottom};
  bool vertical = direction_ == Direction::kVertical;

  std::vector<Control*> shown;
  // Invisible children are never positioned here and keep their previous place.
  for (auto& child : children_) {
    if (child->IsVisible()) shown.push_back(child.get());
  }
  if (shown.empty()) return;

  auto main_size = [vertical](Control* child) { return vertical ? child->GetFixedHeight() : child->GetFixedWidth(); };
  auto main_margins = [vertical](Control* child) {
    const Margins& margin = child->GetMargin();
    return vertical ? margin.top + margin.bottom : margin.left + margin.right;
  };
  // For a vertical box of inner height 101 with childmargin 4 and three shown children of fixed
  // heights 20, 0 and 0 and no margins, space = 101 - 8 - 20 = 73, two children stretch, share is
  // 36 and remainder is 1.
  int space = (vertical ? inner.Height() : inner.Width()) - child_margin_ * static_cast<int>(shown.size() - 1);
  int stretching = 0;
  for (Control* child : shown) {
    space -= main_size(child) + main_margins(child);
    if (main_size(child) == 0) ++stretching;
  }
  // Negative space, where the fixed parts overflow, gives stretching children a length of 0.
  int share = stretching ? std::max(space, 0) / stretching : 0;
  int remainder = stretching ? std::max(space, 0) % stretching : 0;

  int cursor = vertical ? inner.top : inner.left;
  for (Control* child : shown) {
    const Margins& margin = child->GetMargin();
    int length = main_size(child);
    if (length == 0) {
      // The remainder goes to the last stretching child as the count falls to 0, so in the example
      // the second stretched child gets 37.
      length = share + (--stretching == 0 ? remainder : 0);
    }
    if (vertical) {
      int top = cursor + margin.top;
      int room = inner.Width() - margin.left - margin.right;
      // Across the axis a width of 0 fills the room between the margins.
      int width = child->GetFixedWidth() ? child->GetFixedWidth() : room;
      int left = Place(child->GetHorizontalAlignment(), inner.left + margin.left, room, width);
      child->SetPos(Rect{left, top, left + width, top + length});
      cursor = top + length + margin.bottom + child_margin_;
    } else {
      int left = cursor + margin.left;
      int room = inner.Height() - margin.top - margin.bottom;
      int height = child->GetFixedHeight() ? child->GetFixedHeight() : room;
      int top = Place(child->GetVerticalAlignment(), inner.top + margin.top, room, height);
      child->SetPos(Rect{left, top, left + length, top + height});
      cursor = left + length + margin.right + child_margin_;
    }
  }
}

Control* Box::FindControl(const std::wstring& name) {
  if (Control* self = Control::FindControl(name)) return self;
  for (auto& child : children_) {
    if (Control* found = child->FindControl(name)) return found;
  }
  return nullptr;
}

Control* Box::FindControlAt(Point point) {
  if (!Control::FindControlAt(point)) return nullptr;
  // Later children are painted on top, so they are tested first.
  for (auto child = children_.rbegin(); child != children_.rend(); ++child) {
    if (Control* found = (*child)->FindControlAt(point)) return found;
  }
  // The point is inside this box but on none of its children.
  return this;
}

void Box::SetWindow(WindowBase* window) {
  Control::SetWindow(window);
  for (auto& child : children_) child->SetWindow(window);
}

void Box::PaintContent(cairo_t* context) {
  Control::PaintContent(context);
  for (auto& child : children_) child->Paint(context);
}

}  // namespace zel::ui
