// The stock confirmation dialog inside a framework window on the null
// display: keys reach it through the window's routing, where the focused
// button takes a key before the dialog does.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/confirmation_dialog.h"
#include "platform/tests/headless_window.h"
#include "platform/top_level_window.h"
#include "ui/element.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

class ConfirmationRoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window = std::make_unique<TopLevelWindow>();
    WindowOptions options;
    options.noRenderer = true;
    options.secondary = true;
    ASSERT_TRUE(window->Create(u"qz confirmation test", 800, 600, options));
    root = std::make_shared<Element>();
    opener = std::make_shared<Element>();
    opener->focusable = true;
    dialog = std::make_shared<ConfirmationDialog>();
    dialog->fillsRoot = true;
    root->AddChild(opener);
    root->AddChild(dialog);
    window->SetContent(root);
    dialog->onContinue = [this] { log.push_back("continue"); };
    dialog->onCancel = [this] { log.push_back("cancel"); };
    ASSERT_TRUE(opener->Focus());
  }
  void TearDown() override {
    window.reset();
    ThreadNull().RestoreDefaults();
  }
  void Press(std::int32_t key, std::uint32_t modifiers = 0) {
    KeyEvent event;
    event.virtualKey = key;
    event.modifiers = modifiers;
    window->RouteKey(event, true, false);
  }

  std::unique_ptr<TopLevelWindow> window;
  std::shared_ptr<Element> root;
  std::shared_ptr<Element> opener;
  std::shared_ptr<ConfirmationDialog> dialog;
  std::vector<std::string> log;
};

TEST_F(ConfirmationRoutingTest, EnterOnTheFocusedCancelButtonCancels) {
  dialog->Show(u"Delete track?", u"The track holds clips.", u"", u"");
  ASSERT_TRUE(dialog->cancelButton->Focus());
  Press(kVkReturn);
  EXPECT_EQ(log, (std::vector<std::string>{"cancel"}));
  EXPECT_TRUE(opener->HasFocus());
}

TEST_F(ConfirmationRoutingTest, EnterWithTheDialogFocusedConfirmsAndEscapeCancels) {
  dialog->Show(u"Delete track?", u"", u"", u"");
  ASSERT_TRUE(dialog->HasFocus());
  Press(kVkReturn);
  EXPECT_EQ(log, (std::vector<std::string>{"continue"}));
  dialog->Show(u"Delete track?", u"", u"", u"");
  Press(kVkEscape);
  EXPECT_EQ(log, (std::vector<std::string>{"continue", "cancel"}));
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_TRUE(opener->HasFocus());
}

TEST_F(ConfirmationRoutingTest, TabStaysAmongTheButtons) {
  dialog->Show(u"Delete track?", u"", u"", u"");
  for (int i = 0; i < 3; ++i) {
    Press(kVkTab);
    Element* focused = window->focusedElement;
    EXPECT_TRUE(focused == dialog->continueButton.get() || focused == dialog->cancelButton.get()) << i;
  }
  EXPECT_FALSE(opener->HasFocus());
}

}  // namespace
}  // namespace qz::ui
