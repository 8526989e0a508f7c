#include "controls/check_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "foundation/color.h"
#include "ui/control_theme.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

using test::Key;
using test::PointerAt;

class CheckBoxTest : public test::ControlTest {
 protected:
  void SetUp() override {
    box = std::make_shared<CheckBox>(u"Loop playback");
    box->onToggled = [this](bool on) { toggles.push_back(on); };
    root = std::make_shared<Element>();
    root->AddChild(box);
    window.SetContent(root);
    Place(*root, {0, 0, 400, 100});
    box->Arrange(Rect{10, 10, 150, 24});
  }
  void TearDown() override { window.SetContent(nullptr); }

  test::TestWindow window;
  std::shared_ptr<Element> root;
  std::shared_ptr<CheckBox> box;
  std::vector<bool> toggles;
};

TEST_F(CheckBoxTest, OnlyAReleaseInsideToggles) {
  struct Case {
    std::vector<Point> moves;
    Point release;
    bool toggles;
  };
  const Case cases[] = {
      {{}, {20, 20}, true},
      {{{300, 20}}, {300, 20}, false},          // left and released outside
      {{{300, 20}, {20, 20}}, {20, 20}, true},  // came back before the release
      {{}, {160, 20}, false},                   // the right edge is outside
  };
  for (const Case& c : cases) {
    toggles.clear();
    ASSERT_TRUE(box->OnPointerDown(PointerAt(20, 20)));
    for (Point p : c.moves) EXPECT_TRUE(box->OnPointerMove(PointerAt(p.x, p.y)));
    EXPECT_TRUE(box->OnPointerUp(PointerAt(c.release.x, c.release.y)));
    EXPECT_EQ(toggles.size(), c.toggles ? 1u : 0u);
  }
  EXPECT_FALSE(box->OnPointerUp(PointerAt(20, 20)));  // no press
  EXPECT_FALSE(box->OnPointerDown(PointerAt(20, 20, 2)));
}

TEST_F(CheckBoxTest, SetCheckedIsQuietAndKeysToggleOnce) {
  box->SetChecked(true);
  EXPECT_TRUE(toggles.empty());
  EXPECT_TRUE(box->OnKeyDown(Key(kVkSpace)));
  EXPECT_EQ(toggles, std::vector<bool>{false});
  EXPECT_TRUE(box->OnKeyDown(Key(kVkReturn)));
  EXPECT_FALSE(box->OnKeyDown(Key(kVkTab)));
  EXPECT_EQ(toggles, (std::vector<bool>{false, true}));
  root->SetEnabled(false);
  EXPECT_FALSE(box->OnKeyDown(Key(kVkSpace)));
  EXPECT_FALSE(box->OnPointerDown(PointerAt(20, 20)));
}

TEST_F(CheckBoxTest, ADisabledCheckedBoxDrawsItsMarkInTheDisabledFieldColour) {
  box->SetChecked(true);
  box->SetEnabled(false);
  PaintFrame(*box);
  const ControlTheme& theme = CurrentControlTheme();
  const auto boxes = Parts(ChromePart::InputField);
  const auto marks = Parts(ChromePart::CheckMark);
  ASSERT_EQ(boxes.size(), 1u);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(boxes[0].fill, theme.fillDisabled);
  EXPECT_EQ(marks[0].stroke, theme.fieldBackgroundDisabled);
  EXPECT_EQ(Parts(ChromePart::Overlay).size(), 1u);
}

TEST_F(CheckBoxTest, AToggleCallbackMayDestroyTheBox) {
  std::weak_ptr<CheckBox> weak = box;
  box->onToggled = [&](bool) {
    root->RemoveChild(box.get());
    box.reset();
  };
  EXPECT_TRUE(weak.lock()->OnKeyDown(Key(kVkSpace)));
  EXPECT_TRUE(weak.expired());
}

class PathFieldTest : public test::ControlTest {
 protected:
  std::shared_ptr<PathField> Make(int mode, Rect rect) {
    auto field = std::make_shared<PathField>(mode);
    field->Measure(SizeConstraints{});
    field->Arrange(rect);
    return field;
  }
};

TEST_F(PathFieldTest, ModesChooseOverflowAndTheButtonsNames) {
  struct Case {
    int mode;
    std::int32_t overflow;
    const char16_t* name;
  };
  const Case cases[] = {{0, 2, u"Browse for File"}, {1, 2, u"Browse for Folder"}, {2, 1, u"Choose Output File"}};
  for (const Case& c : cases) {
    auto field = Make(c.mode, {0, 0, 300, 30});
    EXPECT_EQ(field->PathBox()->overflowMode, c.overflow);
    EXPECT_EQ(field->BrowseButton()->accessibleName, c.name);
  }
}

TEST_F(PathFieldTest, ANarrowFieldGivesItsWholeWidthToTheButton) {
  const float button = CurrentControlTheme().buttonHeight;
  auto narrow = Make(0, {0, 0, button - 1.0f, 30});
  EXPECT_EQ(narrow->PathBox()->bounds.width, 0.0f);
  EXPECT_EQ(narrow->BrowseButton()->bounds.width, button - 1.0f);
  auto wide = Make(0, {0, 0, 300, 30});
  EXPECT_EQ(wide->BrowseButton()->bounds.width, button);
  EXPECT_EQ(wide->PathBox()->bounds.width, 300 - button - CurrentControlTheme().spaceXXS);
}

TEST_F(PathFieldTest, PathChangesAreReportedOnlyWhenTheTextDiffersAndBrowseOnlyAsks) {
  auto field = Make(0, {0, 0, 300, 30});
  std::vector<std::u16string> paths;
  field->onPathChanged = [&](const std::u16string& p) { paths.push_back(p); };
  field->SetPath(u"/tmp/a.mov");
  field->SetPath(u"/tmp/a.mov");
  EXPECT_EQ(paths, std::vector<std::u16string>{u"/tmp/a.mov"});
  EXPECT_EQ(field->PathRef(), u"/tmp/a.mov");

  const Rect b = field->BrowseButton()->bounds;
  const PointerEvent at = PointerAt(b.x + 2, b.y + 2);
  EXPECT_TRUE(field->BrowseButton()->OnPointerDown(at));
  EXPECT_TRUE(field->BrowseButton()->OnPointerUp(at));  // without onBrowse: nothing
  int browses = 0;
  field->onBrowse = [&] { ++browses; };
  EXPECT_TRUE(field->BrowseButton()->OnPointerDown(at));
  EXPECT_TRUE(field->BrowseButton()->OnPointerUp(at));
  EXPECT_EQ(browses, 1);
  EXPECT_EQ(paths.size(), 1u);
}

}  // namespace
}  // namespace qz::ui
