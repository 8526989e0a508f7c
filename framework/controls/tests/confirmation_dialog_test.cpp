#include "controls/confirmation_dialog.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "controls/modal.h"
#include "foundation/theme_state.h"
#include "ui/control_theme.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

using test::Key;
using test::PointerAt;

// A window whose root holds a focusable button and the closed dialog.
class ConfirmationTest : public test::ControlTest {
 protected:
  void SetUp() override {
    root = std::make_shared<Element>();
    before = std::make_shared<Button>(u"Delete track");
    dialog = std::make_shared<ConfirmationDialog>();
    dialog->fillsRoot = true;
    root->AddChild(before);
    root->AddChild(dialog);
    window.SetContent(root);
    dialog->onContinue = [this] { log.push_back("continue"); };
    dialog->onAlternative = [this] { log.push_back("alternative"); };
    dialog->onCancel = [this] { log.push_back("cancel"); };
    dialog->onClose = [this] { log.push_back("close"); };
    ASSERT_TRUE(before->Focus());
  }
  void TearDown() override { window.SetContent(nullptr); }

  void Layout(float width = 800, float height = 600) {
    root->Measure(SizeConstraints::Exact(width, height));
    root->Arrange({0, 0, width, height});
    before->Arrange({10, 10, 80, 30});
  }
  // The window's key routing: the focused element first, then its
  // ancestors.
  bool Route(const KeyEvent& key) {
    for (Element* e = window.focusedElement; e; e = e->parent) {
      if (e->OnKeyDown(key)) return true;
    }
    return false;
  }

  test::TestWindow window;
  std::shared_ptr<Element> root;
  std::shared_ptr<Button> before;
  std::shared_ptr<ConfirmationDialog> dialog;
  std::vector<std::string> log;
};

TEST_F(ConfirmationTest, EscapeCancelsAndGivesTheFocusBackFirst) {
  dialog->onClose = [this] {
    log.push_back("close");
    EXPECT_TRUE(before->HasFocus());
  };
  dialog->Show(u"Delete track?", u"The track holds clips.", u"", u"");
  EXPECT_TRUE(dialog->HasFocus());
  EXPECT_EQ(dialog->continueButton->Caption(), u"Continue");
  EXPECT_EQ(dialog->accessibleName, u"Delete track?. The track holds clips.");
  EXPECT_TRUE(dialog->OnKeyDown(Key(kVkEscape)));
  EXPECT_EQ(log, (std::vector<std::string>{"close", "cancel"}));
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_FALSE(dialog->OnKeyDown(Key(kVkEscape)));
}

TEST_F(ConfirmationTest, EnterConfirmsUnlessTheFormIsDestructive) {
  dialog->Show(u"T", u"M", u"Delete", u"Keep");
  EXPECT_TRUE(dialog->OnKeyDown(Key(kVkReturn)));
  EXPECT_EQ(log, (std::vector<std::string>{"close", "continue"}));
  log.clear();
  dialog->ShowDestructive(u"T", u"M", u"Delete", u"");
  EXPECT_EQ(dialog->continueButton->FillColor(), CurrentControlTheme().danger);
  EXPECT_TRUE(dialog->cancelButton->HasFocus());
  EXPECT_TRUE(dialog->OnKeyDown(Key(kVkReturn)));
  EXPECT_EQ(log, (std::vector<std::string>{"close", "cancel"}));
}

TEST_F(ConfirmationTest, ThroughRoutingTheFocusedButtonTakesEnterFirst) {
  dialog->Show(u"T", u"M", u"", u"");
  Layout();
  // Focus on Cancel: the button takes Enter and cancels.
  ASSERT_TRUE(dialog->cancelButton->Focus());
  EXPECT_TRUE(Route(Key(kVkReturn)));
  EXPECT_EQ(log, (std::vector<std::string>{"close", "cancel"}));
  EXPECT_TRUE(before->HasFocus());
  // With the dialog itself focused Enter confirms.
  log.clear();
  dialog->Show(u"T", u"M", u"", u"");
  ASSERT_TRUE(dialog->HasFocus());
  EXPECT_TRUE(Route(Key(kVkReturn)));
  EXPECT_EQ(log, (std::vector<std::string>{"close", "continue"}));
  // Plain Tab is left to the window, Ctrl+Tab swallowed, anything else too.
  dialog->Show(u"T", u"M", u"", u"");
  EXPECT_FALSE(dialog->OnKeyDown(Key(kVkTab)));
  EXPECT_FALSE(dialog->OnKeyDown(Key(kVkTab, kModShift)));
  EXPECT_TRUE(dialog->OnKeyDown(Key(kVkTab, kModCtrl)));
  EXPECT_TRUE(dialog->OnKeyDown(Key(kVkA)));
  EXPECT_TRUE(dialog->IsOpen());
}

TEST_F(ConfirmationTest, TabStaysAmongTheDialogsButtons) {
  dialog->Show(u"T", u"M", u"", u"");
  Layout();
  window.SetFocusCuesVisible(true);
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(window.MoveFocus(false));
    Element* focused = window.focusedElement;
    EXPECT_TRUE(focused == dialog->continueButton.get() || focused == dialog->cancelButton.get()) << i;
  }
}

TEST_F(ConfirmationTest, ClickOutsideTheCardCancelsAndInsideDoesNothing) {
  dialog->Show(u"T", u"M", u"", u"");
  Layout();
  const Rect card = dialog->card->bounds;
  ASSERT_GT(card.width, 0.0f);
  EXPECT_EQ(dialog->HitTest({5, 5}), dialog.get());
  EXPECT_TRUE(dialog->OnPointerDown(PointerAt(card.x + 5, card.y + 5)));
  EXPECT_TRUE(dialog->OnPointerUp(PointerAt(card.x + 5, card.y + 5)));
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_TRUE(dialog->OnPointerUp(PointerAt(5, 5, 2)));
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_TRUE(dialog->OnPointerUp(PointerAt(5, 5)));
  EXPECT_EQ(log, (std::vector<std::string>{"close", "cancel"}));
  EXPECT_EQ(dialog->HitTest({5, 5}), nullptr);
}

TEST_F(ConfirmationTest, CallbacksMayReopenTheDialog) {
  int reopened = 0;
  dialog->onContinue = [&] {
    if (reopened++ == 0) dialog->Show(u"Second", u"Again", u"", u"");
  };
  dialog->Show(u"First", u"M", u"", u"");
  dialog->Confirm();
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_EQ(dialog->title, u"Second");
  EXPECT_EQ(SavedModalFocus(*dialog), before.get());

  dialog->onClose = [&] { dialog->ShowMessage(u"Third", u"", u""); };
  dialog->Cancel();
  EXPECT_TRUE(dialog->IsOpen());
  EXPECT_EQ(dialog->title, u"Third");
}

TEST_F(ConfirmationTest, MessageFormHasOneButtonAndEscapeOnlyCloses) {
  dialog->ShowMessage(u"Export finished", u"The file is ready.", u"");
  EXPECT_EQ(dialog->continueButton->Caption(), u"OK");
  EXPECT_FALSE(dialog->cancelButton->visible);
  EXPECT_FALSE(dialog->alternativeButton->visible);
  EXPECT_TRUE(dialog->OnKeyDown(Key(kVkEscape)));
  EXPECT_EQ(log, (std::vector<std::string>{"close"}));
}

TEST_F(ConfirmationTest, ThreeWayFormShowsTheAlternative) {
  dialog->ShowThreeWay(u"Save changes?", u"", u"Save", u"", u"");
  EXPECT_TRUE(dialog->alternativeButton->visible);
  EXPECT_EQ(dialog->alternativeButton->Caption(), u"Alternative");
  Layout(1000, 700);
  EXPECT_FLOAT_EQ(dialog->card->bounds.width, 560 * UiScale());
  dialog->alternativeButton->onClick();
  EXPECT_EQ(log, (std::vector<std::string>{"close", "alternative"}));
}

TEST_F(ConfirmationTest, CardWidthFollowsTheWindow) {
  const float s = UiScale();
  dialog->Show(u"T", u"A message that is long enough to wrap over more than one line of the card", u"", u"");
  Layout(300, 600);
  EXPECT_FLOAT_EQ(dialog->card->bounds.width, std::max(300 - 48 * s, 240 * s));
  Layout(800, 600);
  const Rect card = dialog->card->bounds;
  EXPECT_FLOAT_EQ(card.width, 440 * s);
  EXPECT_FLOAT_EQ(card.x, (800 - card.width) / 2);
  // The buttons sit at the card's bottom right, the message below the title
  // (offsets inside the card's border).
  const float border = CurrentControlTheme().borderWidth;
  const Rect row = dialog->actions->bounds;
  EXPECT_FLOAT_EQ(row.Bottom(), card.Bottom() - border - CurrentControlTheme().spaceM);
  EXPECT_LE(row.Right(), card.Right());
  EXPECT_FLOAT_EQ(dialog->messageLabel->bounds.y, card.y + border + DialogContentTop());
  EXPECT_EQ(dialog->titleLabel->Text(), u"T");
}

TEST_F(ConfirmationTest, ACallbackThatDropsTheDialogIsSafe) {
  ConfirmationDialog* raw = dialog.get();
  std::shared_ptr<Button> cancel = dialog->cancelButton;
  dialog->onCancel = [&] {
    root->RemoveChild(dialog);
    dialog.reset();
  };
  raw->Show(u"T", u"M", u"", u"");
  cancel->onClick();
  EXPECT_EQ(dialog, nullptr);
  EXPECT_FALSE(cancel->onClick);
}

}  // namespace
}  // namespace qz::ui
