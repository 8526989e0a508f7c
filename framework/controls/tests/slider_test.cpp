#include "controls/slider.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "control_test_support.h"
#include "testing/menu_fakes.h"
#include "ui/chrome_painter.h"
#include "ui/context_menu.h"
#include "ui/control_theme.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

using test::Key;
using test::PointerAt;

// A 0..1 slider whose content spans x 100..200, shown in a window that
// records menus.
class SliderTest : public test::ControlTest {
 protected:
  void SetUp() override {
    root = std::make_shared<Element>();
    slider = std::make_shared<Slider>();
    root->AddChild(slider);
    window.SetContent(root);
    slider->Arrange({100, 0, 100, 20});
    slider->onValueChanged = [this](float v) { changed.push_back(v); };
    slider->onValueCommitted = [this](float v) { committed.push_back(v); };
  }
  void TearDown() override { window.SetContent(nullptr); }

  test::MenuWindow window;
  std::shared_ptr<Element> root;
  std::shared_ptr<Slider> slider;
  std::vector<float> changed;
  std::vector<float> committed;
};

TEST_F(SliderTest, RangeAndValueClampingRules) {
  slider->SetValue(0.5f, false);
  slider->SetRange(5, 1);
  EXPECT_EQ(slider->Value(), 5.0f);
  slider->SetRange(0, 10);
  slider->SetValue(std::numeric_limits<float>::quiet_NaN(), false);
  EXPECT_EQ(slider->Value(), 10.0f);
  EXPECT_TRUE(changed.empty());
  // Notifying with an unchanged value still reports it once.
  slider->SetValue(10, true);
  EXPECT_EQ(changed, (std::vector<float>{10}));
  slider->SetStep(std::numeric_limits<float>::infinity());
  EXPECT_FLOAT_EQ(slider->Step(), 0.5f);
  slider->SetStep(2);
  EXPECT_FLOAT_EQ(slider->Step(), 2);
}

TEST_F(SliderTest, EmptyRangeKeepsTheThumbLeftAndStepsNothing) {
  slider->SetRange(3, 3);
  EXPECT_EQ(slider->Step(), 0.0f);
  PointerEvent wheel = PointerAt(150, 10);
  wheel.wheelDeltaY = 1;
  EXPECT_FALSE(slider->OnPointerWheel(wheel));
  EXPECT_TRUE(slider->OnKeyDown(Key(kVkRight)));
  EXPECT_EQ(slider->Value(), 3.0f);
  slider->Arrange({100, 0, 100, 20});
  PaintFrame(*slider);
  ASSERT_EQ(Parts(ChromePart::SliderTrack).size(), 1u);  // no fill
  const auto thumbs = Parts(ChromePart::SliderThumb);
  ASSERT_EQ(thumbs.size(), 1u);
  EXPECT_FLOAT_EQ(thumbs[0].rect.x + thumbs[0].rect.width / 2, 100);
}

TEST_F(SliderTest, DragThenEscapeRestoresWithoutCommitting) {
  slider->SetValue(0.2f, false);
  ASSERT_TRUE(slider->OnPointerDown(PointerAt(150, 10)));
  EXPECT_TRUE(slider->Dragging());
  EXPECT_TRUE(slider->HasFocus());
  ASSERT_TRUE(slider->OnPointerMove(PointerAt(190, 10)));
  EXPECT_FLOAT_EQ(slider->Value(), 0.9f);
  ASSERT_TRUE(slider->OnKeyDown(Key(kVkEscape)));
  EXPECT_FALSE(slider->Dragging());
  EXPECT_FLOAT_EQ(slider->Value(), 0.2f);
  EXPECT_FLOAT_EQ(changed.back(), 0.2f);
  EXPECT_TRUE(committed.empty());
}

TEST_F(SliderTest, ReleaseCommitsTheReleasePosition) {
  ASSERT_TRUE(slider->OnPointerDown(PointerAt(120, 10)));
  ASSERT_TRUE(slider->OnPointerMove(PointerAt(500, 10)));
  EXPECT_EQ(slider->Value(), 1.0f);
  ASSERT_TRUE(slider->OnPointerUp(PointerAt(175, 10)));
  EXPECT_EQ(committed, (std::vector<float>{0.75f}));
  EXPECT_FALSE(slider->OnPointerUp(PointerAt(175, 10)));  // no drag any more
}

TEST_F(SliderTest, MiddlePressResetsOnlyWithADefault) {
  EXPECT_FALSE(slider->OnPointerDown(PointerAt(150, 10, 3)));
  slider->SetValue(0.9f, false);
  slider->SetDefaultValue(0.25f);
  ASSERT_TRUE(slider->OnPointerDown(PointerAt(150, 10, 3)));
  EXPECT_EQ(slider->Value(), 0.25f);
  EXPECT_EQ(committed, (std::vector<float>{0.25f}));
  EXPECT_FALSE(slider->Dragging());
}

TEST_F(SliderTest, KeysStepWithModifiersAndCommitEachStep) {
  slider->SetRange(0, 100);
  struct Case {
    std::int32_t key;
    std::uint32_t modifiers;
    float expected;
  };
  const Case cases[] = {
      {39, kModShift, 50}, {39, kModCtrl, 50.5f},
      {37, 0, 45.5f},      {38, kModCtrl | kModShift, 50.5f},
      {35, 0, 100},        {36, 0, 0},
      {40, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(slider->OnKeyDown(Key(c.key, c.modifiers))) << c.key;
    EXPECT_FLOAT_EQ(slider->Value(), c.expected) << c.key << " " << c.modifiers;
  }
  EXPECT_EQ(committed.size(), std::size(cases));
  EXPECT_FALSE(slider->OnKeyDown(Key(kVkPrior)));  // Page Up is left to the parent
  slider->SetEnabled(false);
  EXPECT_FALSE(slider->OnKeyDown(Key(kVkRight)));
}

TEST_F(SliderTest, PreciseWheelAccumulatesAndModifiersDiscardTheRemainder) {
  slider->SetRange(0, 100);
  auto precise = [](float pixels, std::uint32_t modifiers) {
    PointerEvent e = PointerAt(150, 10, 0, modifiers);
    e.precise = true;
    e.pixelDeltaY = pixels;
    return e;
  };
  EXPECT_TRUE(slider->OnPointerWheel(precise(100, 0)));
  EXPECT_EQ(slider->Value(), 0.0f);
  EXPECT_TRUE(committed.empty());
  EXPECT_TRUE(slider->OnPointerWheel(precise(40, 0)));
  EXPECT_EQ(slider->Value(), 5.0f);
  // 20 remain: 100 more make a step, unless the modifiers changed between.
  EXPECT_TRUE(slider->OnPointerWheel(precise(100, kModCtrl)));
  EXPECT_EQ(slider->Value(), 5.0f);
  EXPECT_TRUE(slider->OnPointerWheel(precise(20, kModCtrl)));
  EXPECT_FLOAT_EQ(slider->Value(), 5.5f);

  // A notched message is one step whatever its size; outside the bounds
  // nothing happens.
  PointerEvent notch = PointerAt(150, 10);
  notch.wheelDeltaY = -3;
  EXPECT_TRUE(slider->OnPointerWheel(notch));
  EXPECT_FLOAT_EQ(slider->Value(), 0.5f);
  notch.windowPosition = {50, 10};
  EXPECT_FALSE(slider->OnPointerWheel(notch));
}

TEST_F(SliderTest, FillRunsFromTheOriginAndTheTickMarksIt) {
  slider->SetRange(-1, 1);
  slider->SetFillOrigin(0);
  slider->SetValue(-0.5f, false);
  PaintFrame(*slider);
  const auto tracks = Parts(ChromePart::SliderTrack);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_FLOAT_EQ(tracks[1].rect.x, 125);
  EXPECT_FLOAT_EQ(tracks[1].rect.width, 25);
  EXPECT_EQ(tracks[1].fill, CurrentControlTheme().accent);
  const auto rects = OfKind(render::DrawKind::FillRect);
  ASSERT_FALSE(rects.empty());
  EXPECT_FLOAT_EQ(rects.back().rect.x + rects.back().rect.width / 2, 150);
}

TEST_F(SliderTest, GradientTrackIs24SegmentsAndNoFill) {
  slider->SetGradient({1, 0, 0, 1}, {0, 0, 1, 1});
  slider->SetValue(0.5f, false);
  PaintFrame(*slider);
  EXPECT_EQ(Parts(ChromePart::SliderTrack).size(), 1u);
  EXPECT_EQ(OfKind(render::DrawKind::FillRect).size(), 24u);
}

TEST_F(SliderTest, ContextMenuOffersResetByName) {
  EXPECT_FALSE(slider->OnContextMenu({150, 10}, ContextMenuRequest{}));
  slider->SetDefaultValue(0.5f);
  slider->SetAccessibleName(u"Opacity");
  ASSERT_TRUE(slider->OnContextMenu({150, 10}, ContextMenuRequest{}));
  ASSERT_EQ(window.shown.size(), 1u);
  EXPECT_EQ(window.shown[0].Labels(), (std::vector<std::u16string>{u"Reset Opacity"}));
  window.shown[0].Choose(window.shown[0].items[0].id);
  EXPECT_EQ(slider->Value(), 0.5f);
  EXPECT_EQ(committed, (std::vector<float>{0.5f}));
}

TEST_F(SliderTest, AccessibilityRefusesValuesThatAreNotFinite) {
  slider->SetRange(0, 10);
  slider->SetValue(3, false);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    EXPECT_FALSE(slider->SetRangeValue(bad));
  }
  EXPECT_EQ(slider->Value(), 3.0f);
  EXPECT_TRUE(changed.empty());
  EXPECT_TRUE(committed.empty());
  EXPECT_TRUE(slider->SetRangeValue(7));
  EXPECT_EQ(committed, (std::vector<float>{7}));
  const AccessibleRange range = slider->RangeInfo();
  EXPECT_EQ(range.smallChange, 0.5);
  EXPECT_EQ(range.largeChange, 2.0);
  // An open modal scope elsewhere in the tree shields the slider.
  auto scope = std::make_shared<Element>();
  scope->modalScope = true;
  root->AddChild(scope);
  EXPECT_FALSE(slider->CanSetRangeValue());
  scope->SetVisible(false);
  EXPECT_TRUE(slider->CanSetRangeValue());
  slider->SetEnabled(false);
  EXPECT_FALSE(slider->SetRangeValue(1));
}

TEST_F(SliderTest, CallbackThatRemovesTheSliderStopsTheStep) {
  // Removed while dragging: the drag is abandoned and nothing is committed.
  Slider* raw = slider.get();
  slider->onValueChanged = [this, raw](float) { root->RemoveChild(raw); };
  std::weak_ptr<Slider> weak = slider;
  slider.reset();
  EXPECT_TRUE(raw->OnPointerDown(PointerAt(150, 10)));
  EXPECT_TRUE(weak.expired());
  EXPECT_TRUE(committed.empty());

  // Removed while committing a release.
  slider = std::make_shared<Slider>();
  root->AddChild(slider);
  slider->Arrange({100, 0, 100, 20});
  slider->onValueCommitted = [this](float) {
    root->RemoveChild(slider);
    slider.reset();
  };
  raw = slider.get();
  ASSERT_TRUE(raw->OnPointerDown(PointerAt(150, 10)));
  EXPECT_TRUE(raw->OnPointerUp(PointerAt(160, 10)));
  EXPECT_EQ(slider, nullptr);
}

TEST_F(SliderTest, DisabledSliderLeavesEventsToItsParentAndPaintsMuted) {
  root->SetEnabled(false);
  EXPECT_FALSE(slider->OnPointerDown(PointerAt(150, 10)));
  EXPECT_EQ(slider->CursorAt({150, 10}), 1);
  PaintFrame(*slider);
  const auto thumbs = Parts(ChromePart::SliderThumb);
  ASSERT_EQ(thumbs.size(), 1u);
  EXPECT_EQ(thumbs[0].fill, CurrentControlTheme().textMuted);
  EXPECT_EQ(thumbs[0].flags, kChromeDisabled);
  root->SetEnabled(true);
  EXPECT_EQ(slider->CursorAt({150, 10}), 2);
  EXPECT_EQ(slider->MeasureContent(SizeConstraints{}), (Size{120, 20}));
}

}  // namespace
}  // namespace qz::ui
