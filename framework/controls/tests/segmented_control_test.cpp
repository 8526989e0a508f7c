#include "controls/segmented_control.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "ui/chrome_painter.h"
#include "ui/control_theme.h"
#include "ui/cursor.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

using test::Key;
using test::PointerAt;

constexpr const char* kIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\"><path d=\"M4 12h16\"/></svg>";

// Three segments "A", "B", "C" over x 0..300 in a window.
class SegmentedTest : public test::ControlTest {
 protected:
  void SetUp() override {
    control = std::make_shared<SegmentedControl>(std::vector<std::u16string>{u"A", u"B", u"C"});
    window.SetContent(control);
    control->Arrange({0, 0, 300, 30});
    control->onSelectionChanged = [this](int i) { chosen.push_back(i); };
  }
  void TearDown() override { window.SetContent(nullptr); }

  test::TestWindow window;
  std::shared_ptr<SegmentedControl> control;
  std::vector<int> chosen;
};

TEST_F(SegmentedTest, EmptyControlMeasuresNothingPaintsNothingAndTakesNoKeys) {
  SegmentedControl empty({});
  EXPECT_EQ(empty.SelectedIndex(), -1);
  EXPECT_EQ(empty.MeasureContent(SizeConstraints{}).width, 0.0f);
  EXPECT_FALSE(empty.OnKeyDown(Key(kVkRight)));
  empty.Arrange({0, 0, 100, 30});
  renderer.BeginRecording(&list);
  empty.Paint(renderer);
  renderer.EndRecording();
  EXPECT_TRUE(list.Commands().empty());
  EXPECT_FALSE(empty.ChooseSegment(0));
}

TEST_F(SegmentedTest, ArrowsWrapAndModifiersAreLeftAlone) {
  EXPECT_EQ(control->SelectedIndex(), 0);
  EXPECT_TRUE(control->OnKeyDown(Key(kVkLeft)));
  EXPECT_EQ(control->SelectedIndex(), 2);
  EXPECT_TRUE(control->OnKeyDown(Key(kVkRight)));
  EXPECT_EQ(control->SelectedIndex(), 0);
  EXPECT_TRUE(control->OnKeyDown(Key(kVkEnd)));
  EXPECT_TRUE(control->OnKeyDown(Key(kVkHome)));
  EXPECT_FALSE(control->OnKeyDown(Key(kVkRight, kModShift)));
  EXPECT_FALSE(control->OnKeyDown(Key(kVkA)));
  EXPECT_EQ(chosen, (std::vector<int>{2, 0, 2, 0}));
  // Enter on the selected segment calls nothing.
  EXPECT_TRUE(control->OnKeyDown(Key(kVkReturn)));
  EXPECT_EQ(chosen.size(), 4u);
}

TEST_F(SegmentedTest, EnterWithNothingSelectedChoosesTheFirst) {
  control->SetSegments({});
  EXPECT_EQ(control->SelectedIndex(), -1);
  control->SetSegments({u"X", u"Y"});
  EXPECT_EQ(control->SelectedIndex(), 0);
  // The selection can only be empty without segments; SetSelectedIndex clamps.
  control->SetSelectedIndex(-5);
  EXPECT_EQ(control->SelectedIndex(), 0);
  control->SetSelectedIndex(9);
  EXPECT_EQ(control->SelectedIndex(), 1);
  EXPECT_TRUE(chosen.empty());
}

TEST_F(SegmentedTest, PressAndReleaseMustMeetOnOneSegment) {
  ASSERT_TRUE(control->OnPointerDown(PointerAt(150, 10)));
  EXPECT_TRUE(control->OnPointerMove(PointerAt(250, 10)));
  EXPECT_TRUE(control->OnPointerUp(PointerAt(250, 10)));
  EXPECT_TRUE(chosen.empty());
  ASSERT_TRUE(control->OnPointerDown(PointerAt(150, 10)));
  EXPECT_TRUE(control->OnPointerMove(PointerAt(250, 10)));
  EXPECT_TRUE(control->OnPointerMove(PointerAt(120, 10)));
  EXPECT_TRUE(control->OnPointerUp(PointerAt(120, 10)));
  EXPECT_EQ(chosen, (std::vector<int>{1}));
  EXPECT_FALSE(control->OnPointerDown(PointerAt(150, 50)));  // outside
  EXPECT_FALSE(control->OnPointerDown(PointerAt(150, 10, 2)));
  EXPECT_FALSE(control->OnPointerCancel());
}

TEST_F(SegmentedTest, NarrowControlShrinksSegmentsByTheirNaturalWidths) {
  // Short labels fit: equal thirds.
  EXPECT_EQ(control->SegmentRect(1), (Rect{100, 0, 100, 30}));
  // Natural widths at 13 px: 6.5 a character + 2 x 4 + 1.
  control->SetSegments({u"A", u"A much longer label", u"C"});
  control->Arrange({0, 0, 120, 30});
  const float a = 6.5f + 9;
  const float long_ = 19 * 6.5f + 9;
  const float sum = 2 * a + long_;
  EXPECT_NEAR(control->SegmentRect(0).width, a * 120 / sum, 1e-3f);
  EXPECT_NEAR(control->SegmentRect(1).width, long_ * 120 / sum, 1e-3f);
  EXPECT_FLOAT_EQ(control->SegmentRect(2).Right(), 120);
  EXPECT_EQ(control->SegmentAt({119.9f, 5}), 2);
  EXPECT_EQ(control->SegmentAt({120, 5}), -1);
  // Wider than all natural widths: each gets its own plus an even share.
  control->Arrange({0, 0, 300, 30});
  EXPECT_NEAR(control->SegmentRect(0).width, a + (300 - sum) / 3, 1e-3f);
  EXPECT_NEAR(control->SegmentRect(1).width, long_ + (300 - sum) / 3, 1e-3f);
}

TEST_F(SegmentedTest, TooltipsCursorAndMeasure) {
  control->SetTooltip(u"Alignment");
  EXPECT_EQ(control->TooltipText({50, 10}), u"Alignment");
  control->SetSegmentIcons({kIcon, kIcon, kIcon});
  control->SetSegmentTooltips({u"Left", u""});
  EXPECT_EQ(control->TooltipText({50, 10}), u"Left");
  EXPECT_EQ(control->TooltipText({150, 10}), u"B");
  EXPECT_EQ(control->TooltipText({250, 10}), u"C");
  EXPECT_EQ(control->MeasureContent(SizeConstraints{}),
            (Size{3 * CurrentControlTheme().buttonHeight, CurrentControlTheme().buttonHeight}));
  EXPECT_EQ(control->MinimumSize().width, 3 * CurrentControlTheme().buttonHeight);
  EXPECT_EQ(control->CursorAt({50, 10}), kCursorHand);
  control->SetEnabled(false);
  EXPECT_EQ(control->CursorAt({50, 10}), kCursorArrow);
}

TEST_F(SegmentedTest, PaintsDividersSelectionAndLabelColours) {
  const ControlTheme& theme = CurrentControlTheme();
  control->SetHovered(true);
  (void)control->OnPointerMove(PointerAt(250, 10));
  PaintFrame(*control);
  EXPECT_EQ(Parts(ChromePart::Separator).size(), 2u);
  const auto selected = Parts(ChromePart::AccentButton);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].fill, theme.controlFillPressed);
  const auto buttons = Parts(ChromePart::Button);
  ASSERT_EQ(buttons.size(), 2u);  // the background and the hovered segment
  EXPECT_EQ(buttons[1].fill, theme.controlFillHover);
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0].color, PackColor(theme.textContrast));
  EXPECT_EQ(texts[1].color, PackColor(theme.textPrimary));
}

TEST_F(SegmentedTest, SelectionCallbackMayRemoveTheControl) {
  SegmentedControl* raw = control.get();
  control->onSelectionChanged = [this](int) {
    window.SetContent(nullptr);
    control.reset();
  };
  EXPECT_TRUE(raw->OnKeyDown(Key(kVkRight)));
  EXPECT_EQ(control, nullptr);
}

TEST_F(SegmentedTest, AccessibilityHelpersIgnoreInvalidIndexes) {
  EXPECT_EQ(control->SegmentLabel(1), u"B");
  EXPECT_EQ(control->SegmentLabel(7), u"");
  EXPECT_EQ(control->SegmentBounds(-1), Rect{});
  EXPECT_TRUE(control->IsSegmentSelected(0));
  EXPECT_FALSE(control->SelectSegment(3));
  EXPECT_TRUE(control->SelectSegment(2));
  EXPECT_EQ(chosen, (std::vector<int>{2}));
  EXPECT_EQ(control->AccessibleFocusPoint(), (Point{250, 15}));
}

}  // namespace
}  // namespace qz::ui
