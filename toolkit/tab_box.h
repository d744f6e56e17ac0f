// A box of pages of which one is shown at a time; each page fills the whole box. UI thread.
// Attribute: selectedid (index of the page shown first, 0 by default).
#pragma once

#include "toolkit/box.h"

namespace zel::ui {

class TabBox : public Box {
 public:
  TabBox() : Box(Direction::kVertical) {}

  // Shows page `index` and hides the others; false when there is no such page.
  bool SelectItem(int index);
  int GetCurSel() const { return selected_; }

  void SetAttribute(const std::wstring& name, const std::wstring& value) override;
  void SetPos(const Rect& pos) override;

 private:
  int selected_ = 0;
};

}  // namespace zel::ui
