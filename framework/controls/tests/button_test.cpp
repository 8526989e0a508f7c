#include "controls/button.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "control_test_support.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/control_theme.h"
#include "ui/render/display_list.h"
#include "ui/theme_tokens.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

using render::DrawKind;
using test::Key;
using test::PointerAt;

constexpr const char* kIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#ffffff\" "
    "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><path d=\"M5 12h14\"/></svg>";

class ButtonTest : public test::ControlTest {
 protected:
  std::shared_ptr<Button> MakeButton(std::u16string caption = u"Save") {
    auto b = std::make_shared<Button>(std::move(caption));
    b->onClick = [this] { ++clicks; };
    Place(*b, {10, 10, 100, 30});
    return b;
  }
  int clicks = 0;
};

TEST_F(ButtonTest, OnlyAReleaseInsideAfterAPressInsideClicks) {
  auto b = MakeButton();
  // Press, leave, come back, release inside: one click.
  EXPECT_TRUE(b->OnPointerDown(PointerAt(20, 20)));
  EXPECT_TRUE(b->PressedInside());
  EXPECT_TRUE(b->OnPointerMove(PointerAt(200, 20)));
  EXPECT_FALSE(b->PressedInside());  // repaints without the pressed look at once
  EXPECT_TRUE(b->OnPointerMove(PointerAt(30, 20)));
  EXPECT_TRUE(b->OnPointerUp(PointerAt(30, 20)));
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b->pressed);

  // Press, leave the window, release outside: no click, but handled.
  EXPECT_TRUE(b->OnPointerDown(PointerAt(20, 20)));
  EXPECT_FALSE(b->OnPointerLeave());
  EXPECT_FALSE(b->PressedInside());
  EXPECT_TRUE(b->OnPointerUp(PointerAt(500, 500)));
  EXPECT_EQ(clicks, 1);

  // A release without a press does not click either.
  EXPECT_TRUE(b->OnPointerUp(PointerAt(20, 20)));
  EXPECT_EQ(clicks, 1);
  // The right and bottom edges are outside.
  EXPECT_TRUE(b->OnPointerDown(PointerAt(20, 20)));
  EXPECT_TRUE(b->OnPointerUp(PointerAt(110, 20)));
  EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, RightButtonNeitherPressesNorClicksAndMovesNeedAPress) {
  auto b = MakeButton();
  EXPECT_FALSE(b->OnPointerDown(PointerAt(20, 20, 2)));
  EXPECT_FALSE(b->pressed);
  EXPECT_FALSE(b->OnPointerUp(PointerAt(20, 20, 2)));
  EXPECT_FALSE(b->OnPointerMove(PointerAt(20, 20)));
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, CaptureLossClearsThePressAndReportsWhetherThereWasOne) {
  auto b = MakeButton();
  EXPECT_FALSE(b->OnPointerCancel());
  ASSERT_TRUE(b->OnPointerDown(PointerAt(20, 20)));
  EXPECT_TRUE(b->OnPointerCancel());
  EXPECT_FALSE(b->pressed);
  EXPECT_TRUE(b->OnPointerUp(PointerAt(20, 20)));
  EXPECT_EQ(clicks, 0);
}

TEST_F(ButtonTest, KeysActivateOnKeyDownAndDownOnlyOpensPopups) {
  struct Case {
    std::int32_t key;
    std::uint32_t modifiers;
    bool opensPopup;
    bool enabled;
    bool activates;
  };
  const Case cases[] = {
      {13, 0, false, true, true},  {32, 0, false, true, true},   {32, kModCtrl | kModShift, false, true, true},
      {40, 0, false, true, false}, {40, 0, true, true, true},    {27, 0, false, true, false},
      {9, 0, false, true, false},  {13, 0, false, false, false}, {40, 0, true, false, false},
  };
  for (const Case& k : cases) {
    clicks = 0;
    auto b = MakeButton();
    b->SetOpensPopup(k.opensPopup);
    b->SetEnabled(k.enabled);
    EXPECT_EQ(b->OnKeyDown(Key(k.key, k.modifiers)), k.activates) << k.key;
    EXPECT_EQ(clicks, k.activates ? 1 : 0) << k.key;
  }
}

TEST_F(ButtonTest, ToggleFlipsBeforeTheCallbackAndSetCheckedNeverClicks) {
  auto b = MakeButton();
  b->SetToggle(true);
  std::vector<bool> seen;
  b->onClick = [&] { seen.push_back(b->Checked()); };
  b->SetChecked(true);
  EXPECT_TRUE(seen.empty());
  ASSERT_TRUE(b->OnKeyDown(Key(kVkSpace)));
  ASSERT_TRUE(b->OnPointerDown(PointerAt(20, 20)));
  ASSERT_TRUE(b->OnPointerUp(PointerAt(20, 20)));
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
  // Without a callback a toggle still flips.
  b->onClick = nullptr;
  ASSERT_TRUE(b->OnKeyDown(Key(kVkReturn)));
  EXPECT_FALSE(b->Checked());
}

TEST_F(ButtonTest, DisabledButtonIgnoresInputButStillClearsItsPressOnRelease) {
  auto b = MakeButton();
  ASSERT_TRUE(b->OnPointerDown(PointerAt(20, 20)));
  b->SetEnabled(false);
  EXPECT_TRUE(b->OnPointerUp(PointerAt(20, 20)));
  EXPECT_FALSE(b->pressed);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(b->OnPointerDown(PointerAt(20, 20)));
  // A disabled parent disables the button too.
  auto parent = std::make_shared<Element>();
  auto child = MakeButton();
  parent->AddChild(child);
  parent->SetEnabled(false);
  EXPECT_FALSE(child->OnKeyDown(Key(kVkReturn)));
}

TEST_F(ButtonTest, AccentFamiliesWarningWinsOverDanger) {
  const ControlTheme& theme = CurrentControlTheme();
  auto b = MakeButton();
  b->SetAccent(true);
  EXPECT_EQ(b->FillColor(), theme.accent);
  b->SetDanger(true);
  EXPECT_EQ(b->FillColor(), theme.danger);
  b->SetWarning(true);
  EXPECT_EQ(b->FillColor(), theme.warning);
  ASSERT_TRUE(b->OnPointerDown(PointerAt(20, 20)));
  EXPECT_EQ(b->FillColor(), MixColor(theme.warning, theme.appBackground, 0.25f));
  // The family only shows on accent buttons.
  b->SetAccent(false);
  EXPECT_EQ(b->FillColor(), theme.controlFillPressed);
}

TEST_F(ButtonTest, IconOnlyButtonMeasures48By30AndCentresTheIcon) {
  auto b = std::make_shared<Button>(u"");
  b->SetIcon(kIcon);
  EXPECT_EQ(b->Measure(SizeConstraints{}), (Size{48, 30}));
  b->Arrange({0, 0, 48, 30});
  PaintFrame(*b);
  const auto icons = OfKind(DrawKind::Icon);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].rect, (Rect{16, 7, 16, 16}));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(ButtonTest, MeasureAddsPaddingGapAndIconRoomAndHonoursFixedSizesAndLimits) {
  // "Save" is 4 x 6.5 = 26 wide at 13 px with the fixed measurer.
  auto b = std::make_shared<Button>(u"Save");
  EXPECT_EQ(b->Measure(SizeConstraints{}), (Size{26 + 24 + 8, 30}));
  b->SetIcon(kIcon);
  b->Invalidate(kDirtyMeasure);
  EXPECT_EQ(b->Measure(SizeConstraints{}), (Size{26 + 24 + 8 + 16 + 6, 30}));
  b->SetFixedSize(0, 40);
  EXPECT_EQ(b->Measure(SizeConstraints{}).height, 40);
  EXPECT_EQ(b->Measure(SizeConstraints{0, 50, 0, 20}), (Size{50, 20}));
}

TEST_F(ButtonTest, LongCaptionShrinksTheSideInsetToSpaceXSAndEndsInAnEllipsis) {
  auto b = std::make_shared<Button>(u"A very long caption indeed");
  b->Arrange({0, 0, 60, 30});
  PaintFrame(*b);
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_FLOAT_EQ(texts[0].box.x, 4.0f);
  EXPECT_FLOAT_EQ(texts[0].box.width, 52.0f);
  EXPECT_NE(texts[0].flags & render::kTextEllipsis, 0);
}

TEST_F(ButtonTest, DisabledButtonPaintsDisabledColoursWithoutElevationOrFocusRing) {
  const ControlTheme& theme = CurrentControlTheme();
  test::TestWindow window;
  auto b = MakeButton();
  window.SetContent(b);
  ASSERT_TRUE(b->Focus());
  b->SetKeepFocusRing(true);
  PaintFrame(*b);
  ASSERT_EQ(Parts(ChromePart::FocusRing).size(), 1u);

  b->SetEnabled(false);
  PaintFrame(*b);
  const auto faces = Parts(ChromePart::Button);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].fill, theme.fieldBackgroundDisabled);
  EXPECT_EQ(faces[0].stroke, theme.controlBorderDisabled);
  EXPECT_EQ(faces[0].elevation, 0);
  EXPECT_NE(faces[0].flags & kChromeDisabled, 0);
  EXPECT_TRUE(Parts(ChromePart::FocusRing).empty());
  ASSERT_EQ(Texts().size(), 1u);
  // The paint walk dims a disabled element, so only the hue is compared.
  EXPECT_EQ(Texts()[0].color & 0xFFFFFFu, PackColor(theme.textMuted) & 0xFFFFFFu);
  EXPECT_EQ(Parts(ChromePart::Overlay).size(), 1u);
  window.SetContent(nullptr);
}

TEST_F(ButtonTest, QuietButtonPaintsNothingAtRestAndAFadedHoverFill) {
  const ControlTheme& theme = CurrentControlTheme();
  auto b = MakeButton();
  b->SetQuiet(true);
  PaintFrame(*b);
  EXPECT_TRUE(Parts(ChromePart::Button).empty());
  b->SetHovered(true);
  PaintFrame(*b);
  const auto faces = Parts(ChromePart::Button);
  ASSERT_EQ(faces.size(), 1u);
  EXPECT_EQ(faces[0].fill, theme.controlFillHover);
  EXPECT_EQ(faces[0].strokeWidth, 0.0f);
  ASSERT_TRUE(b->OnPointerDown(PointerAt(20, 20)));
  PaintFrame(*b);
  ASSERT_EQ(Parts(ChromePart::AccentButton).size(), 1u);
  EXPECT_EQ(Parts(ChromePart::AccentButton)[0].fill, theme.controlFillPressed);
}

TEST_F(ButtonTest, AccentTextAndFocusRingAreReadableOnTheFill) {
  const ControlTheme& theme = CurrentControlTheme();
  test::TestWindow window;
  auto b = MakeButton();
  b->SetAccent(true);
  window.SetContent(b);
  ASSERT_TRUE(b->Focus());
  PaintFrame(*b);
  const Color readable = ReadableTextColor(theme.accent, theme.textOnAccent, theme.textPrimary);
  ASSERT_EQ(Parts(ChromePart::FocusRing).size(), 1u);
  EXPECT_EQ(Parts(ChromePart::FocusRing)[0].stroke, readable);
  EXPECT_EQ(Parts(ChromePart::FocusRing)[0].rect, (Rect{11, 11, 98, 28}));
  EXPECT_EQ(Texts()[0].color, PackColor(readable));
  // An accent face has no border of its own.
  EXPECT_EQ(Parts(ChromePart::Button)[0].strokeWidth, 0.0f);
  window.SetContent(nullptr);
}

TEST_F(ButtonTest, CallbackThatDropsTheButtonLeavesNothingTouched) {
  auto parent = std::make_shared<Element>();
  auto b = MakeButton();
  parent->AddChild(b);
  Button* raw = b.get();
  raw->SetToggle(true);
  raw->onClick = [&] { parent->RemoveAllChildren(); };
  b.reset();
  ASSERT_TRUE(raw->OnPointerDown(PointerAt(20, 20)));
  EXPECT_TRUE(raw->OnPointerUp(PointerAt(20, 20)));
  EXPECT_TRUE(parent->children.empty());
}

TEST_F(ButtonTest, ExpandAndCollapseFollowThePopupState) {
  auto b = MakeButton();
  int collapses = 0;
  b->onCollapse = [&] { ++collapses; };
  b->Expand();
  EXPECT_EQ(clicks, 0);  // not a popup button
  b->SetOpensPopup(true);
  b->Expand();
  EXPECT_EQ(clicks, 1);
  b->Collapse();
  EXPECT_EQ(collapses, 0);
  b->SetPopupOpen(true);
  b->Expand();
  b->Collapse();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(collapses, 1);
}

TEST_F(ButtonTest, AnimatedHoverMovesOverFramesAndSnapsWithoutAnimations) {
  SystemMotionPreferences on{true, false};
  OverrideSystemMotionPreferences(&on);
  auto b = MakeButton();
  b->SetAnimateHover(true);
  b->SetHovered(true);
  EXPECT_TRUE(b->Scheduled());
  EXPECT_TRUE(b->AdvanceMotion(0.03));
  EXPECT_GT(b->FillColor().a, 0.0f);
  while (b->AdvanceMotion(0.05)) {
  }
  EXPECT_EQ(b->FillColor(), CurrentControlTheme().controlFillHover);
  b->CancelFrames();

  SystemMotionPreferences off{false, false};
  OverrideSystemMotionPreferences(&off);
  b->SetHovered(false);
  EXPECT_FALSE(b->Scheduled());
  EXPECT_EQ(b->FillColor(), ControlFillColor());
  OverrideSystemMotionPreferences(nullptr);
}

TEST_F(ButtonTest, IconButtonIsASquareBoxAndTheBadgeIsAWarningDot) {
  auto action = std::make_shared<StatusBarIconAction>();
  action->SetIcon(kIcon);
  EXPECT_EQ(action->Measure(SizeConstraints{}), (Size{28, 28}));
  action->Arrange({100, 0, 28, 28});
  action->SetBadge(true);
  PaintFrame(*action);
  const auto icons = OfKind(DrawKind::Icon);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].rect, (Rect{106, 6, 16, 16}));
  const auto rounded = OfKind(DrawKind::RoundedRect);
  ASSERT_FALSE(rounded.empty());
  const auto& dot = rounded.back();
  EXPECT_EQ(dot.rect, (Rect{122, 2, 4, 4}));
  EXPECT_EQ(dot.color, PackColor(CurrentControlTheme().warning));
}

TEST_F(ButtonTest, IconGlyphFallsBackToPrimaryTextWhenItsTintIsTooFaint) {
  const ControlTheme& theme = CurrentControlTheme();
  auto glyph = std::make_shared<IconGlyph>(kIcon, 20);
  EXPECT_EQ(glyph->Measure(SizeConstraints{}), (Size{20, 20}));
  glyph->Arrange({0, 0, 40, 20});
  PaintFrame(*glyph);
  ASSERT_EQ(OfKind(DrawKind::Icon).size(), 1u);
  EXPECT_EQ(OfKind(DrawKind::Icon)[0].rect, (Rect{10, 0, 20, 20}));
  EXPECT_EQ(OfKind(DrawKind::Icon)[0].color, PackColor(theme.controlBorderHover));

  glyph->SetForegroundColor(theme.appBackground);
  glyph->SetContrastToken(ColorTokenOf(control_field::appBackground));
  PaintFrame(*glyph);
  EXPECT_EQ(OfKind(DrawKind::Icon)[0].color, PackColor(theme.textPrimary));
}

}  // namespace
}  // namespace qz::ui
