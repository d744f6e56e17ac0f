/*
 * Shows one page of the box at a time. SetPos lays every page over the whole box and shows only
 * the page at selected_. Both SelectItem and the selectedid attribute take effect through it.
 */
#include "toolkit/tab_box.h"

namespace zel::ui {

bool TabBox::SelectItem(int index) {
  if (index < 0 || static_cast<size_t>(index) >= GetCount()) return false;
  selected_ = index;
  for (size_t i = 0; i < GetCount(); ++i) GetItemAt(i)->SetVisible(static_cast<int>(i) == index);
  SetPos(GetPos());
  Invalidate();
  return true;
}

void TabBox::SetAttribute(const std::wstring& name, const std::wstring& value) {
  if (name == L"selectedid") {
    selected_ = ParseInt(value);
  } else {
    Box::SetAttribute(name, value);
  }
}

void TabBox::SetPos(const Rect& pos) {
  Control::SetPos(pos);
  for (size_t i = 0; i < GetCount(); ++i) {
    Control* page = GetItemAt(i);
    page->SetVisible(static_cast<int>(i) == selected_);
    page->SetPos(pos);
  }
}

}  // namespace zel::ui
