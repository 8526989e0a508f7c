#pragma once
// The text-editing interface of text controls, mixed in as a second base
// beside Element. The window's input-method bridge, the accessibility
// provider and the key classification (IsTextInputKey) reach a focused text
// control through it. Indexes are UTF-16 positions; rectangles are in window
// coordinates.
//
// UI thread only.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ui/geometry.h"

namespace qz::ui {

struct TextRange {
  std::int32_t start = 0;
  std::int32_t length = 0;
};

struct TextInterval {
  std::int32_t start = 0;
  std::int32_t end = 0;
};

struct TextSelection {
  std::int32_t anchor = 0;
  std::int32_t caret = 0;
};

class TextInputClient {
 public:
  virtual ~TextInputClient() = default;

  // Sets the input-method composition with its selection, replacing the
  // given range of the text (replace start -1: the current selection).
  virtual void SetComposition(std::u16string_view text, std::int32_t selectionStart, std::int32_t selectionLength,
                              std::int32_t replaceStart, std::int32_t replaceLength) = 0;
  // Commits text from the input method, replacing the composition or the
  // selection.
  virtual void CommitText(std::u16string_view text) = 0;
  virtual void CancelComposition() = 0;
  virtual bool HasComposition() const = 0;
  virtual void ReplaceRange(std::int32_t start, std::int32_t length, std::u16string_view text) = 0;
  // The text as shown (with the composition in place).
  virtual std::u16string DisplayText() const = 0;
  // The selection as shown.
  virtual TextInterval DisplaySelection() const = 0;
  virtual TextSelection Selection() const = 0;
  // From the caret (clamped to the display text's length): forward to just
  // before the next line break (line feed or carriage return) when `end` is
  // set, else back to just after the previous one. Multi-line controls
  // override it with their laid-out lines.
  virtual std::int32_t LineBoundary(bool end) const;
  virtual void SetSelection(std::int32_t anchor, std::int32_t caret) = 0;
  // Start -1 when not composing.
  virtual TextRange CompositionSpan() const = 0;
  virtual TextRange CompositionTarget() const = 0;
  virtual Rect InputCaretRect() const = 0;
  virtual std::int32_t IndexAtX(float x) const = 0;
  virtual Rect IndexRect(std::int32_t index) const = 0;
  virtual std::int32_t IndexAtPoint(Point point) const = 0;
  virtual std::vector<Rect> RangeRects(std::int32_t start, std::int32_t length) const = 0;
};

}  // namespace qz::ui
