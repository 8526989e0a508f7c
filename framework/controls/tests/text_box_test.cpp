#include "controls/text_box.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "controls/line_stops.h"
#include "testing/fake_text_clipboard.h"
#include "testing/manual_clock.h"
#include "ui/control_theme.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

using test::Key;
using test::PointerAt;
using test::Typed;

class TextBoxTest : public test::ControlTest {
 protected:
  void SetUp() override {
    box = TextBox::Create();
    root = std::make_shared<Element>();
    root->AddChild(box);
    window.SetContent(root);
    Place(*root, {0, 0, 400, 100});
    box->Arrange(Rect{10, 10, 200, 30});
  }
  void TearDown() override { window.SetContent(nullptr); }

  void Type(std::u16string_view text) {
    for (char16_t unit : text) box->OnChar(Typed(unit));
  }
  // The x of a display position in the box (window coordinates).
  float XOf(std::size_t index) { return box->IndexRect(static_cast<std::int32_t>(index)).x; }

  test::ManualClock clock;
  test::FakeClipboard clipboard;
  test::TestWindow window;
  std::shared_ptr<Element> root;
  std::shared_ptr<TextBox> box;
};

TEST_F(TextBoxTest, KeyTableHandlesWhatTheBoxOwnsAndPassesTheRest) {
  box->SetText(u"foo, bar");
  ASSERT_TRUE(box->Focus());
  struct Case {
    KeyEvent key;
    bool handled;
    std::size_t caret;
  };
  const Case cases[] = {
      {Key(kVkHome), true, 0},
      {Key(kVkRight, kModCtrl), true, 3},
      {Key(kVkRight, kModCtrl), true, 5},
      {Key(kVkRight, kModCtrl | kModAlt), true, 6},  // Alt makes it a plain arrow
      {Key(kVkLeft, kModCtrl), true, 5},
      {Key(kVkEnd, kModShift), true, 8},
      {Key(kVkUp), false, 8},
      {Key(kVkDown), false, 8},
      {Key(kVkTab), false, 8},
      {Key(kVkPrior), false, 8},
      {Key(kVkReturn), true, 8},   // handled without onSubmit
      {Key(kVkEscape), false, 8},  // without onEscape a dialog may take it
  };
  for (const Case& c : cases) {
    EXPECT_EQ(box->OnKeyDown(c.key), c.handled) << c.key.virtualKey;
    EXPECT_EQ(box->Caret(), c.caret) << c.key.virtualKey;
  }
  EXPECT_EQ(box->Anchor(), 5u);  // Shift+End kept the anchor

  box->onEscape = [](const KeyEvent&) { return false; };
  EXPECT_FALSE(box->OnKeyDown(Key(kVkEscape)));
  box->onEscape = [](const KeyEvent&) { return true; };
  EXPECT_TRUE(box->OnKeyDown(Key(kVkEscape)));
}

TEST_F(TextBoxTest, ControlCharactersAreSwallowedAndDisabledOrReadOnlyBoxesRefuseCharacters) {
  EXPECT_TRUE(box->OnChar(Typed(u'\t')));
  EXPECT_TRUE(box->OnChar(Typed(u'\x7F')));
  EXPECT_EQ(box->Text(), u"");
  box->readOnly = true;
  EXPECT_FALSE(box->OnChar(Typed(u'a')));
  box->readOnly = false;
  root->SetEnabled(false);
  EXPECT_FALSE(box->OnChar(Typed(u'a')));
  EXPECT_FALSE(box->OnKeyDown(Key(kVkHome)));
  root->SetEnabled(true);
  EXPECT_TRUE(box->OnChar(Typed(u'a')));
  EXPECT_EQ(box->Text(), u"a");
}

TEST_F(TextBoxTest, UndoFallsBackToTheOwnerAndReadOnlyBoxesIgnoreIt) {
  int external = 0;
  box->undoExternal = [&] {
    ++external;
    return true;
  };
  EXPECT_TRUE(box->OnKeyDown(Key(kVkZ, kModCtrl)));
  EXPECT_EQ(external, 1);
  Type(u"ab");
  EXPECT_TRUE(box->OnKeyDown(Key(kVkZ, kModCtrl)));
  EXPECT_EQ(box->Text(), u"");
  EXPECT_EQ(external, 1);  // the own history came first
  EXPECT_TRUE(box->OnKeyDown(Key(kVkZ, kModCtrl | kModShift)));
  EXPECT_EQ(box->Text(), u"ab");

  box->readOnly = true;
  EXPECT_TRUE(box->OnKeyDown(Key(kVkZ, kModCtrl)));
  EXPECT_EQ(box->Text(), u"ab");
  EXPECT_EQ(external, 1);
}

TEST_F(TextBoxTest, SetTextAlwaysEmptiesTheHistoryButReportsOnlyAChange) {
  std::vector<std::u16string> changes;
  box->onChanged = [&](const std::u16string& text) { changes.push_back(text); };
  Type(u"ab");
  ASSERT_EQ(box->UndoDepth(), 1u);
  const std::uint64_t revision = box->Revision();
  box->SetText(u"ab");
  EXPECT_EQ(box->UndoDepth(), 0u);
  EXPECT_EQ(box->Revision(), revision);
  box->SetText(u"xyz");
  EXPECT_EQ(box->Caret(), 3u);
  EXPECT_EQ(changes, (std::vector<std::u16string>{u"a", u"ab", u"xyz"}));
}

TEST_F(TextBoxTest, TheClearButtonClearsOnlyOnAReleaseInsideIt) {
  box->SetText(u"hello");
  const Rect clear = box->ClearButtonRect();
  ASSERT_GT(clear.width, 0.0f);
  const Point inside{clear.x + clear.width / 2, clear.y + clear.height / 2};

  EXPECT_TRUE(box->OnPointerDown(PointerAt(inside.x, inside.y)));
  EXPECT_TRUE(box->OnPointerMove(PointerAt(0, 0)));
  EXPECT_TRUE(box->OnPointerUp(PointerAt(0, 0)));
  EXPECT_EQ(box->Text(), u"hello");

  EXPECT_TRUE(box->OnPointerDown(PointerAt(inside.x, inside.y)));
  EXPECT_TRUE(box->OnPointerUp(PointerAt(inside.x, inside.y)));
  EXPECT_EQ(box->Text(), u"");
  EXPECT_EQ(box->ClearButtonRect().width, 0.0f);  // no button on an empty text
  ASSERT_TRUE(box->Undo());
  EXPECT_EQ(box->Text(), u"hello");
}

TEST_F(TextBoxTest, DoubleClicksSelectAWordOrARunOfSpacesAndTripleClicksEverything) {
  box->SetText(u"ab   cd");
  auto click = [&](std::size_t index, int count) {
    PointerEvent e = PointerAt(XOf(index) + 1.0f, 20);  // just right of the position's edge
    e.clickCount = count;
    EXPECT_TRUE(box->OnDoubleClick(e));
  };
  click(0, 2);
  EXPECT_EQ(box->SelectionStart(), 0u);
  EXPECT_EQ(box->SelectionEnd(), 2u);
  click(3, 2);
  EXPECT_EQ(box->SelectionStart(), 2u);
  EXPECT_EQ(box->SelectionEnd(), 5u);
  click(3, 3);
  EXPECT_EQ(box->SelectionStart(), 0u);
  EXPECT_EQ(box->SelectionEnd(), 7u);
}

TEST_F(TextBoxTest, ClicksPlaceTheCaretAtTheNearestEdge) {
  box->SetText(u"abcdef");
  const float advance = XOf(1) - XOf(0);
  ASSERT_GT(advance, 0.0f);
  struct Case {
    float dx;  // from the left edge of the text
    std::int32_t index;
  };
  const Case cases[] = {{-50, 0}, {0.4f * advance, 0}, {0.5f * advance, 0}, {0.6f * advance, 1}, {1000, 6}};
  for (const Case& c : cases) EXPECT_EQ(box->IndexAtX(XOf(0) + c.dx), c.index) << c.dx;
}

TEST_F(TextBoxTest, AnUnfocusedOverflowingTextIsShownFromItsEndOrShortenedInTheMiddle) {
  box->SetText(u"0123456789abcdefghijklmnopqrstuvwxyz0123456789");

  box->overflowMode = 1;
  PaintFrame(*box);
  ASSERT_TRUE(box->Overflows());
  bool coverDrawn = false;
  for (const test::DrawnText& t : Texts()) coverDrawn |= t.text == u"...";
  EXPECT_TRUE(coverDrawn);
  EXPECT_GT(box->ScrollOffset(), 0.0f);

  box->overflowMode = 2;
  PaintFrame(*box);
  std::u16string shortened;
  for (const test::DrawnText& t : Texts()) {
    if (t.text.find(u"...") != std::u16string::npos) shortened = t.text;
  }
  ASSERT_FALSE(shortened.empty());
  EXPECT_EQ(shortened.substr(0, 3), u"012");
  EXPECT_EQ(shortened.substr(shortened.size() - 3), u"789");
  EXPECT_EQ(box->ScrollOffset(), 0.0f);
}

TEST_F(TextBoxTest, AClickIntoTheShortenedFormLandsOnTheClickedCharacterOfTheWholeText) {
  const std::u16string text = u"0123456789abcdefghijklmnopqrstuvwxyz0123456789";
  box->SetText(text);
  box->overflowMode = 2;
  PaintFrame(*box);
  std::u16string shortened;
  for (const test::DrawnText& t : Texts()) {
    if (t.text.find(u"...") != std::u16string::npos) shortened = t.text;
  }
  ASSERT_FALSE(shortened.empty());
  const std::size_t dots = shortened.find(u"...");
  const std::size_t kept = shortened.size() - dots - 3;
  // The second-to-last shown character of the kept end is that of the text.
  const float advance = XOf(1) - XOf(0);
  const float x = box->TextRect().x + advance * static_cast<float>(shortened.size() - 2) + 0.2f * advance;
  ASSERT_TRUE(box->OnPointerDown(PointerAt(x, 20)));
  EXPECT_EQ(box->Caret(), text.size() - 2);
  EXPECT_GT(kept, 2u);
  // Focused, the field scrolls to show the caret.
  PaintFrame(*box);
  EXPECT_GT(box->ScrollOffset(), 0.0f);
  EXPECT_EQ(box->Caret(), text.size() - 2);
}

TEST_F(TextBoxTest, FocusLossCommitsAPendingComposition) {
  int lost = 0;
  box->onFocusLost = [&] { ++lost; };
  ASSERT_TRUE(box->Focus());
  box->SetComposition(u"kana", 4, 0, -1, 0);
  window.SetFocusedElement(nullptr);
  EXPECT_FALSE(box->HasComposition());
  EXPECT_EQ(box->Text(), u"kana");
  EXPECT_EQ(lost, 1);
}

TEST_F(TextBoxTest, CallbacksThatDestroyTheBoxEndTheHandlerSafely) {
  const std::vector<std::function<void(TextBox&)>> triggers = {
      [](TextBox& b) { (void)b.OnChar(Typed(u'x')); },
      [](TextBox& b) { (void)b.OnKeyDown(Key(kVkReturn)); },
      [](TextBox& b) { (void)b.OnKeyDown(Key(kVkBack)); },
      [](TextBox& b) { (void)b.OnKeyDown(Key(kVkEscape)); },
  };
  for (std::size_t i = 0; i < triggers.size(); ++i) {
    box->SetText(u"abc");
    bool destroyed = false;
    auto drop = [&] {
      root->RemoveChild(box.get());
      box.reset();
      destroyed = true;
    };
    box->onChanged = [&](const std::u16string&) { drop(); };
    box->onSubmit = drop;
    box->onEscape = [&](const KeyEvent&) {
      drop();
      return true;
    };
    std::weak_ptr<TextBox> weak = box;
    triggers[i](*box);
    EXPECT_TRUE(destroyed) << i;
    EXPECT_TRUE(weak.expired()) << i;
    box = TextBox::Create();
    root->AddChild(box);
    box->Arrange(Rect{10, 10, 200, 30});
  }
}

TEST(LineStopsTest, MeasuresOncePerRevisionAndFindsPositionsByBisection) {
  test::FixedTextMeasurer measurer(10.0f);
  test::ScopedTextMeasurer installed(&measurer);
  LineStops stops;
  const std::u16string text =
      u"ab\xD83D\xDE00"
      u"c";  // the pair is one cluster
  stops.Update(text, TextStyle{12.0f}, 1);
  stops.Update(text, TextStyle{12.0f}, 1);
  EXPECT_EQ(stops.Measurements(), 1u);
  stops.Update(text, TextStyle{13.0f}, 1);
  EXPECT_EQ(stops.Measurements(), 2u);
  EXPECT_EQ(stops.XAt(0), 0.0f);
  EXPECT_EQ(stops.XAt(2), 20.0f);
  EXPECT_EQ(stops.XAt(3), 20.0f);  // inside the pair: its start
  EXPECT_EQ(stops.XAt(4), 30.0f);
  EXPECT_EQ(stops.XAt(99), 40.0f);
  EXPECT_EQ(stops.IndexNearest(24.0f), 2u);
  EXPECT_EQ(stops.IndexNearest(25.0f), 2u);  // ties go to the earlier edge
  EXPECT_EQ(stops.IndexNearest(26.0f), 4u);
  EXPECT_EQ(stops.IndexNearest(-3.0f), 0u);
  EXPECT_EQ(stops.IndexNearest(1e9f), 5u);
}

}  // namespace
}  // namespace qz::ui
