/*
 * Checks BuildLayout against small XML layouts. One test covers box placement with padding,
 * margins, child gaps, fixed and stretching sizes and alignment, plus hit testing. Another checks
 * that each element kind builds its control with its attributes, and a third that malformed or
 * unrecognised XML yields no root.
 */
#include <gtest/gtest.h>

#include "tests/support/geometry_printers.h"
#include "toolkit/box.h"
#include "toolkit/label.h"
#include "toolkit/layout_builder.h"
#include "toolkit/progress.h"
#include "toolkit/tab_box.h"

namespace zel::ui {
namespace {

TEST(LayoutTest, BoxesPlaceFixedAndStretchingChildren) {
  Layout layout = BuildLayout(R"(<Window size="300,200" caption="1,2,3,40">
    <VBox padding="10,5,10,5" childmargin="4">
      <Control name="fixed" height="20"/>
      <Control name="half1"/>
      <HBox name="row" height="50" childmargin="2">
        <Control name="left" width="30" margin="1,2,3,4"/>
        <Control name="fill"/>
        <Control name="small" width="10" height="10" valign="center"/>
        <Control name="bottom" width="10" height="10" valign="bottom"/>
      </HBox>
      <Control name="half2"/>
      <Control name="centered" width="100" height="10" halign="center"/>
      <Control name="right" width="100" height="10" halign="right"/>
      <Control name="gone" height="30" visible="false"/>
    </VBox></Window>)");
  ASSERT_TRUE(layout.root);
  EXPECT_EQ(layout.size, (Size{300, 200}));
  EXPECT_EQ(layout.caption, (Rect{1, 2, 3, 40}));
  // SetPos on the root lays out the whole tree from the 300 x 200 rectangle.
  layout.root->SetPos(Rect{0, 0, 300, 200});

  // Height 190 minus padding 10, gaps 5 x 4, fixed 20 + 50 + 10 + 10: two stretching children share 80.
  struct Case {
    const wchar_t* name;
    Rect expected;
  } cases[] = {
      {L"fixed", {10, 5, 290, 25}},      {L"half1", {10, 29, 290, 69}},   {L"row", {10, 73, 290, 123}},
      {L"left", {11, 75, 41, 119}},      {L"fill", {46, 73, 266, 123}},   {L"small", {268, 93, 278, 103}},
      {L"bottom", {280, 113, 290, 123}}, {L"half2", {10, 127, 290, 167}}, {L"centered", {100, 171, 200, 181}},
      {L"right", {190, 185, 290, 195}},
  };
  // Row widths: the row is 280 wide. Fixed parts are left's 30 plus margins 1 + 3, 10, 10, and
  // gaps 2 x 3, so fill gets 220 and spans 46 to 266. "small" is centred in the row's 50: (50 -
  // 10) / 2 = 20, giving 93. "centered" sits at 10 + (280 - 100) / 2 = 100.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::string(c.name, c.name + wcslen(c.name)));
    Control* control = layout.root->FindControl(c.name);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->GetPos(), c.expected);
  }
  // FindControlAt returns the deepest control under the point. A point in the root's padding
  // returns the root itself.
  EXPECT_EQ(layout.root->FindControlAt(Point{47, 80}), layout.root->FindControl(L"fill"));
  EXPECT_EQ(layout.root->FindControlAt(Point{5, 80}), layout.root.get()) << "in the padding";
  // x = 300 is the root's right edge, which counts as outside.
  EXPECT_EQ(layout.root->FindControlAt(Point{300, 80}), nullptr);
}

TEST(LayoutTest, BuildsEachKindOfControl) {
  Layout layout = BuildLayout(R"(<Window size="10,10"><TabBox name="tabs" selectedid="1">
      <Label name="label" text="abc"/><Progress name="bar" value="30" max="60"/></TabBox></Window>)");
  ASSERT_TRUE(layout.root);
  // dynamic_cast confirms that each element name produced its own class.
  auto* tabs = dynamic_cast<TabBox*>(layout.root->FindControl(L"tabs"));
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(tabs->GetCurSel(), 1);
  auto* label = dynamic_cast<Label*>(layout.root->FindControl(L"label"));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->GetText(), L"abc");
  auto* bar = dynamic_cast<Progress*>(layout.root->FindControl(L"bar"));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetValue(), 30);
  bar->SetValue(100);
  // SetValue clamps to the range 0 to max, as the next check with -5 shows too.
  EXPECT_EQ(bar->GetValue(), 60) << "kept within min and max";
  bar->SetValue(-5);
  EXPECT_EQ(bar->GetValue(), 0);

  tabs->SetPos(Rect{0, 0, 10, 10});
  // After SetPos only the selected page (selectedid 1, the progress bar) is visible.
  EXPECT_FALSE(label->IsVisible());
  EXPECT_TRUE(bar->IsVisible());
  EXPECT_TRUE(tabs->SelectItem(0));
  EXPECT_TRUE(label->IsVisible());
  EXPECT_FALSE(bar->IsVisible());
  // With two pages, index 2 is refused and the selection stays at 0.
  EXPECT_FALSE(tabs->SelectItem(2));
  EXPECT_EQ(tabs->GetCurSel(), 0);
}

TEST(LayoutTest, RejectsWhatIsNoLayout) {
  for (const char* xml :
       {"", "<Window", "<Other><VBox/></Other>", "<Window size=\"1,1\"/>", "<Window><Unknown/></Window>"}) {
    SCOPED_TRACE(xml);
    EXPECT_EQ(BuildLayout(xml).root, nullptr);
  }
}

}  // namespace
}  // namespace zel::ui
