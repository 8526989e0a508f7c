// Input-method compositions reach the framework's text box and text area
// through a window's routing on the null display: shown in place while
// composing, committed as one edit, dropped when the input method cancels.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "controls/text_area.h"
#include "controls/text_box.h"
#include "platform/tests/headless_window.h"
#include "platform/tests/menu_test_support.h"
#include "platform/top_level_window.h"

namespace qz::ui {
namespace {

class TextControlImeTest : public testing::Test {
 protected:
  void TearDown() override { ThreadNull().RestoreDefaults(); }
};

TEST_F(TextControlImeTest, CompositionsAreShownCommittedAndCancelledInBothControls) {
  auto root = std::make_shared<Element>();
  auto box = TextBox::Create();
  auto area = TextArea::Create();
  root->AddChild(box);
  root->AddChild(area);
  auto window = MakeMenuOwner(root);
  ASSERT_TRUE(window);
  box->Arrange(Rect{10, 10, 200, 30});
  area->Arrange(Rect{10, 50, 200, 100});

  struct Control {
    const char* name;
    Element* element;
    TextEditModel* model;
  };
  const Control controls[] = {{"text box", box.get(), box.get()}, {"text area", area.get(), area.get()}};
  for (const Control& c : controls) {
    ASSERT_TRUE(c.element->Focus()) << c.name;
    c.model->SetSelection(0, 0);
    window->RouteCompositionStart();
    window->RouteComposition(u"\u306B\u307B", 2);
    EXPECT_TRUE(c.model->HasComposition()) << c.name;
    EXPECT_EQ(c.model->DisplayText(), u"\u306B\u307B") << c.name;
    EXPECT_EQ(c.model->Text(), u"") << c.name;
    window->RouteCompositionCommit(u"\u65E5\u672C");
    window->RouteCompositionEnd();
    EXPECT_EQ(c.model->Text(), u"\u65E5\u672C") << c.name;
    EXPECT_EQ(c.model->Caret(), 2u) << c.name;

    window->RouteCompositionStart();
    window->RouteComposition(u"x", 1);
    window->RouteComposition(u"", 0);  // the input method cancelled it
    window->RouteCompositionEnd();
    EXPECT_FALSE(c.model->HasComposition()) << c.name;
    EXPECT_EQ(c.model->Text(), u"\u65E5\u672C") << c.name;
  }
}

}  // namespace
}  // namespace qz::ui
