#include "controls/text_edit_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "testing/fake_text_clipboard.h"
#include "testing/manual_clock.h"

namespace qz::ui {
namespace {

using test::FakeClipboard;
using test::ManualClock;

// The model with the geometry a control would add left out, and its hooks
// recorded.
class Editor : public TextEditModel {
 public:
  explicit Editor(TextEditKind kind = TextEditKind::SingleLine, std::u16string text = {}) : TextEditModel(kind) {
    ResetText(std::move(text));
  }

  Rect InputCaretRect() const override { return {}; }
  std::int32_t IndexAtX(float) const override { return 0; }
  Rect IndexRect(std::int32_t) const override { return {}; }
  std::int32_t IndexAtPoint(Point) const override { return 0; }
  std::vector<Rect> RangeRects(std::int32_t, std::int32_t) const override { return {}; }

  // Every stroke of a test is typed through the character filter.
  void Type(std::u16string_view units) {
    for (char16_t unit : units) (void)TypeCharacter(unit);
  }

  bool enabled = true;
  int edits = 0;
  int selections = 0;
  std::function<void()> onEdited;

 protected:
  bool AcceptsEdits() const override { return enabled; }
  void TextEdited() override {
    ++edits;
    // A copy: the callback may destroy this editor and with it the member.
    if (const std::function<void()> callback = onEdited) callback();
  }
  void Selected() override { ++selections; }
};

class TextEditModelTest : public ::testing::Test {
 protected:
  ManualClock clock;
  FakeClipboard clipboard;
};

// ---- Undo and redo

TEST_F(TextEditModelTest, TypingMergesWithinTheWindowAndSplitsAfterAPauseOrACaretMove) {
  struct Case {
    const char* name;
    std::function<void(Editor&, ManualClock&)> between;  // between "ab" and "c"
    std::u16string afterOneUndo;
  };
  const Case cases[] = {
      {"quick typing", [](Editor&, ManualClock& c) { c.Advance(699); }, u""},
      {"a pause of 700 ms", [](Editor&, ManualClock& c) { c.Advance(700); }, u"ab"},
      {"an arrow key", [](Editor& e, ManualClock&) { e.MoveCaret(e.Caret(), false); }, u"ab"},
      {"a selection from the input method", [](Editor& e, ManualClock&) { e.SetSelection(2, 2); }, u"ab"},
  };
  for (const Case& c : cases) {
    Editor editor;
    editor.Type(u"a");
    clock.Advance(300);
    editor.Type(u"b");
    c.between(editor, clock);
    editor.Type(u"c");
    EXPECT_EQ(editor.Text(), u"abc") << c.name;
    ASSERT_TRUE(editor.Undo()) << c.name;
    EXPECT_EQ(editor.Text(), c.afterOneUndo) << c.name;
  }
}

TEST_F(TextEditModelTest, TwoHundredAndOneEditsKeepTwoHundredStepsAndLoseTheFirstState) {
  Editor editor;
  for (int i = 0; i < 201; ++i) {
    editor.Type(u"x");
    clock.Advance(1000);
  }
  EXPECT_EQ(editor.UndoDepth(), TextEditModel::kHistoryLimit);
  int undone = 0;
  while (editor.Undo()) ++undone;
  EXPECT_EQ(undone, 200);
  EXPECT_EQ(editor.Text(), u"x");  // the empty first state is gone
  EXPECT_EQ(editor.RedoDepth(), TextEditModel::kHistoryLimit);
}

TEST_F(TextEditModelTest, UndoRestoresCaretAndAnchorAndAnEditClearsRedo) {
  Editor editor(TextEditKind::SingleLine, u"hello world");
  editor.SetSelection(6, 11);
  editor.Type(u"there");
  EXPECT_EQ(editor.Text(), u"hello there");
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(editor.Text(), u"hello world");
  EXPECT_EQ(editor.Anchor(), 6u);
  EXPECT_EQ(editor.Caret(), 11u);
  ASSERT_TRUE(editor.Redo());
  EXPECT_EQ(editor.Text(), u"hello there");
  ASSERT_TRUE(editor.Undo());

  clock.Advance(1000);
  editor.Type(u"!");
  EXPECT_EQ(editor.RedoDepth(), 0u);
  EXPECT_FALSE(editor.Redo());
  EXPECT_EQ(editor.Text(), u"hello !");
}

TEST_F(TextEditModelTest, EmptyHistoriesAndReadOnlyRefuseUndoAndRedo) {
  Editor editor(TextEditKind::SingleLine, u"abc");
  EXPECT_FALSE(editor.Undo());
  EXPECT_FALSE(editor.Redo());
  editor.Type(u"d");
  editor.readOnly = true;
  EXPECT_FALSE(editor.Undo());
  EXPECT_EQ(editor.Text(), u"abcd");
}

TEST_F(TextEditModelTest, HistoryHooksReplaceTheOwnHistory) {
  Editor editor(TextEditKind::MultiLine);
  std::vector<bool> recorded;
  std::vector<bool> stepped;
  editor.historyHooks.record = [&](bool merge) { recorded.push_back(merge); };
  editor.historyHooks.step = [&](bool redo) { stepped.push_back(redo); };
  editor.historyHooks.canStep = [](bool redo) { return !redo; };

  editor.Type(u"ab");  // the first stroke follows no edit; the second merges
  clock.Advance(800);
  editor.Type(u"c");
  EXPECT_EQ(recorded, (std::vector<bool>{false, true, false}));
  EXPECT_EQ(editor.UndoDepth(), 0u);
  EXPECT_TRUE(editor.CanUndo());
  EXPECT_FALSE(editor.CanRedo());
  EXPECT_TRUE(editor.Undo());
  EXPECT_TRUE(editor.Redo());
  EXPECT_EQ(stepped, (std::vector<bool>{false, true}));
  EXPECT_EQ(editor.Text(), u"abc");
}

// ---- Characters and deletion

TEST_F(TextEditModelTest, ControlUnitsAreNeverInserted) {
  for (char16_t unit : {u'\0', u'\t', u'\n', u'\r', u'\x1B', u'\x1F', u'\x7F'}) {
    Editor editor(TextEditKind::MultiLine, u"ab");
    EXPECT_FALSE(editor.TypeCharacter(unit)) << int(unit);
    EXPECT_EQ(editor.Text(), u"ab") << int(unit);
    EXPECT_EQ(editor.edits, 0) << int(unit);
  }
  Editor editor;
  EXPECT_TRUE(editor.TypeCharacter(u' '));
  EXPECT_TRUE(editor.TypeCharacter(u'\x80'));
  EXPECT_EQ(editor.Text(), u" \x80");
}

TEST_F(TextEditModelTest, CharacterDeletionStepsOverSurrogatePairsOnly) {
  const std::u16string pair = u"\xD83D\xDE00";  // one emoji
  struct Case {
    std::u16string text;
    std::size_t caret;
    bool forward;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"a" + pair, 3, false, u"a"},
      {u"a" + pair + u"b", 1, true, u"ab"},
      {u"a\xDE00", 2, false, u"a"},  // a lone low surrogate goes alone
      {u"\xD83D"
       u"b",
       1, false, u"b"},             // a lone high surrogate too
      {u"a\xD83D", 1, true, u"a"},  // ... forwards
      {u"ab", 0, false, u"ab"},     // nothing before the caret
      {u"ab", 2, true, u"ab"},      // nothing after it
  };
  for (const Case& c : cases) {
    Editor editor(TextEditKind::SingleLine, c.text);
    editor.MoveCaret(c.caret, false);
    const bool erased = c.forward ? editor.DeleteForward(false) : editor.DeleteBackward(false);
    EXPECT_EQ(editor.Text(), c.expected) << c.caret;
    EXPECT_EQ(erased, c.expected != c.text) << c.caret;
  }
}

TEST_F(TextEditModelTest, DeletionWithASelectionErasesItAndReadOnlyRefuses) {
  for (bool word : {false, true}) {
    Editor editor(TextEditKind::SingleLine, u"one two three");
    editor.SetSelection(4, 8);
    EXPECT_TRUE(editor.DeleteBackward(word));
    EXPECT_EQ(editor.Text(), u"one three");
    EXPECT_EQ(editor.Caret(), 4u);
  }
  Editor editor(TextEditKind::SingleLine, u"abc");
  editor.readOnly = true;
  EXPECT_FALSE(editor.DeleteBackward(false));
  EXPECT_FALSE(editor.DeleteForward(true));
  EXPECT_FALSE(editor.TypeCharacter(u'x'));
  EXPECT_EQ(editor.Text(), u"abc");
}

TEST_F(TextEditModelTest, WordMovesOverFooCommaBar) {
  struct Case {
    TextEditKind kind;
    bool forward;
    std::size_t from;
    std::vector<std::size_t> stops;
  };
  const Case cases[] = {
      {TextEditKind::SingleLine, true, 0, {3, 5, 8, 8}},
      {TextEditKind::SingleLine, false, 8, {5, 3, 0, 0}},
      {TextEditKind::MultiLine, true, 0, {3, 8, 8}},
      {TextEditKind::MultiLine, false, 8, {5, 0, 0}},
  };
  for (const Case& c : cases) {
    Editor editor(c.kind, u"foo, bar");
    std::size_t p = c.from;
    std::vector<std::size_t> stops;
    for (std::size_t i = 0; i < c.stops.size(); ++i) {
      p = c.forward ? editor.NextWordBoundary(p) : editor.PreviousWordBoundary(p);
      stops.push_back(p);
    }
    EXPECT_EQ(stops, c.stops) << (c.kind == TextEditKind::SingleLine ? "box " : "area ") << c.forward;
  }
}

TEST_F(TextEditModelTest, SingleLineWordMovesStopAtLineFeedsAndSkipTabs) {
  Editor editor(TextEditKind::SingleLine, u"ab\n\tcd");
  EXPECT_EQ(editor.NextWordBoundary(2), 2u);  // a line feed is never stepped over
  EXPECT_EQ(editor.PreviousWordBoundary(3), 3u);
  EXPECT_EQ(editor.PreviousWordBoundary(6), 4u);
  EXPECT_EQ(editor.PreviousWordBoundary(4), 3u);  // the tab is skipped, then the line feed stops
  EXPECT_EQ(editor.NextWordBoundary(100), 6u);    // positions past the end are the end
}

TEST_F(TextEditModelTest, WordDeletionErasesToTheBoundary) {
  Editor editor(TextEditKind::SingleLine, u"foo, bar");
  EXPECT_TRUE(editor.DeleteBackward(true));
  EXPECT_EQ(editor.Text(), u"foo, ");
  editor.MoveCaret(0, false);
  EXPECT_TRUE(editor.DeleteForward(true));
  EXPECT_EQ(editor.Text(), u", ");
}

// ---- Clipboard

TEST_F(TextEditModelTest, PasteDropsCarriageReturnsAndOnASingleLineLineFeeds) {
  clipboard.text = u"a\r\nb";
  Editor box(TextEditKind::SingleLine, u"[]");
  box.MoveCaret(1, false);
  EXPECT_TRUE(box.Paste());
  EXPECT_EQ(box.Text(), u"[ab]");
  EXPECT_EQ(box.Caret(), 3u);

  Editor area(TextEditKind::MultiLine, u"[]");
  area.SetSelection(0, 2);
  EXPECT_TRUE(area.Paste());
  EXPECT_EQ(area.Text(), u"a\nb");
  ASSERT_TRUE(area.Undo());
  EXPECT_EQ(area.Text(), u"[]");
}

TEST_F(TextEditModelTest, PasteWithoutClipboardTextOrReadOnlyChangesNothing) {
  Editor editor(TextEditKind::SingleLine, u"abc");
  clipboard.text.reset();
  EXPECT_FALSE(editor.Paste());
  clipboard.text = u"x";
  editor.readOnly = true;
  EXPECT_FALSE(editor.Paste());
  EXPECT_EQ(editor.Text(), u"abc");
  EXPECT_EQ(editor.edits, 0);
  EXPECT_EQ(clipboard.reads, 1);  // read-only does not even look
}

TEST_F(TextEditModelTest, PastingOnlyLineBreaksIntoABoxStillCountsAsAnEdit) {
  clipboard.text = u"\r\n";
  Editor editor(TextEditKind::SingleLine, u"ab");
  editor.SetSelection(0, 1);
  EXPECT_TRUE(editor.Paste());
  EXPECT_EQ(editor.Text(), u"b");
}

TEST_F(TextEditModelTest, CopyAnswersWhatTheClipboardAnswered) {
  Editor editor(TextEditKind::SingleLine, u"hello");
  EXPECT_FALSE(editor.Copy());  // nothing selected
  EXPECT_EQ(clipboard.writes, 0);
  editor.SetSelection(4, 1);
  EXPECT_TRUE(editor.Copy());
  EXPECT_EQ(clipboard.text, u"ell");
  clipboard.refuseWrites = true;
  EXPECT_FALSE(editor.Copy());
}

TEST_F(TextEditModelTest, CutKeepsTheTextWhenTheClipboardRefusesOrTheEditorIsReadOnly) {
  struct Case {
    const char* name;
    bool refuse;
    bool readOnly;
    bool cut;
    std::u16string text;
    std::optional<std::u16string> clipboard;
  };
  const Case cases[] = {
      {"accepted", false, false, true, u"ho", u"ell"},
      {"refused", true, false, false, u"hello", std::nullopt},
      {"read-only", false, true, false, u"hello", std::nullopt},
  };
  for (const Case& c : cases) {
    FakeClipboard own;
    own.refuseWrites = c.refuse;
    Editor editor(TextEditKind::SingleLine, u"hello");
    editor.SetSelection(1, 4);
    editor.readOnly = c.readOnly;
    EXPECT_EQ(editor.Cut(), c.cut) << c.name;
    EXPECT_EQ(editor.Text(), c.text) << c.name;
    EXPECT_EQ(own.text, c.clipboard) << c.name;
    if (c.readOnly) {
      EXPECT_EQ(own.writes, 0) << c.name;
    }
  }
}

TEST(TextEditModelNoClipboard, CopyFailsAndPasteFindsNothingWithoutAClipboard) {
  ASSERT_EQ(CurrentTextClipboard(), nullptr);
  Editor editor(TextEditKind::SingleLine, u"abc");
  editor.SelectAll();
  EXPECT_FALSE(editor.Copy());
  EXPECT_FALSE(editor.Cut());
  EXPECT_FALSE(editor.Paste());
  EXPECT_EQ(editor.Text(), u"abc");
}

// ---- Composition

TEST_F(TextEditModelTest, CompositionOverASelectionReplacesItWhenCommitted) {
  Editor editor(TextEditKind::SingleLine, u"one two");
  editor.SetSelection(4, 7);
  editor.SetComposition(u"ni", 2, 0, -1, 0);
  EXPECT_TRUE(editor.HasComposition());
  EXPECT_EQ(editor.Text(), u"one two");
  EXPECT_EQ(editor.DisplayText(), u"one ni");
  EXPECT_EQ(editor.DisplaySelection().start, 6);
  EXPECT_EQ(editor.CompositionSpan().start, 4);
  EXPECT_EQ(editor.CompositionSpan().length, 2);
  EXPECT_EQ(editor.CompositionTarget().length, 3);

  editor.SetComposition(u"nihon", 1, 9, -1, 0);  // the target stays while composing
  EXPECT_EQ(editor.DisplayText(), u"one nihon");
  EXPECT_EQ(editor.DisplaySelection().start, 5);
  EXPECT_EQ(editor.DisplaySelection().end, 9);  // the length is clamped to the composition

  editor.CommitText(u"\u65E5\u672C");
  EXPECT_FALSE(editor.HasComposition());
  EXPECT_EQ(editor.Text(), u"one \u65E5\u672C");
  EXPECT_EQ(editor.Caret(), 6u);
  EXPECT_EQ(editor.CompositionSpan().start, -1);
  ASSERT_TRUE(editor.Undo());  // a commit that replaces a composition is a step of its own
  EXPECT_EQ(editor.Text(), u"one two");
}

TEST_F(TextEditModelTest, CancelledCompositionLeavesTheTextAndCaret) {
  Editor editor(TextEditKind::MultiLine, u"abc");
  editor.MoveCaret(1, false);
  editor.SetComposition(u"xyz", 0, 0, -1, 0);
  editor.CancelComposition();
  EXPECT_FALSE(editor.HasComposition());
  EXPECT_EQ(editor.DisplayText(), u"abc");
  EXPECT_EQ(editor.Caret(), 1u);
  EXPECT_EQ(editor.edits, 0);
}

TEST_F(TextEditModelTest, ExplicitReplaceRangesAreClampedToTheText) {
  Editor editor(TextEditKind::SingleLine, u"abcdef");
  editor.SetComposition(u"X", 5, 5, 4, 100);
  EXPECT_EQ(editor.CompositionTarget().start, 4);
  EXPECT_EQ(editor.CompositionTarget().length, 2);
  EXPECT_EQ(editor.DisplayText(), u"abcdX");
  EXPECT_EQ(editor.DisplaySelection().start, 5);  // the selection start is clamped too
  editor.SetComposition(u"Y", 0, 0, 100, 3);
  EXPECT_EQ(editor.DisplayText(), u"abcdefY");
}

TEST_F(TextEditModelTest, CommitWithoutCompositionReplacesTheSelectionAndMergesWithTyping) {
  Editor editor(TextEditKind::SingleLine, u"ab");
  editor.Type(u"c");
  editor.CommitText(u"de");
  EXPECT_EQ(editor.Text(), u"abcde");
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(editor.Text(), u"ab");
}

TEST_F(TextEditModelTest, InputMethodEditsAreRefusedWhileDisabledOrReadOnly) {
  for (bool readOnly : {false, true}) {
    Editor box(TextEditKind::SingleLine, u"abc");
    box.enabled = readOnly;
    box.readOnly = readOnly;
    box.SetComposition(u"x", 0, 0, -1, 0);
    box.CommitText(u"y");
    box.ReplaceRange(0, 1, u"z");
    EXPECT_FALSE(box.HasComposition());
    EXPECT_EQ(box.Text(), u"abc");
  }
  // A multi-line editor drops a composition it cannot commit.
  Editor area(TextEditKind::MultiLine, u"abc");
  area.SetComposition(u"x", 0, 0, -1, 0);
  area.enabled = false;
  area.CommitText(u"x");
  EXPECT_FALSE(area.HasComposition());
  EXPECT_EQ(area.Text(), u"abc");
}

TEST_F(TextEditModelTest, ReplaceRangeClampsAndEndsTheComposition) {
  Editor editor(TextEditKind::SingleLine, u"abcdef");
  editor.SetComposition(u"q", 0, 0, -1, 0);
  editor.ReplaceRange(-3, 2, u"XY");
  EXPECT_EQ(editor.Text(), u"XYcdef");
  EXPECT_FALSE(editor.HasComposition());
  EXPECT_EQ(editor.Caret(), 2u);
  editor.ReplaceRange(5, 1000, u"!");
  EXPECT_EQ(editor.Text(), u"XYcde!");
  ASSERT_TRUE(editor.Undo());
  EXPECT_EQ(editor.Text(), u"XYcdef");
}

TEST_F(TextEditModelTest, UndoEndsAComposition) {
  Editor editor(TextEditKind::SingleLine, u"");
  editor.Type(u"a");
  editor.SetComposition(u"k", 1, 0, -1, 0);
  ASSERT_TRUE(editor.Undo());
  EXPECT_FALSE(editor.HasComposition());
  EXPECT_EQ(editor.DisplayText(), u"");
}

// ---- Selection

TEST_F(TextEditModelTest, SelectionsFromOutsideAreClamped) {
  Editor editor(TextEditKind::SingleLine, u"abc");
  editor.SetSelection(-5, 1000);
  EXPECT_EQ(editor.Selection().anchor, 0);
  EXPECT_EQ(editor.Selection().caret, 3);
  editor.MoveCaret(1, true);
  EXPECT_EQ(editor.SelectionStart(), 0u);
  EXPECT_EQ(editor.SelectionEnd(), 1u);
  editor.SelectAll();
  EXPECT_EQ(editor.DisplaySelection().end, 3);
  EXPECT_GE(editor.selections, 3);
}

// ---- Re-entrancy: the notification is the last thing an edit does, so an
// owner may destroy the control from it.

TEST_F(TextEditModelTest, AnOwnerMayDestroyTheEditorFromTheChangeNotification) {
  clipboard.text = u"pasted";
  const std::vector<std::function<void(Editor&)>> edits = {
      [](Editor& e) { (void)e.TypeCharacter(u'x'); },
      [](Editor& e) { (void)e.Cut(); },
      [](Editor& e) { (void)e.Paste(); },
      [](Editor& e) { (void)e.DeleteBackward(false); },
      [](Editor& e) { (void)e.DeleteForward(true); },
      [](Editor& e) { e.CommitText(u"ime"); },
      [](Editor& e) { e.ReplaceRange(0, 1, u"r"); },
      [](Editor& e) {
        e.readOnly = false;
        (void)e.DeleteSelection();
      },
  };
  for (std::size_t i = 0; i < edits.size(); ++i) {
    auto owner = std::make_unique<Editor>(TextEditKind::SingleLine, u"some text");
    owner->SetSelection(0, 4);
    bool destroyed = false;
    owner->onEdited = [&] {
      owner.reset();
      destroyed = true;
    };
    edits[i](*owner);
    EXPECT_TRUE(destroyed) << i;
  }
  auto owner = std::make_unique<Editor>(TextEditKind::SingleLine, u"abc");
  owner->Type(u"d");
  owner->onEdited = [&] { owner.reset(); };
  EXPECT_TRUE(owner->Undo());
  EXPECT_EQ(owner, nullptr);
}

}  // namespace
}  // namespace qz::ui
