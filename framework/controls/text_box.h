#pragma once
// qz::ui::TextBox: the single-line text field (search boxes, name and value
// fields, the prompt's input, the in-place editors of the numeric and
// timecode fields). It carries the shared edit model (text_edit_model.h)
// and adds horizontal scrolling, three ways of showing a text that does
// not fit while unfocused (clipped, its end behind "...", shortened in the
// middle), an optional leading icon, a clear button and a placeholder.
//
// Callbacks run synchronously on the UI thread; the box keeps itself alive
// around them, and after one it touches nothing of itself unless it is
// still attached where it was. UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "controls/line_stops.h"
#include "controls/text_edit_model.h"
#include "ui/element.h"

namespace qz::ui {

class TextBox : public Element, public TextEditModel {
 public:
  TextBox();
  ~TextBox() override;
  static std::shared_ptr<TextBox> Create() { return std::make_shared<TextBox>(); }

  // ---- Callbacks (empty ones are skipped).
  std::function<void(const std::u16string&)> onChanged;
  std::function<void()> onSubmit;
  // Escape; true consumes the key.
  std::function<bool(const KeyEvent&)> onEscape;
  std::function<void()> onFocusLost;
  // The owner's undo when the box's own history is empty (Ctrl+Z, menu).
  std::function<bool()> canUndoExternal;
  std::function<bool()> undoExternal;

  // ---- Public state; the owner repaints or relayouts after changing it.
  std::u16string placeholder;
  const char* leadingIcon = nullptr;
  // 0 clipped, 1 shown from its end behind "...", 2 shortened in the middle.
  std::int32_t overflowMode = 0;
  std::int32_t alignment = 0;  // 0 left, 1 centred, 2 right
  bool clearButtonEnabled = true;
  bool caretEnabled = true;

  // Cancels a composition and empties both histories whatever the text;
  // when the text differs it is stored (caret at its end) and onChanged is
  // called. Always repaints.
  void SetText(std::u16string text);
  void SetBorderStyle(std::int32_t style);
  float PlaceholderWidth() const;
  // Incremented by every change of the text.
  std::uint64_t Revision() const { return revision_; }
  float ScrollOffset() const { return scrollOffset_; }
  bool Overflows() const { return overflows_; }
  // Undo with the owner's undo as the fallback (Ctrl+Z and the menu).
  bool UndoWithFallback();

  // ---- Geometry (window coordinates).
  Rect ClearButtonRect() const;
  Rect TextRect() const;

  // ---- Element.
  bool OnPointerLeave() override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  bool OnDoubleClick(const PointerEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  bool OnChar(const KeyEvent& event) override;
  bool AcceptsTextInput() const override { return !readOnly; }
  void OnFocusGained() override;
  void OnFocusLost() override;
  bool OnContextMenu(Point point, const ContextMenuRequest& request) override;
  int CursorAt(Point point) override;
  std::u16string_view TooltipText(Point point) override;
  Size MinimumSize() const override;
  Size AnchoredMinimumSize() const override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void Paint(Renderer& renderer) override;
  void PaintBackground(Renderer& renderer) override;

  // ---- TextInputClient geometry.
  Rect InputCaretRect() const override;
  std::int32_t IndexAtX(float x) const override;
  Rect IndexRect(std::int32_t index) const override;
  std::int32_t IndexAtPoint(Point point) const override;
  std::vector<Rect> RangeRects(std::int32_t start, std::int32_t length) const override;

 protected:
  bool AcceptsEdits() const override { return IsEnabledInTree(); }
  void TextEdited() override;
  void Selected() override;
  void CompositionChanged() override;
  bool MenuUndo() override { return UndoWithFallback(); }

 private:
  // The middle-shortened form last painted.
  struct Elision {
    std::size_t prefix = 0;
    std::size_t suffix = 0;
    float prefixWidth = 0.0f;
    float ellipsisWidth = 0.0f;
    Rect textRect;
    float size = 0.0f;
    bool valid = false;
  };

  bool Editable() const { return IsEnabledInTree() && !readOnly; }
  bool ShowsClearButton() const;
  float FontSize() const;
  float LineHeight() const;
  float LineTop() const;
  // The stops of the display text, measured when it changed.
  const LineStops& Stops() const;
  float DisplayWidthTo(std::size_t index) const;
  float AlignmentOffset() const;
  // The display position under a window x (the shortened form's when it is
  // what was painted).
  std::size_t PositionAtX(float x, bool throughElision) const;
  std::size_t CaretDisplayPosition() const;
  void UpdateScroll(float textWidth);
  void ComputeElision(const std::u16string& shown, float width);
  void NotifyChanged();

  std::uint64_t revision_ = 0;
  std::uint64_t displayRevision_ = 1;
  float scrollOffset_ = 0.0f;
  bool overflows_ = false;
  std::int32_t borderStyle_ = 0;
  bool clearHovered_ = false;
  bool clearPressed_ = false;
  bool clearArmed_ = false;
  bool selecting_ = false;
  Elision elision_;
  mutable LineStops stops_;
};

// The range a double click selects at a position: the run of word
// characters there (or just before it), else the run of other units around
// it that does not cross a line feed.
void WordRangeAt(std::u16string_view text, std::size_t position, std::size_t& start, std::size_t& end);

// The in-place editor of a value field (the numeric and timecode fields):
// shows `editor` with `text` wholly selected and focuses it; hides it again,
// focusing the field when `refocus`. Both relayout the field.
void OpenInPlaceEditor(Element& field, TextBox& editor, std::u16string text);
void CloseInPlaceEditor(Element& field, TextBox& editor, bool refocus);

}  // namespace qz::ui
