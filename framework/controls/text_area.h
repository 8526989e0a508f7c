#pragma once
// qz::ui::TextArea: the multi-line text editor (scripts, notes, titles,
// captions, cue text, agent instructions). It carries the shared edit model
// (text_edit_model.h) and adds line layout with optional word wrapping,
// vertical caret moves with a remembered column, two scroll bars, automatic
// scrolling while a drag selection leaves the view, Tab and Enter input,
// per-line colours and a blinking caret.
//
// The blink costs nothing while nobody looks: the area asks its window for
// a redraw at the next phase change (Window::RequestRedrawAt) only while it
// paints a caret, and every edit or caret move restarts the visible phase.
//
// Callbacks run synchronously with the area kept alive; after one it
// touches nothing of itself unless it is still attached. UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controls/line_stops.h"
#include "controls/text_edit_model.h"
#include "foundation/color.h"
#include "foundation/theme.h"
#include "ui/element.h"
#include "ui/scroll_bar.h"

namespace qz::ui {

class TextArea : public Element, public TextEditModel {
 public:
  // A blink of 1.2 s, the caret visible for the first 0.7 s of it.
  static constexpr std::uint64_t kBlinkPeriodMs = 1200;
  static constexpr std::uint64_t kBlinkVisibleMs = 700;

  TextArea();
  ~TextArea() override;
  static std::shared_ptr<TextArea> Create() { return std::make_shared<TextArea>(); }

  std::function<void(const std::u16string&)> onChanged;
  // The colour of one laid-out line (empty or no colour: the text colour).
  std::function<std::optional<Color>(std::u16string_view line, const Theme& theme)> lineColor;
  bool acceptsTab = false;
  bool acceptsEnter = true;
  bool monospace = false;

  // Nothing when the text is equal; else caret and anchor at min(old caret,
  // new length), histories emptied, relayout, onChanged with `notify`.
  void SetText(std::u16string text, bool notify);
  void SetWordWrap(bool wrap);
  void SetReadOnly(bool value);
  void SetPlaceholder(std::u16string text);
  void SetFontFamily(std::u16string name);
  void SetFontSize(float size);
  void SetBold(bool value);
  void SetItalic(bool value);
  void SetLineHeight(float height);
  void SetTextAlignment(std::int32_t horizontal, std::int32_t vertical);
  void SetTextColor(const Color& color);
  void SetVisibleRows(float rows);
  void SetTransparent(bool value);
  void SetPaintsText(bool value);
  void ClearHistory();
  // Scrolls while a drag selection is outside the view; the owner calls it
  // every frame. True when something scrolled.
  bool TickAutoScroll(double seconds);

  // ---- Layout queries (content coordinates: origin at the viewport's top
  // left, scroll offsets added).
  struct Line {
    std::size_t start = 0;
    std::size_t length = 0;
    bool continuation = false;
  };
  const std::vector<Line>& Lines() const;
  std::size_t LineOfPosition(std::size_t position) const;
  Point PointOfPosition(std::size_t position) const;
  std::size_t PositionAtPoint(Point content) const;
  float LineHeight() const;
  Rect Viewport() const;
  float PreferredX() const { return preferredX_; }
  float HorizontalOffset() const { return hOffset_; }
  const std::shared_ptr<ScrollBar>& VerticalBar() const { return vbar_; }
  const std::shared_ptr<ScrollBar>& HorizontalBar() const { return hbar_; }
  // Whether the caret shows at `nowMs` in the blink that began at the last
  // edit or caret move (always, with animations off).
  bool CaretVisibleAt(std::uint64_t nowMs) const;

  // ---- Element.
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  bool OnPointerWheel(const PointerEvent& event) override;
  bool OnDoubleClick(const PointerEvent& event) override;
  bool OnKeyDown(const KeyEvent& event) override;
  bool OnChar(const KeyEvent& event) override;
  bool AcceptsTextInput() const override { return !readOnly; }
  void OnFocusGained() override;
  void OnFocusLost() override;
  bool OnContextMenu(Point point, const ContextMenuRequest& request) override;
  int CursorAt(Point point) override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;
  void Paint(Renderer& renderer) override;
  void PaintBackground(Renderer& renderer) override;

  // ---- TextInputClient geometry.
  std::int32_t LineBoundary(bool end) const override;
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

 private:
  // One paragraph's cluster stops (the text between line feeds).
  struct Paragraph {
    std::size_t start = 0;
    std::size_t length = 0;
    LineStops stops;
  };

  TextStyle Font() const;
  void MarkLayoutStale();
  void EnsureLayout() const;
  const Paragraph& ParagraphOf(std::size_t position) const;
  // Width of the display text from `from` to `to` inside one paragraph.
  float Width(std::size_t from, std::size_t to) const;
  float LineWidth(std::size_t line) const;
  float LineOffsetX(std::size_t line) const;
  float LinesOffsetY() const;
  float AvailableWidth() const;
  void UpdateScrollBars();
  void ScrollCaretIntoView();
  void VerticalMove(int direction, bool extend);
  void PageMove(int direction, bool extend);
  void RestartBlink();
  void Notify();
  Color TextColor() const;
  std::size_t CaretDisplayPosition() const;
  Point ToContent(Point window) const;
  std::size_t LineStart(std::size_t line) const { return Lines()[line].start; }
  std::size_t LineEnd(std::size_t line) const { return Lines()[line].start + Lines()[line].length; }

  std::u16string placeholder_;
  float preferredX_ = -1.0f;
  bool wordWrap_ = false;
  bool italic_ = false;
  std::u16string fontFamily_;
  std::uint16_t fontId_ = 0;
  bool transparent_ = false;
  bool paintsText_ = true;
  std::optional<Color> customColor_;
  bool selecting_ = false;
  Point lastPointer_;
  float visibleRows_ = 6.0f;
  float hOffset_ = 0.0f;
  float lineHeightOverride_ = 0.0f;
  std::uint64_t blinkStartMs_ = 0;
  std::shared_ptr<ScrollBar> vbar_;
  std::shared_ptr<ScrollBar> hbar_;

  // The layout of the display text, rebuilt on demand.
  mutable std::vector<Line> lines_;
  mutable std::vector<Paragraph> paragraphs_;
  mutable std::u16string laidText_;
  mutable bool layoutValid_ = false;
  mutable float layoutWidth_ = -1.0f;
  mutable float widestLine_ = 0.0f;
  mutable std::uint64_t layoutRevision_ = 0;
};

}  // namespace qz::ui
