#pragma once
// qz::ui::TextEditModel: the edit state and commands that the text box and
// the text area share: the text with caret and anchor, the input method's
// composition, undo and redo with typing merges, clipboard commands, word
// and code-point movement, and the editing half of TextInputClient. A
// control derives from Element and from this class, supplies the geometry
// operations of TextInputClient and answers the hooks below (its change
// notification, repaint, whether it takes input now).
//
// Positions are indexes of UTF-16 units, 0 .. text length; positions handed
// in are clamped, never rejected. UI thread only.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/menu_item.h"
#include "ui/text_input_client.h"

namespace qz::ui {

// What differs between the single-line and the multi-line control.
enum class TextEditKind {
  SingleLine,  // pasted line breaks are dropped; word moves stop at word ends
  MultiLine,   // pasted line feeds are kept; word moves stop at word starts
};

// Lets an owner put the text's history into an application-wide undo stack
// instead of the model's own (empty functions: the model's own history).
struct TextHistoryHooks {
  // Called instead of taking a snapshot; true: merge with the previous step.
  std::function<void(bool merge)> record;
  // Called by Undo (false) and Redo (true) instead of the own history.
  std::function<void(bool redo)> step;
  // Whether Undo (false) or Redo (true) is available, for menus.
  std::function<bool(bool redo)> canStep;
};

class TextEditModel : public TextInputClient {
 public:
  // Typing within this many milliseconds of the last edit joins its step.
  static constexpr std::uint64_t kMergeWindowMs = 700;
  // Undo and redo together keep at most this many snapshots.
  static constexpr std::size_t kHistoryLimit = 200;
  // The longest text: positions must fit TextInputClient's 32-bit indexes.
  static constexpr std::size_t kMaxLength = 0x7FFFFFFE;

  explicit TextEditModel(TextEditKind kind);
  ~TextEditModel() override;

  // ---- State
  const std::u16string& Text() const { return text_; }
  std::size_t Caret() const { return caret_; }
  std::size_t Anchor() const { return anchor_; }
  std::size_t SelectionStart() const { return caret_ < anchor_ ? caret_ : anchor_; }
  std::size_t SelectionEnd() const { return caret_ < anchor_ ? anchor_ : caret_; }
  bool HasSelectedText() const { return caret_ != anchor_; }
  bool IsComposing() const { return !composition_.empty(); }
  const std::u16string& Composition() const { return composition_; }
  std::size_t UndoDepth() const { return undo_.size(); }
  std::size_t RedoDepth() const { return redo_.size(); }
  // The own undo history is not empty, or the hooks say a step is there.
  bool CanUndo() const;
  bool CanRedo() const;

  // Refuses every change of the text.
  bool readOnly = false;
  TextHistoryHooks historyHooks;

  // ---- Commands. Each returns whether it did something; a command that
  // changed the text ends with the change notification (TextEdited), and
  // nothing of the model is touched after it, so an owner's callback may
  // destroy the control.

  // Setting the text from code: cancels the composition, empties both
  // histories and forgets the last edit time; caret and anchor go to the
  // end. No notification: the control decides what it reports.
  void ResetText(std::u16string text);
  // The snapshot decision made before every edit (see kMergeWindowMs).
  void RecordUndo(bool merge);
  // Erases the selection (caret and anchor to its start) without snapshot
  // or notification; false when it is empty.
  bool EraseSelection();
  // Snapshot, erase, notify; false when read-only or nothing is selected.
  bool DeleteSelection();
  // Writes the selected text (not the composition) to the clipboard; false
  // when nothing is selected or the clipboard refused it.
  bool Copy() const;
  // Copies, and deletes the selection only when the copy succeeded, so a
  // refused write never loses text. False when read-only.
  bool Cut();
  // Inserts the clipboard's text with carriage returns removed (and line
  // feeds, on a single line) over the selection. False when read-only or the
  // clipboard holds no text.
  bool Paste();
  bool Undo();
  bool Redo();
  // Anchor 0, caret at the end, last edit time 0; Selected.
  void SelectAll();
  // A typed UTF-16 unit, merging with typing just before; control units
  // (below 0x20, and 0x7F) are never inserted. False when nothing changed.
  bool TypeCharacter(char16_t unit);
  // Inserts `text` as it is over the selection (a Tab or a line feed of a
  // multi-line control), `merge` deciding the undo step. False when
  // read-only.
  bool InsertText(std::u16string_view text, bool merge);
  // Backspace (one code point, or to the previous word boundary with
  // `word`): erases the selection instead when there is one.
  bool DeleteBackward(bool word);
  // Delete: as DeleteBackward, forward.
  bool DeleteForward(bool word);
  // A caret move: the caret goes to `position` (clamped), the anchor follows
  // unless `extend`; the next keystroke starts a new undo step.
  void MoveCaret(std::size_t position, bool extend);

  // Word and code-point positions on the text, from min(position, length),
  // by the control's kind.
  std::size_t NextWordBoundary(std::size_t position) const;
  std::size_t PreviousWordBoundary(std::size_t position) const;
  std::size_t NextCodePoint(std::size_t position) const;
  std::size_t PreviousCodePoint(std::size_t position) const;

  // ---- The text controls' context menu: Undo, Redo, a separator, Cut,
  // Copy, Paste, Delete, a separator and Select All (ids 1 to 7), enabled by
  // the edit state. `editable`: the control takes changes now;
  // `undoEnabled`: what the control's own undo rule says.
  std::vector<MenuItem> EditMenuItems(bool editable, bool undoEnabled) const;
  // Runs a chosen entry of EditMenuItems (Undo through MenuUndo).
  void RunEditMenuCommand(int id);

  // ---- TextInputClient: the editing operations (the geometry ones are the
  // control's).
  void SetComposition(std::u16string_view text, std::int32_t selectionStart, std::int32_t selectionLength,
                      std::int32_t replaceStart, std::int32_t replaceLength) override;
  void CommitText(std::u16string_view text) override;
  void CancelComposition() override;
  bool HasComposition() const override { return IsComposing(); }
  void ReplaceRange(std::int32_t start, std::int32_t length, std::u16string_view text) override;
  std::u16string DisplayText() const override;
  // The length of DisplayText, without building it.
  std::size_t DisplayLength() const;
  TextInterval DisplaySelection() const override;
  TextSelection Selection() const override;
  void SetSelection(std::int32_t anchor, std::int32_t caret) override;
  TextRange CompositionSpan() const override;
  TextRange CompositionTarget() const override;

 protected:
  // ---- Hooks for the control.
  // Whether the input method and accessibility may change the text now
  // (the control is enabled in an enabled tree). Read-only is checked apart.
  virtual bool AcceptsEdits() const { return true; }
  // The text changed through the model: the control's change notification
  // (revision, layout, onChanged). The last thing every edit does.
  virtual void TextEdited() {}
  // Caret, anchor or composition moved without a text change: repaint.
  virtual void Selected() {}
  // The display text changed without a change of the text (composition).
  virtual void CompositionChanged() { Selected(); }
  // The menu's Undo (the text box falls back to its owner's undo).
  virtual bool MenuUndo() { return Undo(); }

 private:
  struct Snapshot {
    std::u16string text;
    std::size_t caret = 0;
    std::size_t anchor = 0;
  };

  Snapshot Current() const { return {text_, caret_, anchor_}; }
  void Restore(Snapshot snapshot);
  // Inserts at the caret (after erasing the selection), caret and anchor
  // after the insertion; false when the result would be too long.
  bool InsertAtCaret(std::u16string_view insert);
  void Erase(std::size_t start, std::size_t end);
  void ClearComposition();
  std::size_t Clamp(std::int64_t position) const;

  TextEditKind kind_;
  std::u16string text_;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  std::u16string composition_;
  std::size_t targetStart_ = 0;
  std::size_t targetEnd_ = 0;
  std::size_t compositionSelectionStart_ = 0;
  std::size_t compositionSelectionLength_ = 0;
  std::deque<Snapshot> undo_;
  std::deque<Snapshot> redo_;
  std::uint64_t lastEditMs_ = 0;
};

}  // namespace qz::ui
