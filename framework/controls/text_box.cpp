#include "controls/text_box.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "controls/icons.h"
#include "foundation/i18n.h"
#include "foundation/text_units.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/clipboard.h"
#include "ui/context_menu.h"
#include "ui/control_defaults.h"
#include "ui/control_theme.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

constexpr std::u16string_view kEllipsis = u"...";
// The room kept free at the right end of the text (the caret's).
constexpr float kEndRoom = 4.0f;

// Ctrl held and Alt not: the text controls' reading of a Ctrl binding.
bool CtrlOnly(std::uint32_t modifiers) { return (modifiers & kModCtrl) && !(modifiers & kModAlt); }

TextStyle BodyStyle(float size) { return TextStyle{size, 0, false, false}; }

}  // namespace

void WordRangeAt(std::u16string_view text, std::size_t position, std::size_t& start, std::size_t& end) {
  const std::size_t n = text.size();
  std::size_t i = std::min(position, n);
  const auto word = [&](std::size_t k) { return IsWordCharacter(text[k]); };
  if ((i < n && word(i)) || (i > 0 && word(i - 1))) {
    if (!(i < n && word(i))) --i;
    start = i;
    while (start > 0 && word(start - 1)) --start;
    end = i;
    while (end < n && word(end)) ++end;
    return;
  }
  const auto other = [&](std::size_t k) { return !word(k) && text[k] != u'\n'; };
  start = i;
  while (start > 0 && other(start - 1)) --start;
  end = std::min(i + 1, n);
  while (end < n && other(end)) ++end;
}

TextBox::TextBox() : TextEditModel(TextEditKind::SingleLine) {
  SetBackgroundToken(ColorTokenOf(control_field::fieldBackground));
  SetBorderWidthToken(MetricTokenOf(control_field::borderWidth));
  SetCornerRadiusToken(MetricTokenOf(control_field::buttonCornerRadius));
  // spaceS + spaceXXS across, spaceXS + spaceXXS down, at the built-in sizes.
  SetPadding(Insets{10.0f, 6.0f, 10.0f, 6.0f});
  focusable = true;
}

TextBox::~TextBox() = default;

// ---- Text and notifications

void TextBox::SetText(std::u16string text) {
  const bool differs = text != Text();
  CancelComposition();
  if (!differs) {
    ResetText(std::u16string(Text()));
    ++displayRevision_;
    Invalidate(kDirtyRepaint);
    return;
  }
  ResetText(std::move(text));
  ++revision_;
  ++displayRevision_;
  elision_ = {};
  Invalidate(kDirtyRepaint);
  NotifyChanged();
}

void TextBox::TextEdited() {
  ++revision_;
  ++displayRevision_;
  elision_ = {};
  Invalidate(kDirtyRepaint);
  NotifyChanged();
}

void TextBox::NotifyChanged() {
  if (!onChanged) return;
  // The owner may rebuild the form inside the callback.
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const std::function<void(const std::u16string&)> callback = onChanged;
  const std::u16string text = Text();
  callback(text);
}

void TextBox::Selected() { Invalidate(kDirtyRepaint); }

void TextBox::CompositionChanged() {
  ++displayRevision_;
  Invalidate(kDirtyRepaint);
}

void TextBox::SetBorderStyle(std::int32_t style) {
  if (style == borderStyle_) return;
  borderStyle_ = style;
  Invalidate(kDirtyRepaint);
}

bool TextBox::UndoWithFallback() {
  if (readOnly) return false;
  if (UndoDepth() == 0 && !historyHooks.step) {
    if (!undoExternal) return false;
    const std::function<bool()> callback = undoExternal;
    return callback();
  }
  return Undo();
}

// ---- Geometry

float TextBox::FontSize() const { return CurrentControlTheme().fontSizeBody; }

bool TextBox::ShowsClearButton() const { return Editable() && clearButtonEnabled && !Text().empty(); }

Rect TextBox::ClearButtonRect() const {
  if (!ShowsClearButton()) return {};
  const ControlTheme& theme = CurrentControlTheme();
  const Rect content = ContentRect();
  const float c = std::min(std::max(theme.smallButtonSize, theme.miniButtonSize), content.width);
  return Rect{content.x + content.width - c, content.y, c, content.height};
}

Rect TextBox::TextRect() const {
  const ControlTheme& theme = CurrentControlTheme();
  Rect rect = ContentRect();
  if (leadingIcon) {
    const float shift = theme.iconSize + theme.spaceS;
    rect.x += shift;
    rect.width = std::max(rect.width - shift, 0.0f);
  }
  if (Editable() && clearButtonEnabled && DisplayLength() != 0) {
    rect.width = std::max(rect.width - ClearButtonRect().width, 0.0f);
  }
  return rect;
}

float TextBox::LineHeight() const { return std::min(std::max(TextLineHeight(FontSize()), 1.0f), TextRect().height); }

float TextBox::LineTop() const {
  const Rect text = TextRect();
  return text.y + std::max(0.0f, (text.height - LineHeight()) * 0.5f);
}

const LineStops& TextBox::Stops() const {
  const TextStyle style = BodyStyle(FontSize());
  if (!stops_.IsCurrent(style, displayRevision_)) stops_.Update(DisplayText(), style, displayRevision_);
  return stops_;
}

float TextBox::DisplayWidthTo(std::size_t index) const { return Stops().XAt(index); }

float TextBox::AlignmentOffset() const {
  const float width = TextRect().width;
  const float shown = Stops().TotalWidth();
  if (shown > width - kEndRoom) return 0.0f;
  const float free = std::max(0.0f, width - shown);
  return alignment == 1 ? free * 0.5f : alignment == 2 ? free : 0.0f;
}

std::size_t TextBox::CaretDisplayPosition() const {
  if (IsComposing()) {
    const TextInterval shown = DisplaySelection();
    return static_cast<std::size_t>(shown.end);
  }
  return Caret();
}

std::int32_t TextBox::IndexAtX(float x) const {
  const Rect text = TextRect();
  return static_cast<std::int32_t>(Stops().IndexNearest(x - text.x - AlignmentOffset() + scrollOffset_));
}

std::size_t TextBox::PositionAtX(float x, bool throughElision) const {
  const Rect text = TextRect();
  const std::size_t plain = static_cast<std::size_t>(IndexAtX(x));
  const std::size_t length = Text().size();
  if (!throughElision || !elision_.valid || elision_.prefix + elision_.suffix >= length) return plain;
  const float local = x - text.x + scrollOffset_;
  if (local <= elision_.prefixWidth + elision_.ellipsisWidth * 0.5f) return std::min(elision_.prefix, plain);
  // Within the kept end: the suffix character count nearest to the offset.
  const std::size_t suffixStart = length - elision_.suffix;
  const float base = DisplayWidthTo(suffixStart);
  const float target = std::max(0.0f, local - elision_.prefixWidth - elision_.ellipsisWidth);
  return Stops().IndexNearest(base + target);
}

Rect TextBox::IndexRect(std::int32_t index) const {
  const Rect text = TextRect();
  const std::size_t shown = DisplayLength();
  const std::size_t at = std::min(static_cast<std::size_t>(std::max(index, 0)), shown);
  return Rect{text.x + AlignmentOffset() + DisplayWidthTo(at) - scrollOffset_, LineTop(), 1.0f, LineHeight()};
}

Rect TextBox::InputCaretRect() const { return IndexRect(DisplaySelection().end); }

std::int32_t TextBox::IndexAtPoint(Point point) const { return IndexAtX(point.x); }

std::vector<Rect> TextBox::RangeRects(std::int32_t start, std::int32_t length) const {
  if (length == 0) return {};
  const Rect a = IndexRect(start);
  const Rect b = IndexRect(start + length);
  return {Rect{a.x, a.y, std::max(b.x - a.x, 0.0f), a.height}};
}

// ---- Keys and characters

bool TextBox::OnKeyDown(const KeyEvent& event) {
  if (!IsEnabledInTree()) return false;
  const bool ctrl = CtrlOnly(event.modifiers);
  const bool shift = (event.modifiers & kModShift) != 0;
  const std::int32_t key = event.virtualKey;
  if (key == kVkEscape) {
    if (!onEscape) return false;
    const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
    const std::function<bool(const KeyEvent&)> callback = onEscape;
    return callback(event);
  }
  if (ctrl) {
    switch (key) {
      case kVkA:
        SelectAll();
        return true;
      case kVkZ:
        if (!readOnly) (void)(shift ? Redo() : UndoWithFallback());
        return true;
      case kVkY:
        if (!readOnly) (void)Redo();
        return true;
      case kVkC:
        (void)Copy();
        return true;
      case kVkX:
        (void)Cut();
        return true;
      default:
        break;
    }
  }
  if (readOnly && key != kVkLeft && key != kVkRight && key != kVkHome && key != kVkEnd) return false;
  switch (key) {
    case kVkLeft:
    case kVkRight: {
      const bool left = key == kVkLeft;
      std::size_t to = 0;
      if (ctrl) {
        to = left ? PreviousWordBoundary(Caret()) : NextWordBoundary(Caret());
      } else if (!shift && HasSelectedText()) {
        to = left ? SelectionStart() : SelectionEnd();
      } else {
        to = left ? PreviousCodePoint(Caret()) : NextCodePoint(Caret());
      }
      MoveCaret(to, shift);
      return true;
    }
    case kVkBack:
      (void)DeleteBackward(ctrl);
      return true;
    case kVkDelete:
      (void)DeleteForward(ctrl);
      return true;
    case kVkHome:
      MoveCaret(0, shift);
      return true;
    case kVkEnd:
      MoveCaret(Text().size(), shift);
      return true;
    case kVkReturn:
      if (onSubmit) {
        const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
        const std::function<void()> callback = onSubmit;
        callback();
      }
      return true;
    case kVkV:
      if (!ctrl) return false;
      (void)Paste();
      return true;
    default:
      return false;
  }
}

bool TextBox::OnChar(const KeyEvent& event) {
  if (readOnly || !IsEnabledInTree()) return false;
  const char16_t unit = event.character;
  if (unit < 0x20 || unit == 0x7F) return true;  // never inserted, but the box's
  (void)TypeCharacter(unit);
  return true;
}

// ---- Pointer

bool TextBox::OnPointerDown(const PointerEvent& event) {
  if (event.button != 1) return false;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const std::uint64_t revisionAtPress = revision_;
  const Rect textAtPress = TextRect();
  // Map through the shortened form before focus shows the whole text.
  const bool throughElision = overflows_ && overflowMode == 2 && elision_.valid && elision_.textRect == textAtPress &&
                              elision_.size == FontSize();
  const std::size_t mapped = throughElision ? PositionAtX(event.windowPosition.x, true) : 0;
  (void)Focus();
  if (!HasFocus() || !IsEnabledInTree() || !IsVisibleInTree()) return false;
  const Rect clear = ClearButtonRect();
  if (clear.width > 0.0f && clear.Contains(event.windowPosition)) {
    clearPressed_ = clearArmed_ = clearHovered_ = true;
    pressed = true;
    Invalidate(kDirtyRepaint);
    return true;
  }
  clearPressed_ = clearArmed_ = false;
  const bool sameText = throughElision && revision_ == revisionAtPress && TextRect() == textAtPress;
  const std::size_t position = sameText ? mapped : PositionAtX(event.windowPosition.x, false);
  MoveCaret(std::min(position, Text().size()), (event.modifiers & kModShift) != 0);
  selecting_ = true;
  Invalidate(kDirtyRepaint);
  return true;
}

bool TextBox::OnPointerMove(const PointerEvent& event) {
  if (clearPressed_) {
    const bool inside = ClearButtonRect().Contains(event.windowPosition);
    if (inside != clearArmed_ || inside != clearHovered_) {
      clearArmed_ = clearHovered_ = inside;
      Invalidate(kDirtyRepaint);
    }
    return true;
  }
  if (selecting_) {
    MoveCaret(std::min(static_cast<std::size_t>(IndexAtX(event.windowPosition.x)), Text().size()), true);
    return true;
  }
  const Rect clear = ClearButtonRect();
  const bool over = clear.width > 0.0f && clear.Contains(event.windowPosition);
  if (over != clearHovered_) {
    clearHovered_ = over;
    Invalidate(kDirtyRepaint);
  }
  return false;
}

bool TextBox::OnPointerUp(const PointerEvent& event) {
  if (event.button != 1) return false;
  if (clearPressed_) {
    const bool inside = ClearButtonRect().Contains(event.windowPosition);
    const bool clear = clearArmed_ && inside;
    clearPressed_ = clearArmed_ = false;
    pressed = false;
    clearHovered_ = inside;
    Invalidate(kDirtyRepaint);
    if (clear && !Text().empty()) {
      scrollOffset_ = 0.0f;
      ReplaceRange(0, static_cast<std::int32_t>(Text().size()), u"");  // one undo step, then onChanged
    }
    return true;
  }
  if (selecting_) {
    selecting_ = false;
    return true;
  }
  return false;
}

bool TextBox::OnPointerCancel() {
  const bool any = clearPressed_ || clearArmed_ || selecting_ || pressed;
  clearPressed_ = clearArmed_ = selecting_ = false;
  pressed = false;
  if (any) Invalidate(kDirtyRepaint);
  return any;
}

bool TextBox::OnPointerLeave() {
  if (clearHovered_ || clearArmed_) {
    clearHovered_ = clearArmed_ = false;
    Invalidate(kDirtyRepaint);
  }
  return false;
}

bool TextBox::OnDoubleClick(const PointerEvent& event) {
  if (event.button != 1) return false;
  if (event.clickCount >= 3 || Text().empty()) {
    SelectAll();
    return true;
  }
  std::size_t start = 0;
  std::size_t end = 0;
  WordRangeAt(Text(), static_cast<std::size_t>(IndexAtX(event.windowPosition.x)), start, end);
  SetSelection(static_cast<std::int32_t>(start), static_cast<std::int32_t>(end));
  return true;
}

// ---- Focus, menu, cursor, tooltip

void TextBox::OnFocusGained() { Invalidate(kDirtyRepaint); }

void TextBox::OnFocusLost() {
  clearPressed_ = clearArmed_ = selecting_ = false;
  if (IsComposing()) CommitText(std::u16string(Composition()));
  Invalidate(kDirtyRepaint);
  if (onFocusLost) {
    const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
    const std::function<void()> callback = onFocusLost;
    callback();
  }
}

bool TextBox::OnContextMenu(Point point, const ContextMenuRequest& /*request*/) {
  if (!IsEnabledInTree()) return false;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  (void)Focus();
  if (!HasFocus() || !IsEnabledInTree() || !IsVisibleInTree()) return false;
  const std::size_t at = static_cast<std::size_t>(IndexAtPoint(point));
  if (at < SelectionStart() || at > SelectionEnd())
    SetSelection(static_cast<std::int32_t>(at), static_cast<std::int32_t>(at));
  const bool editable = Editable();
  bool externalUndo = false;
  if (editable && UndoDepth() == 0 && canUndoExternal) {
    const ViewToken token = CaptureViewToken(*this);
    const std::function<bool()> query = canUndoExternal;
    externalUndo = query();
    if (!IsViewTokenCurrent(*this, token) || !HasFocus() || !IsEnabledInTree() || !IsVisibleInTree()) return false;
  }
  std::vector<MenuItem> items = EditMenuItems(editable, CanUndo() || externalUndo);
  std::weak_ptr<Element> weak = weak_from_this();
  return ShowHostContextMenu(*this, point, std::move(items),
                             [weak](int id) {
                               if (auto self = std::static_pointer_cast<TextBox>(weak.lock()))
                                 self->RunEditMenuCommand(id);
                             },
                             0, Rect{}, {});
}

int TextBox::CursorAt(Point point) {
  if (!IsEnabledInTree()) return 1;
  const Rect clear = ClearButtonRect();
  if (clear.width > 0.0f && clear.Contains(point)) return 2;
  return 3;
}

std::u16string_view TextBox::TooltipText(Point point) {
  if (!tooltip.empty()) return tooltip;
  (void)point;
  if (overflows_ && !Text().empty()) return Text();
  return {};
}

// ---- Sizes

Size TextBox::MinimumSize() const {
  const ControlTheme& theme = CurrentControlTheme();
  const Insets pad = Padding();
  const float border = EffectiveBorderWidth();
  const float natural = std::max(theme.fieldHeight, std::max(TextLineHeight(FontSize()), 1.0f) + pad.top + pad.bottom +
                                                        2.0f * border + std::max(2.0f * UiScale(), 2.0f));
  return Size{minimumSize.width, std::max(minimumSize.height, natural)};
}

Size TextBox::AnchoredMinimumSize() const { return Size{0.0f, MinimumSize().height}; }

float TextBox::PlaceholderWidth() const {
  if (placeholder.empty()) return 0.0f;
  const ControlTheme& theme = CurrentControlTheme();
  const Insets pad = Padding();
  float width = MeasureText(placeholder, FontSize(), false, 1'000'000.0f, 0, true, false).width + pad.left + pad.right +
                2.0f * EffectiveBorderWidth();
  if (leadingIcon) width += theme.iconSize + theme.spaceS;
  return width;
}

Size TextBox::MeasureContent(const SizeConstraints& constraints) {
  const ControlTheme& theme = CurrentControlTheme();
  const Insets pad = Padding();
  const float border = EffectiveBorderWidth();
  const float content = 2.0f * border + pad.top + pad.bottom + std::max(TextLineHeight(FontSize()), 1.0f);
  const float preferred = fixedSize.height > 0.0f
                              ? fixedSize.height
                              : std::max(content + std::max(2.0f * std::round(UiScale()), 2.0f), theme.fieldHeight);
  const float height = std::max(content, preferred);
  const float width = fixedSize.width > 0.0f ? fixedSize.width : std::max(200.0f, PlaceholderWidth());
  return ClampToConstraints({width, height}, constraints);
}

// ---- Painting

void TextBox::UpdateScroll(float textWidth) {
  const float shown = Stops().TotalWidth();
  overflows_ = shown > textWidth - kEndRoom;
  if (!overflows_) {
    scrollOffset_ = 0.0f;
    return;
  }
  if (HasFocus()) {
    const float x = DisplayWidthTo(CaretDisplayPosition());
    if (x - scrollOffset_ > textWidth - kEndRoom) scrollOffset_ = x - textWidth + kEndRoom;
    if (scrollOffset_ > x) scrollOffset_ = std::max(0.0f, x - kEndRoom);
    return;
  }
  if (overflowMode == 1) {
    const float e =
        MeasureText(kEllipsis, FontSize(), false, 1'000'000.0f, 0, false, false).width + CurrentControlTheme().spaceXXS;
    scrollOffset_ = std::max(0.0f, shown - std::max(0.0f, textWidth - e) + kEndRoom);
    return;
  }
  scrollOffset_ = 0.0f;
}

void TextBox::ComputeElision(const std::u16string& shown, float width) {
  elision_ = {};
  const LineStops& stops = Stops();
  const std::size_t n = shown.size();
  if (n == 0 || !(width > 0.0f)) return;
  const float ellipsis = MeasureText(kEllipsis, FontSize(), false, 1'000'000.0f, 0, false, false).width;
  elision_.valid = true;
  elision_.textRect = TextRect();
  elision_.size = FontSize();
  if (stops.TotalWidth() <= width) {
    elision_.prefix = n;
    elision_.prefixWidth = stops.TotalWidth();
    return;
  }
  elision_.ellipsisWidth = ellipsis;
  if (width <= ellipsis) return;
  // Binary search over the number of kept characters, half from each end;
  // widths come from the measured stops.
  std::int64_t low = 0;
  std::int64_t high = static_cast<std::int64_t>(n) - 1;
  while (low <= high) {
    const std::int64_t k = low + (high - low) / 2;
    const auto prefix = static_cast<std::size_t>((k + 1) / 2);
    const auto suffix = static_cast<std::size_t>(k / 2);
    const float prefixWidth = stops.XAt(prefix);
    const float candidate = prefixWidth + ellipsis + (stops.TotalWidth() - stops.XAt(n - suffix));
    if (candidate <= width) {
      elision_.prefix = prefix;
      elision_.suffix = suffix;
      elision_.prefixWidth = prefixWidth;
      low = k + 1;
    } else {
      if (k == 0) break;
      high = k - 1;
    }
  }
}

void TextBox::Paint(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  ChromePainter& painter = *CurrentChromePainter();
  const bool enabled = IsEnabledInTree();
  const bool focused = HasFocus();
  const Color textColor = !enabled ? theme.textMuted : readOnly ? theme.textReadOnly : theme.textPrimary;
  const Color placeholderColor = enabled ? theme.controlBorderHover : theme.textMuted;
  const Color iconColor = !enabled ? theme.textMuted : focused ? theme.textSecondary : theme.controlBorderHover;
  const Rect content = ContentRect();
  const float size = FontSize();

  if (leadingIcon) {
    const float side = theme.iconSize;
    renderer.DrawIcon(leadingIcon, Rect{content.x, content.y + (content.height - side) * 0.5f, side, side}, iconColor);
  }
  const Rect text = TextRect();
  renderer.PushClip(text);
  elision_ = {};
  const std::u16string shown = DisplayText();
  const bool caretShown = enabled && focused && caretEnabled && !readOnly;
  const float h = LineHeight();
  const float top = LineTop();
  if (shown.empty()) {
    scrollOffset_ = 0.0f;
    overflows_ = false;
    renderer.DrawText(placeholder, text, placeholderColor, size, false, alignment, 1, false, 0, false, false);
    if (caretShown) {
      const float free = std::max(0.0f, text.width);
      const float fraction = alignment == 1 ? 0.5f : alignment == 2 ? 1.0f : 0.0f;
      ChromeState caret;
      caret.rect = Rect{text.x + free * fraction + 1.0f, top, 1.0f, h};
      caret.flags = kChromeFocused;
      caret.fill = theme.accent;
      painter.Paint(renderer, ChromePart::Caret, caret);
    }
    renderer.PopClip();
  } else {
    UpdateScroll(text.width);
    const bool shorten = overflows_ && !focused && overflowMode == 2;
    std::u16string drawn = shown;
    if (shorten) {
      ComputeElision(shown, std::max(0.0f, text.width - kEndRoom));
      drawn =
          shown.substr(0, elision_.prefix) + std::u16string(kEllipsis) + shown.substr(shown.size() - elision_.suffix);
      if (elision_.prefix == 0 && elision_.suffix == 0) drawn = std::u16string(kEllipsis);
    }
    const float offset = AlignmentOffset();
    const float originX = text.x + offset - scrollOffset_;
    Rect highlight;
    if (!shorten) {
      if (IsComposing()) {
        const TextRange span = CompositionSpan();
        const float x0 = DisplayWidthTo(static_cast<std::size_t>(span.start));
        const float x1 = DisplayWidthTo(static_cast<std::size_t>(span.start + span.length));
        renderer.FillRect(Rect{originX + x0, top + h - 2.0f, std::max(x1 - x0, 1.0f), 1.5f}, theme.accent);
      }
      const TextInterval range = DisplaySelection();
      if (range.end > range.start) {
        const float x0 = DisplayWidthTo(static_cast<std::size_t>(range.start));
        const float x1 = DisplayWidthTo(static_cast<std::size_t>(range.end));
        highlight = Rect{originX + x0, top, std::max(x1 - x0, 1.0f), h};
        ChromeState well;
        well.rect = highlight;
        well.flags = kChromeCurrent;
        well.fill = theme.controlFillPressed;
        painter.Paint(renderer, ChromePart::TextWell, well);
      }
    }
    const float width = std::max(Stops().TotalWidth() + kEndRoom, text.width - offset + scrollOffset_);
    const Rect box{originX, text.y, width, text.height};
    renderer.DrawText(drawn, box, textColor, size, false, 0, 1, false, 0, false, true);
    if (highlight.width > 0.0f && enabled) {
      renderer.PushClip(highlight);
      renderer.DrawText(drawn, box, theme.textContrast, size, false, 0, 1, false, 0, false, true);
      renderer.PopClip();
    }
    if (caretShown) {
      ChromeState caret;
      caret.rect = Rect{originX + DisplayWidthTo(CaretDisplayPosition()), top, 1.0f, h};
      caret.flags = kChromeFocused;
      caret.fill = theme.accent;
      painter.Paint(renderer, ChromePart::Caret, caret);
    }
    if (overflows_ && !focused && overflowMode == 1) {
      const float e = MeasureText(kEllipsis, size, false, 1'000'000.0f, 0, false, false).width + theme.spaceXXS;
      const Color cover = !enabled   ? theme.fieldBackgroundDisabled
                          : readOnly ? theme.fieldBackgroundReadOnly
                                     : theme.fieldBackground;
      const Rect coverRect{text.x, text.y, std::min(e, text.width), text.height};
      renderer.FillRect(coverRect, cover);
      renderer.DrawText(kEllipsis, coverRect, textColor, size, false, 0, 1, false, 0, false, true);
    }
    renderer.PopClip();
  }

  const Rect clear = ClearButtonRect();
  if (clear.width > 0.0f && clear.height > 0.0f) {
    const float s =
        std::min(std::max(std::min(clear.width, clear.height) - 2.0f * theme.spaceXXS, 1.0f), theme.iconSize);
    const Rect glyph{clear.x + (clear.width - s) * 0.5f, clear.y + (clear.height - s) * 0.5f, s, s};
    if (clearArmed_ || clearHovered_) {
      const Rect back{glyph.x - theme.spaceXXS, glyph.y - theme.spaceXXS, glyph.width + 2.0f * theme.spaceXXS,
                      glyph.height + 2.0f * theme.spaceXXS};
      renderer.FillRoundedRect(back, theme.controlCornerRadius,
                               clearArmed_ ? theme.controlFillPressed : theme.controlFillHover);
    }
    renderer.DrawIcon(kCloseIconSvg, glyph, clearHovered_ ? theme.textPrimary : placeholderColor);
  }
}

void TextBox::PaintBackground(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  const bool enabled = IsEnabledInTree();
  const bool focused = HasFocus();
  ChromeState state;
  state.rect = bounds;
  state.fill = !enabled   ? theme.fieldBackgroundDisabled
               : readOnly ? theme.fieldBackgroundReadOnly
                          : theme.fieldBackground;
  state.stroke = !enabled   ? theme.controlBorderDisabled
                 : readOnly ? theme.controlBorderReadOnly
                 : focused  ? theme.focusRing
                 : hovered  ? theme.controlBorderHover
                            : theme.controlBorder;
  state.strokeWidth = enabled && !readOnly && focused ? theme.focusRingWidth : theme.borderWidth;
  state.cornerRadius = EffectiveCornerRadius();
  state.flags = static_cast<std::uint16_t>((hovered ? kChromeHovered : 0) | (focused ? kChromeFocused : 0) |
                                           (enabled ? 0 : kChromeDisabled));
  state.elevation = enabled && !readOnly ? 1 : 0;
  CurrentChromePainter()->Paint(renderer, ChromePart::InputField, state);
  if (enabled && borderStyle_ == 1) {
    renderer.StrokeRoundedRect(bounds, state.cornerRadius, theme.accent, theme.focusRingWidth);
  }
}

// ---- In-place editors

void OpenInPlaceEditor(Element& field, TextBox& editor, std::u16string text) {
  editor.SetText(std::move(text));
  editor.SelectAll();
  editor.SetVisible(true);
  (void)editor.Focus();
  field.Invalidate(kDirtyAll);
}

void CloseInPlaceEditor(Element& field, TextBox& editor, bool refocus) {
  editor.SetVisible(false);
  if (refocus) (void)field.Focus();
  field.Invalidate(kDirtyAll);
}

}  // namespace qz::ui
