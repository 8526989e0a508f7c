#include "controls/text_area.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control_test_support.h"
#include "testing/fake_text_clipboard.h"
#include "testing/manual_clock.h"
#include "ui/motion.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

using test::Key;
using test::PointerAt;

// Font size 10 with the fixed measurer: 5 units a character.
constexpr float kAdvance = 5.0f;

class TextAreaTest : public test::ControlTest {
 protected:
  void SetUp() override {
    SetAnimationSetting(1);  // the blink runs whatever the desktop says
    area = TextArea::Create();
    area->SetFontSize(10.0f);
    area->onChanged = [this](const std::u16string& text) { changes.push_back(text); };
    root = std::make_shared<Element>();
    root->AddChild(area);
    window.SetContent(root);
    Place(*root, {0, 0, 600, 400});
    PlaceArea(20, 6);
  }
  void TearDown() override {
    window.SetContent(nullptr);
    SetAnimationSetting(previousAnimation);
  }

  // Lays the area out with room for `columns` characters a line and `rows`
  // lines in its viewport.
  void PlaceArea(int columns, int rows) {
    const Insets pad = area->Padding();
    const float border = area->EffectiveBorderWidth();
    const float width = pad.left + pad.right + 2 * border + ScrollBarThickness() + kAdvance * columns + 0.1f;
    const float height = pad.top + pad.bottom + 2 * border + area->LineHeight() * rows;
    area->Arrange(Rect{10, 10, width, height});
  }
  std::vector<std::u16string> LineTexts() {
    std::vector<std::u16string> out;
    for (const TextArea::Line& line : area->Lines()) out.push_back(area->Text().substr(line.start, line.length));
    return out;
  }
  bool CaretDrawn() {
    PaintFrame(*area);
    return !Parts(ChromePart::Caret).empty();
  }

  int previousAnimation = AnimationSetting();
  test::ManualClock clock;
  test::FakeClipboard clipboard;
  test::TestWindow window;
  std::shared_ptr<Element> root;
  std::shared_ptr<TextArea> area;
  std::vector<std::u16string> changes;
};

TEST_F(TextAreaTest, WrappingBreaksAfterTheLastSpaceThatFitsOrInsideALongWord) {
  area->SetWordWrap(true);
  PlaceArea(10, 6);
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {u"alpha beta gamma", {u"alpha ", u"beta gamma"}},
      {u"abcdefghijklmnopqrstuvw", {u"abcdefghij", u"klmnopqrst", u"uvw"}},
      {u"one\n\ntwo\n", {u"one", u"", u"two", u""}},
      {u"", {u""}},
  };
  for (const Case& c : cases) {
    area->SetText(c.text, false);
    EXPECT_EQ(LineTexts(), c.lines) << std::u16string(c.text).size();
  }
  area->SetText(u"alpha beta gamma", false);
  EXPECT_FALSE(area->Lines()[0].continuation);
  EXPECT_TRUE(area->Lines()[1].continuation);
}

TEST_F(TextAreaTest, EndOnAWrappedLineStandsAtTheStartOfTheContinuation) {
  area->SetWordWrap(true);
  PlaceArea(10, 6);
  area->SetText(u"alpha beta gamma", false);
  area->SetSelection(0, 0);
  EXPECT_TRUE(area->OnKeyDown(Key(kVkEnd)));
  EXPECT_EQ(area->Caret(), 6u);
  EXPECT_EQ(area->LineOfPosition(area->Caret()), 1u);
}

TEST_F(TextAreaTest, VerticalMovesKeepTheColumnAndLeaveAtTheEnds) {
  area->SetText(u"abcdefgh\nab\nabcdefgh", false);
  area->SetSelection(6, 6);
  EXPECT_TRUE(area->OnKeyDown(Key(kVkDown)));
  EXPECT_EQ(area->Caret(), 11u);  // the end of the short line
  EXPECT_TRUE(area->OnKeyDown(Key(kVkDown)));
  EXPECT_EQ(area->Caret(), 18u);  // back at column 6
  EXPECT_TRUE(area->OnKeyDown(Key(kVkDown)));
  EXPECT_EQ(area->Caret(), 20u);  // past the last line: the end
  EXPECT_LT(area->PreferredX(), 0.0f);
  area->SetSelection(3, 3);
  EXPECT_TRUE(area->OnKeyDown(Key(kVkUp)));
  EXPECT_EQ(area->Caret(), 0u);
  EXPECT_LT(area->PreferredX(), 0.0f);
}

TEST_F(TextAreaTest, EnterTabAndDeletionFollowTheirSwitches) {
  EXPECT_FALSE(area->OnKeyDown(Key(kVkReturn, kModCtrl)));  // a dialog may submit
  EXPECT_FALSE(area->OnKeyDown(Key(kVkTab)));
  area->acceptsTab = true;
  EXPECT_TRUE(area->OnKeyDown(Key(kVkTab)));
  EXPECT_TRUE(area->OnKeyDown(Key(kVkReturn)));
  EXPECT_EQ(area->Text(), u"\t\n");
  EXPECT_EQ(area->Lines().size(), 2u);  // the caret stands on the empty last line
  EXPECT_EQ(area->LineOfPosition(area->Caret()), 1u);

  changes.clear();
  area->SetSelection(0, 0);
  EXPECT_TRUE(area->OnKeyDown(Key(kVkBack)));  // nothing to remove, still reported
  EXPECT_EQ(changes.size(), 1u);

  area->SetReadOnly(true);
  EXPECT_TRUE(area->OnKeyDown(Key(kVkReturn)));
  EXPECT_EQ(area->Text(), u"\t\n");
  area->acceptsEnter = false;
  area->SetReadOnly(false);
  EXPECT_FALSE(area->OnKeyDown(Key(kVkReturn)));
}

TEST_F(TextAreaTest, WordMovesStopAtWordEndsRightAndStartsLeft) {
  area->SetText(u"foo, bar", false);
  area->SetSelection(0, 0);
  std::vector<std::size_t> stops;
  for (int i = 0; i < 2; ++i) {
    area->OnKeyDown(Key(kVkRight, kModCtrl));
    stops.push_back(area->Caret());
  }
  for (int i = 0; i < 2; ++i) {
    area->OnKeyDown(Key(kVkLeft, kModCtrl));
    stops.push_back(area->Caret());
  }
  EXPECT_EQ(stops, (std::vector<std::size_t>{3, 8, 5, 0}));
}

TEST_F(TextAreaTest, TheStepHookTakesUndoAndLeavesTheOwnHistoryEmpty) {
  std::vector<bool> steps;
  area->historyHooks.record = [](bool) {};
  area->historyHooks.step = [&](bool redo) { steps.push_back(redo); };
  area->OnChar(test::Typed(u'a'));
  EXPECT_TRUE(area->OnKeyDown(Key(kVkZ, kModCtrl)));
  EXPECT_EQ(steps, std::vector<bool>{false});
  EXPECT_EQ(area->UndoDepth(), 0u);
  EXPECT_EQ(area->Text(), u"a");
}

TEST_F(TextAreaTest, ADragBelowTheViewScrollsWhileTickedAndExtendsTheSelection) {
  std::u16string text;
  for (int i = 0; i < 40; ++i) text += u"line\n";
  area->SetText(text, false);
  area->SetSelection(0, 0);
  const Rect view = area->Viewport();
  ASSERT_TRUE(area->OnPointerDown(PointerAt(view.x + 1, view.y + 1)));
  EXPECT_TRUE(area->OnPointerMove(PointerAt(view.x + 1, view.y + view.height + 10)));
  const std::size_t before = area->Caret();
  EXPECT_TRUE(area->TickAutoScroll(0.05));
  EXPECT_GT(area->VerticalBar()->Value(), 0.0f);
  EXPECT_GT(area->Caret(), before);
  EXPECT_EQ(area->Anchor(), 0u);
  EXPECT_TRUE(area->OnPointerUp(PointerAt(0, 0)));
  EXPECT_FALSE(area->TickAutoScroll(0.05));
}

TEST_F(TextAreaTest, TheCaretBlinksThroughWindowDeadlinesAndEditsRestartItsVisiblePhase) {
  ASSERT_TRUE(area->Focus());
  const std::uint64_t start = clock.now;
  area->SetSelection(0, 0);  // a caret move: the blink starts now
  EXPECT_TRUE(CaretDrawn());
  EXPECT_EQ(window.RedrawDeadline(), start + TextArea::kBlinkVisibleMs);

  clock.Advance(TextArea::kBlinkVisibleMs);
  EXPECT_TRUE(window.ServeRedrawDeadline(clock.now));
  EXPECT_FALSE(CaretDrawn());
  EXPECT_EQ(window.RedrawDeadline(), start + TextArea::kBlinkPeriodMs);

  clock.Advance(100);
  area->OnChar(test::Typed(u'x'));  // an edit shows the caret again
  EXPECT_TRUE(CaretDrawn());
  EXPECT_EQ(window.RedrawDeadline(), start + TextArea::kBlinkPeriodMs);  // the earlier request stands
  clock.Advance(500);
  EXPECT_TRUE(window.ServeRedrawDeadline(clock.now));
  EXPECT_TRUE(CaretDrawn());  // 500 ms into the restarted phase
  EXPECT_EQ(window.RedrawDeadline(), start + 800 + TextArea::kBlinkVisibleMs);
}

TEST_F(TextAreaTest, WithoutFocusOrAnimationsNothingAsksForBlinkFrames) {
  PaintFrame(*area);
  EXPECT_EQ(window.RedrawDeadline(), 0u);
  EXPECT_TRUE(Parts(ChromePart::Caret).empty());
  SetAnimationSetting(2);
  ASSERT_TRUE(area->Focus());
  clock.Advance(TextArea::kBlinkVisibleMs + 1);
  EXPECT_TRUE(CaretDrawn());  // always shown
  EXPECT_EQ(window.RedrawDeadline(), 0u);
}

TEST_F(TextAreaTest, ACompositionShowsInTheLayoutAndIsDroppedAtFocusLoss) {
  ASSERT_TRUE(area->Focus());
  area->SetText(u"ab", false);
  area->SetSelection(1, 1);
  area->SetComposition(u"XY", 2, 0, -1, 0);
  EXPECT_EQ(area->DisplayText(), u"aXYb");
  EXPECT_EQ(area->IndexRect(3).x - area->IndexRect(1).x, 2 * kAdvance);
  window.SetFocusedElement(nullptr);
  EXPECT_FALSE(area->HasComposition());
  EXPECT_EQ(area->Text(), u"ab");
}

TEST_F(TextAreaTest, ClicksFindTheNearestPositionOnTheLineUnderThePointer) {
  area->SetText(u"abc\ndefgh", false);
  const Rect view = area->Viewport();
  const float h = area->LineHeight();
  EXPECT_EQ(area->IndexAtPoint({view.x + 2.4f * kAdvance, view.y + 1.5f * h}), 6);
  EXPECT_EQ(area->IndexAtPoint({view.x + 100 * kAdvance, view.y + 0.5f * h}), 3);
  EXPECT_EQ(area->IndexAtPoint({view.x, view.y + 50 * h}), 4);  // below the last line: the last line
  const std::vector<Rect> rects = area->RangeRects(1, 5);
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_FLOAT_EQ(rects[0].width, 2 * kAdvance);
  EXPECT_FLOAT_EQ(rects[1].width, 2 * kAdvance);
}

TEST_F(TextAreaTest, AnOwnerMayDestroyTheAreaFromOnChanged) {
  std::weak_ptr<TextArea> weak = area;
  area->onChanged = [&](const std::u16string&) {
    root->RemoveChild(area.get());
    area.reset();
  };
  weak.lock()->OnChar(test::Typed(u'q'));
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace qz::ui
