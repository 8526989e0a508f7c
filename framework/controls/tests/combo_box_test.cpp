#include "controls/combo_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "testing/manual_clock.h"
#include "testing/menu_fakes.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

using test::Key;
using test::PointerAt;
using test::Typed;

class ComboBoxTest : public test::ControlTest {
 protected:
  void SetUp() override {
    combo = ComboBox::Create();
    combo->SetItems({u"Linear", u"Ease In", u"Ease Out", u"Bounce"});
    combo->onSelectionChanged = [this](int i) { reports.push_back(i); };
    root = std::make_shared<Element>();
    root->AddChild(combo);
    window.SetContent(root);
    Place(*root, {0, 0, 400, 100});
    combo->Arrange(Rect{10, 10, 160, 30});
  }
  void TearDown() override { window.SetContent(nullptr); }

  bool Wheel(float notches, std::uint32_t modifiers) {
    PointerEvent e = PointerAt(50, 20, 0, modifiers);
    e.wheelDeltaY = notches;
    return combo->OnPointerWheel(e);
  }

  test::ManualClock clock;
  test::MenuWindow window;
  std::shared_ptr<Element> root;
  std::shared_ptr<ComboBox> combo;
  std::vector<int> reports;
};

TEST_F(ComboBoxTest, KeysMoveTheSelectionWithinTheItems) {
  combo->SetItems({u"a", u"b", u"c"});
  EXPECT_TRUE(combo->OnKeyDown(Key(kVkDown)));
  EXPECT_EQ(combo->SelectedIndex(), 0);
  EXPECT_TRUE(combo->OnKeyDown(Key(kVkUp)));  // handled, nothing above 0
  EXPECT_EQ(combo->SelectedIndex(), 0);
  EXPECT_TRUE(combo->OnKeyDown(Key(kVkEnd)));
  EXPECT_TRUE(combo->OnKeyDown(Key(kVkDown)));
  EXPECT_TRUE(combo->OnKeyDown(Key(kVkHome)));
  EXPECT_FALSE(combo->OnKeyDown(Key(kVkLeft)));
  EXPECT_EQ(reports, (std::vector<int>{0, 2, 0}));
  combo->SetItems({});
  EXPECT_EQ(combo->SelectedIndex(), -1);
  EXPECT_TRUE(combo->OnKeyDown(Key(kVkHome)));
  EXPECT_EQ(reports.size(), 3u);  // a shrinking list clears quietly
}

TEST_F(ComboBoxTest, CtrlWheelStepsTowardsTheFirstItemAndPlainWheelsPassOn) {
  EXPECT_FALSE(Wheel(-1, 0));
  EXPECT_TRUE(Wheel(-1, kModCtrl));  // down one notch from no selection
  EXPECT_EQ(combo->SelectedIndex(), 1);
  EXPECT_TRUE(Wheel(5, kModCtrl));
  EXPECT_EQ(combo->SelectedIndex(), 0);
  EXPECT_FALSE(Wheel(0, kModCtrl));
  PointerEvent outside = PointerAt(300, 20, 0, kModCtrl);
  outside.wheelDeltaY = 1;
  EXPECT_FALSE(combo->OnPointerWheel(outside));
}

TEST_F(ComboBoxTest, TypingSelectsByPrefixCyclesOnARepeatedLetterAndTakesSpacesInsideAPrefix) {
  EXPECT_FALSE(combo->OnChar(Typed(u' ')));  // nothing typed yet
  EXPECT_TRUE(combo->OnChar(Typed(u'e')));
  EXPECT_EQ(combo->SelectedIndex(), 1);
  EXPECT_TRUE(combo->OnChar(Typed(u'e')));
  EXPECT_EQ(combo->SelectedIndex(), 2);
  clock.Advance(901);
  EXPECT_TRUE(combo->OnChar(Typed(u'e')));
  EXPECT_TRUE(combo->OnChar(Typed(u'a')));
  EXPECT_TRUE(combo->OnChar(Typed(u's')));
  EXPECT_TRUE(combo->OnChar(Typed(u'e')));
  EXPECT_TRUE(combo->OnChar(Typed(u' ')));  // extends "ease"
  EXPECT_TRUE(combo->OnChar(Typed(u'o')));
  EXPECT_EQ(combo->SelectedIndex(), 2);
  EXPECT_TRUE(combo->OnChar(Typed(u'z')));  // no match: handled, nothing changes
  EXPECT_EQ(combo->SelectedIndex(), 2);
  EXPECT_FALSE(combo->OnChar(Typed(u'\t')));
}

TEST_F(ComboBoxTest, TheListIsAMenuUnderTheBoxWithTheSelectionChecked) {
  combo->SetSelectedIndex(2, false);
  combo->literalItems = true;
  ASSERT_TRUE(combo->OnPointerDown(PointerAt(50, 20)));
  ASSERT_EQ(window.shown.size(), 1u);
  const test::ShownMenuRecord& menu = window.shown[0];
  EXPECT_TRUE(combo->IsListOpen());
  EXPECT_EQ(menu.position.y, 40.0f);
  EXPECT_EQ(menu.anchor, combo->bounds);
  EXPECT_EQ(menu.placement, 1);  // opened by the pointer
  ASSERT_EQ(menu.items.size(), 4u);
  EXPECT_TRUE(menu.items[2].checked);
  EXPECT_FALSE(menu.items[0].checked);
  EXPECT_FALSE(menu.items[0].translate);

  menu.Dismiss();
  menu.Choose(3);  // the selected item again: no report
  EXPECT_FALSE(combo->IsListOpen());
  EXPECT_TRUE(reports.empty());
  EXPECT_TRUE(combo->OnKeyDown(Key(kVkSpace)));
  window.shown.back().Choose(1);
  EXPECT_EQ(reports, std::vector<int>{0});
}

TEST_F(ComboBoxTest, AChoiceCallbackThatDestroysTheBoxIsSafe) {
  ASSERT_TRUE(combo->OpenList(false));
  std::weak_ptr<ComboBox> weak = combo;
  int calls = 0;
  combo->onSelectionChanged = [&](int) {
    ++calls;
    root->RemoveChild(combo.get());
    combo.reset();
  };
  const test::ShownMenuRecord menu = window.shown.back();
  menu.Dismiss();
  menu.Choose(2);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(weak.expired());
  menu.Choose(3);  // a late choice reaches nothing
  EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace qz::ui
