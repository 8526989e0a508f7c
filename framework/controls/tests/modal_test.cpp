#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "control_test_support.h"
#include "controls/button.h"
#include "controls/dialog_card.h"
#include "controls/modal.h"
#include "controls/modal_dialog.h"
#include "ui/chrome_painter.h"
#include "ui/control_theme.h"
#include "ui/motion.h"
#include "ui/render/display_list.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

using render::DrawKind;
using test::Key;
using test::PointerAt;

// A window whose root holds a focusable button and a closed dialog.
class ModalTest : public test::ControlTest {
 protected:
  void SetUp() override {
    root = std::make_shared<Element>();
    before = std::make_shared<Button>(u"Before");
    dialog = std::make_shared<ModalDialog>();
    dialog->fillsRoot = true;
    root->AddChild(before);
    root->AddChild(dialog);
    window.SetContent(root);
    Layout();
  }
  void TearDown() override {
    window.SetContent(nullptr);
    OverrideSystemMotionPreferences(nullptr);
  }
  void Layout(Rect area = {0, 0, 800, 600}) {
    root->Measure(SizeConstraints::Exact(area.width, area.height));
    root->Arrange(area);
    before->Arrange({10, 10, 80, 30});
  }

  test::TestWindow window;
  std::shared_ptr<Element> root;
  std::shared_ptr<Button> before;
  std::shared_ptr<ModalDialog> dialog;
};

TEST_F(ModalTest, FocusIsRememberedOnceAndGivenBackOnClose) {
  ASSERT_TRUE(before->Focus());
  dialog->Open(u"Applying Gain", u"Updating the selected audio and its graphs.");
  EXPECT_TRUE(dialog->HasFocus());
  EXPECT_EQ(SavedModalFocus(*dialog), before.get());
  // Reopening while the focus is inside keeps the first remembered element.
  dialog->Open(u"Again", u"");
  EXPECT_EQ(SavedModalFocus(*dialog), before.get());
  int closes = 0;
  dialog->onClose = [&] {
    ++closes;
    EXPECT_TRUE(before->HasFocus());  // focus is back before the callback runs
    EXPECT_FALSE(dialog->IsOpen());
  };
  EXPECT_TRUE(dialog->OnKeyDown(Key(kVkEscape)));
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(dialog->visible);
  EXPECT_EQ(SavedModalFocus(*dialog), nullptr);
}

TEST_F(ModalTest, NothingFocusedOrAGoneElementRestoresNothing) {
  dialog->Open(u"T", u"");
  EXPECT_EQ(SavedModalFocus(*dialog), nullptr);
  ASSERT_TRUE(dialog->HasFocus());
  dialog->Close();
  EXPECT_FALSE(before->HasFocus());
  EXPECT_EQ(window.focusedElement, nullptr);  // nothing stays focused in the hidden dialog

  auto doomed = std::make_shared<Button>(u"Gone");
  root->InsertChild(0, doomed);
  ASSERT_TRUE(doomed->Focus());
  dialog->Open(u"T", u"");
  root->RemoveChild(doomed);
  doomed.reset();
  dialog->Close();
  EXPECT_EQ(SavedModalFocus(*dialog), nullptr);
  EXPECT_EQ(window.focusedElement, nullptr);
}

TEST_F(ModalTest, TabStaysInsideTheOpenDialog) {
  ASSERT_TRUE(before->Focus());
  dialog->Open(u"T", u"");
  Layout();
  EXPECT_EQ(window.ActiveModalScope(), dialog.get());
  (void)window.MoveFocus(false);  // the dialog is the only stop in its scope
  EXPECT_FALSE(before->HasFocus());
  dialog->Close();
  EXPECT_EQ(window.ActiveModalScope(), nullptr);
}

TEST_F(ModalTest, ClosedDialogTakesNoInputAndPaintsNothing) {
  EXPECT_EQ(dialog->HitTest({400, 300}), nullptr);
  EXPECT_FALSE(dialog->OnKeyDown(Key(kVkEscape)));
  EXPECT_FALSE(dialog->OnPointerDown(PointerAt(400, 300)));
  dialog->visible = true;  // even when shown by mistake
  PaintFrame(*dialog);
  EXPECT_TRUE(list.Commands().empty());
  dialog->visible = false;

  dialog->Open(u"T", u"");
  Layout();
  EXPECT_EQ(dialog->HitTest({1, 1}), dialog.get());
  EXPECT_TRUE(dialog->OnPointerDown(PointerAt(1, 1, 2)));  // swallowed
  EXPECT_TRUE(dialog->OnKeyDown(Key(kVkA)));
  PaintFrame(*dialog);
  ASSERT_FALSE(list.Commands().empty());
  EXPECT_EQ(list.Commands()[0].rect, (Rect{0, 0, 800, 600}));
  EXPECT_EQ(list.Commands()[0].color, PackColor(CurrentControlTheme().scrim));
}

TEST_F(ModalTest, KeyboardTargetsCycleAndActivate) {
  int first = 0;
  int second = 0;
  dialog->action1Label = u"Retry";
  dialog->onAction1 = [&] { ++first; };
  dialog->action2Label = u"Details";
  dialog->onAction2 = [&] { ++second; };
  dialog->Open(u"T", u"");
  EXPECT_EQ(dialog->keyboardTarget, 1);
  EXPECT_TRUE(dialog->OnKeyDown(Key(kVkReturn)));
  EXPECT_EQ(first, 1);
  EXPECT_TRUE(dialog->IsOpen());  // actions leave the dialog open
  ASSERT_TRUE(dialog->OnKeyDown(Key(kVkTab)));
  EXPECT_EQ(dialog->keyboardTarget, 2);
  ASSERT_TRUE(dialog->OnKeyDown(Key(kVkSpace)));
  EXPECT_EQ(second, 1);
  ASSERT_TRUE(dialog->OnKeyDown(Key(kVkTab)));
  EXPECT_EQ(dialog->keyboardTarget, 0);
  ASSERT_TRUE(dialog->OnKeyDown(Key(kVkTab)));
  EXPECT_EQ(dialog->keyboardTarget, 1);
  ASSERT_TRUE(dialog->OnKeyDown(Key(kVkTab, kModShift)));
  EXPECT_EQ(dialog->keyboardTarget, 0);

  // A target no longer offered counts as the first position.
  dialog->onAction2 = nullptr;
  dialog->keyboardTarget = 2;
  ASSERT_TRUE(dialog->OnKeyDown(Key(kVkTab)));
  EXPECT_EQ(dialog->keyboardTarget, 0);  // the second of (1, 0)
  dialog->keyboardTarget = 2;
  ASSERT_TRUE(dialog->OnKeyDown(Key(kVkTab, kModShift)));
  EXPECT_EQ(dialog->keyboardTarget, 0);  // the last of (1, 0)
}

TEST_F(ModalTest, WithoutClosingOrActionsTabAndEnterDoNothingAndNoRingIsDrawn) {
  int closes = 0;
  dialog->onClose = [&] { ++closes; };
  dialog->Open(u"T", u"");
  dialog->SetClosable(false);
  EXPECT_EQ(dialog->keyboardTarget, -1);
  Layout();
  EXPECT_TRUE(dialog->OnKeyDown(Key(kVkTab)));
  EXPECT_EQ(dialog->keyboardTarget, -1);
  EXPECT_TRUE(dialog->OnKeyDown(Key(kVkReturn)));
  EXPECT_TRUE(dialog->OnKeyDown(Key(kVkEscape)));
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_EQ(closes, 0);
  window.SetFocusCuesVisible(true);
  PaintFrame(*dialog);
  EXPECT_TRUE(Parts(ChromePart::FocusRing).empty());
}

TEST_F(ModalTest, PointerActivatesOnlyWhereItWasPressed) {
  int closes = 0;
  int actions = 0;
  dialog->onClose = [&] { ++closes; };
  dialog->action1Label = u"Go";
  dialog->onAction1 = [&] { ++actions; };
  dialog->Open(u"T", u"");
  Layout();
  const Rect close = dialog->closeRect;
  const Rect go = dialog->action1Rect;
  // Hovering changes colours only.
  ASSERT_TRUE(dialog->OnPointerMove(PointerAt(close.x + 2, close.y + 2)));
  EXPECT_TRUE(dialog->closeHovered);
  // Pressed on the action, released on close: nothing.
  ASSERT_TRUE(dialog->OnPointerDown(PointerAt(go.x + 2, go.y + 2)));
  ASSERT_TRUE(dialog->OnPointerUp(PointerAt(close.x + 2, close.y + 2)));
  EXPECT_EQ(actions + closes, 0);
  ASSERT_TRUE(dialog->OnPointerDown(PointerAt(go.x + 2, go.y + 2)));
  ASSERT_TRUE(dialog->OnPointerUp(PointerAt(go.x + 3, go.y + 3)));
  EXPECT_EQ(actions, 1);
  ASSERT_TRUE(dialog->OnPointerDown(PointerAt(close.x + 2, close.y + 2)));
  EXPECT_TRUE(dialog->closePressed);
  ASSERT_TRUE(dialog->OnPointerUp(PointerAt(close.x + 2, close.y + 2)));
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(dialog->IsOpen());
}

TEST_F(ModalTest, CloseCallbackMayReopenOrDestroyTheDialog) {
  int reopened = 0;
  dialog->onClose = [&] {
    if (reopened++ == 0) dialog->Open(u"Second", u"");
  };
  dialog->Open(u"First", u"");
  ASSERT_TRUE(dialog->OnKeyDown(Key(kVkEscape)));
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_EQ(dialog->title, u"Second");

  // An owner that drops the dialog inside the callback.
  ModalDialog* raw = dialog.get();
  raw->onClose = [&] {
    root->RemoveChild(dialog);
    dialog.reset();
  };
  EXPECT_TRUE(raw->OnKeyDown(Key(kVkEscape)));
  EXPECT_EQ(dialog, nullptr);
}

TEST_F(ModalTest, ProgressFillIsAtLeastTwoPercentAndTheStillSweepStandsAt012) {
  SystemMotionPreferences off{false, false};
  OverrideSystemMotionPreferences(&off);
  dialog->Open(u"T", u"");
  dialog->SetBusy(true);
  EXPECT_FALSE(dialog->Scheduled());
  Layout();
  PaintFrame(*dialog);
  EXPECT_FALSE(dialog->Scheduled());
  const auto tracks = Parts(ChromePart::ProgressTrack);
  const auto fills = Parts(ChromePart::ProgressFill);
  ASSERT_EQ(tracks.size(), 1u);
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_FLOAT_EQ(fills[0].rect.width, tracks[0].rect.width * 0.02f);
  // The middle segment of the first sweep bar sits at phase 0.12.
  const float t = tracks[0].rect.width;
  const float length = std::clamp(0.32f * t, CurrentControlTheme().spaceXS, CurrentControlTheme().spaceL);
  const float edge = std::max(0.24f * length, 1.0f);
  const float x = tracks[0].rect.x - length + (2 * length + t) * 0.12f;
  bool found = false;
  for (const auto& c : OfKind(DrawKind::FillRect)) found = found || std::abs(c.rect.x - (x + edge)) < 0.01f;
  EXPECT_TRUE(found);
  bool working = false;
  for (const auto& text : Texts()) working = working || text.text == u"Working...";
  EXPECT_TRUE(working);

  dialog->SetProgress(std::numeric_limits<float>::quiet_NaN(), u"");
  EXPECT_EQ(dialog->progress, 0.0f);
  dialog->SetProgress(3.0f, u"Processing audio... 100%");
  EXPECT_EQ(dialog->progress, 1.0f);
  EXPECT_EQ(dialog->status, u"Processing audio... 100%");
}

TEST_F(ModalTest, SweepRunsOnlyWhileBusyOpenAndAnimated) {
  SystemMotionPreferences on{true, false};
  OverrideSystemMotionPreferences(&on);
  dialog->Open(u"T", u"");
  dialog->SetBusy(true);
  EXPECT_TRUE(dialog->Scheduled());
  EXPECT_TRUE(dialog->AdvanceMotion(0.675));
  EXPECT_NEAR(dialog->sweepPhase, 0.5f, 1e-4f);
  EXPECT_TRUE(dialog->AdvanceMotion(0.81));
  EXPECT_NEAR(dialog->sweepPhase, 0.1f, 1e-4f);
  dialog->Close();
  EXPECT_FALSE(dialog->Scheduled());
  EXPECT_FALSE(dialog->AdvanceMotion(0.1));
}

TEST_F(ModalTest, MessageModeCardHeightFollowsTheLines) {
  struct Case {
    int lines;
    float windowHeight;
    float height;
  };
  const Case cases[] = {{3, 600, 260}, {20, 800, 420}, {20, 208, 160}};
  dialog->messageMode = true;
  for (const Case& c : cases) {
    std::u16string text = u"line";
    for (int i = 1; i < c.lines; ++i) text += u"\nline";
    dialog->Open(u"T", text);
    Layout({0, 0, 800, c.windowHeight});
    EXPECT_FLOAT_EQ(dialog->cardRect.height, c.height) << c.lines << " " << c.windowHeight;
    EXPECT_FLOAT_EQ(dialog->cardRect.width, 620);
    EXPECT_FLOAT_EQ(dialog->action1Rect.width, 132);
  }
}

TEST_F(ModalTest, CodeSquareOf21ModulesUses7UnitModules) {
  dialog->Open(u"Scan", u"");
  dialog->codeSize = 21;
  dialog->codeModules.assign(21 * 21, 0);
  dialog->codeModules[0] = 1;
  Layout({0, 0, 1000, 800});
  EXPECT_FLOAT_EQ(dialog->cardRect.width, 620);
  EXPECT_FLOAT_EQ(dialog->cardRect.height, 520);
  PaintFrame(*dialog);
  const ControlTheme& theme = CurrentControlTheme();
  Rect square;
  Rect module;
  for (const auto& c : OfKind(DrawKind::FillRect)) {
    if (c.color == PackColor(theme.qrLight)) square = c.rect;
    if (c.color == PackColor(theme.qrDark)) module = c.rect;
  }
  EXPECT_FLOAT_EQ(square.width, 203);
  EXPECT_EQ(module, (Rect{square.x + 28, square.y + 28, 7, 7}));
}

TEST_F(ModalTest, CloseLabelAndFocusRingOnTheKeyboardTarget) {
  dialog->Open(u"T", u"");
  dialog->SetCloseLabel(u"");
  EXPECT_EQ(dialog->closeLabel, u"Close");
  dialog->SetCloseLabel(u"Done");
  Layout();
  window.SetFocusCuesVisible(true);
  PaintFrame(*dialog);
  const auto rings = Parts(ChromePart::FocusRing);
  ASSERT_EQ(rings.size(), 1u);
  const float g = CurrentControlTheme().spaceXXS;
  const Rect c = dialog->closeRect;
  EXPECT_EQ(rings[0].rect, (Rect{c.x - g, c.y - g, c.width + 2 * g, c.height + 2 * g}));
  bool drawn = false;
  for (const auto& t : Texts()) drawn = drawn || t.text == u"Done";
  EXPECT_TRUE(drawn);
}

TEST_F(ModalTest, DialogCardPlacesTitleAndBodyAndAScrimParentFades) {
  auto overlay = std::make_shared<Element>();
  overlay->SetBackgroundToken(ColorTokenOf(control_field::scrim));
  auto card = std::make_shared<DialogCard>();
  auto titleLabel = std::make_shared<Element>();
  auto body = std::make_shared<Element>();
  card->AddChild(titleLabel);
  card->AddChild(body);
  card->SetTitle(u"Export");
  EXPECT_EQ(card->accessibleName, u"Export");
  card->SetTitleElement(titleLabel, 20);
  card->SetBodyElement(body, 4);
  const ControlTheme& theme = CurrentControlTheme();
  EXPECT_TRUE(titleLabel->anchors.enabled);
  EXPECT_EQ(titleLabel->anchors.left, 20);
  EXPECT_EQ(titleLabel->anchors.top, theme.spaceM);
  EXPECT_EQ(titleLabel->anchors.height, theme.spaceXS + theme.fontSizeTitle);
  EXPECT_EQ(body->anchors.top, DialogContentTop() + 4);
  EXPECT_EQ(DialogContentTop(), theme.spaceM + theme.fontSizeTitle + theme.spaceS);

  overlay->AddChild(card);
  EXPECT_EQ(overlay->presentationMotion, nullptr);
  root->AddChild(overlay);
  EXPECT_NE(overlay->presentationMotion, nullptr);

  card->Arrange({100, 100, 300, 200});
  PaintFrame(*card);
  const auto surfaces = Parts(ChromePart::Surface);
  ASSERT_FALSE(surfaces.empty());
  EXPECT_EQ(surfaces[0].elevation, 4);
  EXPECT_EQ(surfaces[0].cornerRadius, theme.cardCornerRadius);
}

TEST_F(ModalTest, PlaceCenteredKeepsTheMarginAndAnUnsetSizeFills) {
  auto e = std::make_shared<Element>();
  EXPECT_EQ(PlaceCentered(*e, {500, 0}, {0, 0, 400, 300}, 20), (Size{360, 260}));
  EXPECT_EQ(PlaceCentered(*e, {100, 50}, {0, 0, 400, 300}, -5), (Size{100, 50}));
  EXPECT_EQ(e->anchors.minX, 0.5f);
  EXPECT_EQ(e->anchors.pivotY, 0.5f);
  e->dirtyFlags = 0;
  (void)PlaceCentered(*e, {100, 50}, {0, 0, 400, 300}, 0);
  EXPECT_EQ(e->dirtyFlags, 0u);
}

}  // namespace
}  // namespace qz::ui
