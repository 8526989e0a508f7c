// The combo box's list as a real popup menu of a framework window on the
// null display, chosen from the keyboard; the owner's choice callback
// removes the combo box from the form (run under the sanitizer build too).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "controls/combo_box.h"
#include "platform/menu_session.h"
#include "platform/popup_menu.h"
#include "platform/tests/headless_window.h"
#include "platform/tests/menu_test_support.h"
#include "platform/top_level_window.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

class ComboBoxPopupTest : public testing::Test {
 protected:
  void TearDown() override {
    SetMenuSessionHook(nullptr);
    ThreadNull().RestoreDefaults();
  }
};

TEST_F(ComboBoxPopupTest, AKeyboardChoiceThatRemovesTheComboBoxIsSafe) {
  auto root = std::make_shared<Element>();
  auto combo = ComboBox::Create();
  combo->SetItems({u"Linear", u"Ease In", u"Ease Out"});
  combo->SetSelectedIndex(0, false);
  root->AddChild(combo);
  auto window = MakeMenuOwner(root);
  ASSERT_TRUE(window);
  combo->Arrange(Rect{10, 10, 160, 30});
  ASSERT_TRUE(combo->Focus());

  std::vector<int> chosen;
  std::weak_ptr<ComboBox> weak = combo;
  combo->onSelectionChanged = [&](int index) {
    chosen.push_back(index);
    root->RemoveChild(combo.get());  // the owner rebuilds its form
    combo.reset();
  };
  bool checkedCurrent = false;
  SessionScript script({Shown(0), Do([&](TrackedMenuSession& s) {
                          const PopupMenu* menu = s.LevelMenu(0);
                          checkedCurrent = menu->items.size() == 3 && menu->items[0].checked;
                        }),
                        Press(kVkDown), Press(kVkDown), Press(kVkReturn)});
  KeyEvent space;
  space.virtualKey = kVkSpace;
  EXPECT_TRUE(weak.lock()->OnKeyDown(space));
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(checkedCurrent);
  EXPECT_EQ(chosen, std::vector<int>{1});
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace qz::ui
