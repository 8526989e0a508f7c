#include "controls/text_area.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "controls/callback_scope.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/clipboard.h"
#include "ui/context_menu.h"
#include "ui/control_defaults.h"
#include "ui/control_theme.h"
#include "ui/motion.h"
#include "ui/render/font_family_registry.h"
#include "ui/render/renderer.h"
#include "ui/steady_clock.h"
#include "ui/text_measurer.h"
#include "ui/virtual_keys.h"
#include "ui/window.h"

namespace qz::ui {

namespace {

bool CtrlOnly(std::uint32_t modifiers) { return (modifiers & kModCtrl) && !(modifiers & kModAlt); }

// The C library's iswspace for the units a line may break after.
bool IsBreakSpace(char16_t unit) {
  return unit == u' ' || unit == u'\t' || unit == 0x00A0 || unit == 0x3000 || (unit >= 0x2000 && unit <= 0x200A);
}

float AlignmentFraction(std::int32_t alignment) { return alignment == 1 ? 0.5f : alignment == 2 ? 1.0f : 0.0f; }

}  // namespace

TextArea::TextArea() : TextEditModel(TextEditKind::MultiLine) {
  accessibleName = u"Text";
  focusable = true;
  SetClipsChildren(true);
  SetBorderWidthToken(MetricTokenOf(control_field::borderWidth));
  SetCornerRadiusToken(MetricTokenOf(control_field::controlCornerRadius));
  // spaceS across, spaceXS + spaceXXS down, at the built-in sizes.
  SetPadding(Insets{8.0f, 6.0f, 8.0f, 6.0f});
  // Lines start at the top unless the owner centres them (titles do).
  textAlignV = 0;
  vbar_ = std::make_shared<ScrollBar>(0);
  hbar_ = std::make_shared<ScrollBar>(1);
  // The bars are the area's own children; the destructor unhooks them in
  // case someone else keeps one.
  vbar_->onValueChanged = [this](float) { Invalidate(kDirtyRepaint); };
  hbar_->onValueChanged = [this](float value) {
    hOffset_ = value;
    Invalidate(kDirtyRepaint);
  };
  AddChild(vbar_);
  AddChild(hbar_);
}

TextArea::~TextArea() {
  vbar_->onValueChanged = nullptr;
  hbar_->onValueChanged = nullptr;
}

// ---- Setters

void TextArea::SetText(std::u16string text, bool notify) {
  if (text == Text()) return;
  const std::size_t caret = std::min(Caret(), text.size());
  ResetText(std::move(text));
  MarkLayoutStale();
  SetSelection(static_cast<std::int32_t>(caret), static_cast<std::int32_t>(caret));
  if (notify) Notify();
}

void TextArea::SetWordWrap(bool wrap) {
  if (wrap == wordWrap_) return;
  wordWrap_ = wrap;
  hOffset_ = 0.0f;
  MarkLayoutStale();
}

void TextArea::SetReadOnly(bool value) {
  if (value == readOnly) return;
  readOnly = value;
  if (value) CancelComposition();
  Invalidate(kDirtyRepaint);
}

void TextArea::SetPlaceholder(std::u16string text) {
  placeholder_ = std::move(text);
  Invalidate(kDirtyRepaint);
}

void TextArea::SetFontFamily(std::u16string name) {
  if (name == fontFamily_) return;
  fontFamily_ = std::move(name);
  fontId_ = RegisterFontFamily(fontFamily_);
  MarkLayoutStale();
}

void TextArea::SetFontSize(float size) {
  size = std::max(size, 1.0f);
  if (fontSizeToken < 0 && std::fabs(fontSize - size) < 0.01f) return;
  fontSizeToken = -1;
  fontSize = size;
  MarkLayoutStale();
}

void TextArea::SetBold(bool value) {
  if (value == bold) return;
  bold = value;
  MarkLayoutStale();
}

void TextArea::SetItalic(bool value) {
  if (value == italic_) return;
  italic_ = value;
  MarkLayoutStale();
}

void TextArea::SetLineHeight(float height) {
  height = std::max(height, 0.0f);
  if (std::fabs(height - lineHeightOverride_) < 0.01f) return;
  lineHeightOverride_ = height;
  MarkLayoutStale();
}

void TextArea::SetTextAlignment(std::int32_t horizontal, std::int32_t vertical) {
  if (horizontal == textAlignH && vertical == textAlignV) return;
  textAlignH = horizontal;
  textAlignV = vertical;
  MarkLayoutStale();
}

void TextArea::SetTextColor(const Color& color) {
  if (customColor_ && *customColor_ == color) return;
  customColor_ = color;
  Invalidate(kDirtyRepaint);
}

void TextArea::SetVisibleRows(float rows) {
  visibleRows_ = std::max(rows, 1.0f);
  Invalidate(kDirtyAll);
}

void TextArea::SetTransparent(bool value) {
  if (value == transparent_) return;
  transparent_ = value;
  Invalidate(kDirtyRepaint);
}

void TextArea::SetPaintsText(bool value) {
  if (value == paintsText_) return;
  paintsText_ = value;
  Invalidate(kDirtyRepaint);
}

void TextArea::ClearHistory() {
  // The own histories only: ResetText would also move the caret.
  const std::u16string text = Text();
  const TextSelection selection = Selection();
  ResetText(text);
  SetSelection(selection.anchor, selection.caret);
}

// ---- Notifications from the edit model

void TextArea::MarkLayoutStale() {
  layoutValid_ = false;
  Invalidate(kDirtyAll);
}

void TextArea::RestartBlink() { blinkStartMs_ = SteadyMilliseconds(); }

void TextArea::Notify() {
  if (!onChanged) return;
  CallbackScope scope(*this);
  const std::function<void(const std::u16string&)> callback = onChanged;
  const std::u16string text = Text();
  callback(text);
}

void TextArea::TextEdited() {
  preferredX_ = -1.0f;
  layoutValid_ = false;
  RestartBlink();
  Invalidate(kDirtyAll);
  ScrollCaretIntoView();
  Notify();
}

void TextArea::Selected() {
  preferredX_ = -1.0f;
  RestartBlink();
  ScrollCaretIntoView();
  Invalidate(kDirtyRepaint);
}

void TextArea::CompositionChanged() {
  layoutValid_ = false;
  RestartBlink();
  Invalidate(kDirtyAll);
  ScrollCaretIntoView();
}

// ---- Font and layout

TextStyle TextArea::Font() const {
  const ControlTheme& theme = CurrentControlTheme();
  float size = EffectiveFontSize();
  if (fontSizeToken < 0 && !(fontSize > 0.0f)) size = monospace ? theme.fontSizeMono : theme.fontSizeBody;
  const std::uint16_t family = fontId_ > 1 ? fontId_ : (monospace ? 1 : 0);
  return TextStyle{size, family, bold, italic_};
}

float TextArea::LineHeight() const {
  if (lineHeightOverride_ > 0.0f) return lineHeightOverride_;
  const TextStyle font = Font();
  return std::max(1.0f, std::ceil(TextLineHeight(font.size, font.bold, font.family, font.italic)));
}

Rect TextArea::Viewport() const {
  const Rect content = ContentRect();
  const float h = LineHeight();
  if (h <= content.height) return content;
  return Rect{content.x, bounds.y + (bounds.height - h) * 0.5f, content.width, h};
}

float TextArea::AvailableWidth() const { return std::max(0.0f, ContentRect().width - ScrollBarThickness()); }

void TextArea::EnsureLayout() const {
  const float available = AvailableWidth();
  if (layoutValid_ && (!wordWrap_ || std::fabs(available - layoutWidth_) < 0.5f)) return;
  lines_.clear();
  paragraphs_.clear();
  layoutWidth_ = available;
  widestLine_ = 0.0f;
  laidText_ = DisplayText();
  ++layoutRevision_;
  const std::u16string& text = laidText_;
  const TextStyle font = Font();
  std::size_t p = 0;
  while (true) {
    const std::size_t feed = text.find(u'\n', p);
    const std::size_t end = feed == std::u16string::npos ? text.size() : feed;
    Paragraph& paragraph = paragraphs_.emplace_back();
    paragraph.start = p;
    paragraph.length = end - p;
    paragraph.stops.Update(std::u16string_view(text).substr(p, end - p), font, layoutRevision_);
    const LineStops& stops = paragraph.stops;
    if (!wordWrap_ || available <= 0.0f) {
      lines_.push_back({p, end - p, false});
    } else {
      std::size_t at = p;
      bool continuation = false;
      do {
        const std::size_t rest = end - at;
        const float base = stops.XAt(at - p);
        std::size_t take = rest;
        if (rest > 1 && stops.XAt(end - p) - base > available) {
          std::size_t low = 1;
          std::size_t high = rest;
          while (low < high) {
            const std::size_t probe = low + (high - low + 1) / 2;
            if (stops.XAt(at - p + probe) - base <= available) {
              low = probe;
            } else {
              high = probe - 1;
            }
          }
          take = std::max<std::size_t>(low, 1);
          for (std::size_t k = take; k >= 2; --k) {
            if (IsBreakSpace(text[at + k - 1])) {
              take = k;
              break;
            }
          }
        }
        lines_.push_back({at, take, continuation});
        continuation = true;
        at += take;
      } while (at < end);
    }
    if (feed == std::u16string::npos) break;
    p = feed + 1;
  }
  layoutValid_ = true;  // before the widths: they look paragraphs up through the layout
  for (std::size_t i = 0; i < lines_.size(); ++i) widestLine_ = std::max(widestLine_, LineWidth(i));
}

const std::vector<TextArea::Line>& TextArea::Lines() const {
  EnsureLayout();
  return lines_;
}

const TextArea::Paragraph& TextArea::ParagraphOf(std::size_t position) const {
  EnsureLayout();
  // The last paragraph that starts at or before the position.
  const auto after = std::upper_bound(paragraphs_.begin(), paragraphs_.end(), position,
                                      [](std::size_t p, const Paragraph& paragraph) { return p < paragraph.start; });
  return after == paragraphs_.begin() ? paragraphs_.front() : *std::prev(after);
}

float TextArea::Width(std::size_t from, std::size_t to) const {
  const Paragraph& paragraph = ParagraphOf(from);
  const std::size_t a = std::min(from - paragraph.start, paragraph.length);
  const std::size_t b = std::min(std::max(to, from) - paragraph.start, paragraph.length);
  return paragraph.stops.XAt(b) - paragraph.stops.XAt(a);
}

float TextArea::LineWidth(std::size_t line) const {
  const Line& l = lines_[line];
  return Width(l.start, l.start + l.length);
}

float TextArea::LineOffsetX(std::size_t line) const {
  float available = ContentRect().width;
  if (vbar_->IsScrollable()) available -= ScrollBarThickness();
  available = std::max(available, 0.0f);
  return std::max(0.0f, (available - LineWidth(line)) * AlignmentFraction(textAlignH));
}

float TextArea::LinesOffsetY() const {
  const float h = LineHeight();
  const float total = h * static_cast<float>(Lines().size());
  return std::max(0.0f, (std::max(ContentRect().height, h) - total) * AlignmentFraction(textAlignV));
}

std::size_t TextArea::LineOfPosition(std::size_t position) const {
  const std::vector<Line>& lines = Lines();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::size_t end = lines[i].start + lines[i].length;
    if (end > position) return i;
    if (end == position) {
      if (i + 1 < lines.size() && lines[i + 1].continuation) return i + 1;
      return i;
    }
  }
  return lines.size() - 1;
}

Point TextArea::PointOfPosition(std::size_t position) const {
  const std::size_t line = LineOfPosition(position);
  const std::size_t start = LineStart(line);
  const float x = LineOffsetX(line) + Width(start, std::max(position, start));
  return Point{x, LineHeight() * static_cast<float>(line) + LinesOffsetY()};
}

std::size_t TextArea::PositionAtPoint(Point content) const {
  const std::vector<Line>& lines = Lines();
  const float h = LineHeight();
  const float row = std::floor((content.y - LinesOffsetY()) / h);
  const auto line =
      static_cast<std::size_t>(std::clamp(std::isfinite(row) ? row : 0.0f, 0.0f, static_cast<float>(lines.size() - 1)));
  const std::size_t start = lines[line].start;
  const std::size_t end = start + lines[line].length;
  const Paragraph& paragraph = ParagraphOf(start);
  const float base = paragraph.stops.XAt(start - paragraph.start);
  const std::size_t found = paragraph.start + paragraph.stops.IndexNearest(base + content.x - LineOffsetX(line));
  return std::min(std::clamp(found, start, end), laidText_.size());
}

// ---- Scrolling

void TextArea::UpdateScrollBars() {
  const float h = LineHeight();
  const Rect content = ContentRect();
  vbar_->SetExtent(h * static_cast<float>(Lines().size()), std::max(content.height, h));
  vbar_->lineStep = std::max(h, 1.0f);
  hbar_->SetExtent(wordWrap_ ? 0.0f : widestLine_ + 4.0f, std::max(0.0f, content.width - ScrollBarThickness()));
  hbar_->lineStep = 24.0f;
  hbar_->SetValue(hOffset_, false);
  hOffset_ = hbar_->Value();
}

void TextArea::ScrollCaretIntoView() {
  UpdateScrollBars();
  const Point p = PointOfPosition(CaretDisplayPosition());
  const float h = LineHeight();
  const float v = std::max(Viewport().height, h);
  if (p.y < vbar_->Value()) vbar_->SetValue(p.y, false);
  if (p.y + h > vbar_->Value() + v) vbar_->SetValue(p.y + h - v, false);
  if (!wordWrap_) {
    const float w = AvailableWidth();
    float o = hOffset_;
    if (p.x < o) o = p.x;
    if (p.x > o + w - 2.0f) o = p.x - w + 2.0f;
    hbar_->SetValue(std::max(o, 0.0f), false);
    hOffset_ = hbar_->Value();
  }
  Invalidate(kDirtyRepaint);
}

bool TextArea::TickAutoScroll(double seconds) {
  if (!selecting_ || !(seconds > 0.0)) return false;
  UpdateScrollBars();
  const Point step = Viewport().AutoScrollDelta(lastPointer_, seconds, wordWrap_ ? 2 : 3);
  const float v = vbar_->Value();
  const float o = hbar_->Value();
  if (step.y != 0.0f && vbar_->IsScrollable()) vbar_->SetValue(v + step.y, false);
  if (step.x != 0.0f && !wordWrap_ && hbar_->IsScrollable()) {
    hbar_->SetValue(o + step.x, false);
    hOffset_ = hbar_->Value();
  }
  if (vbar_->Value() == v && hbar_->Value() == o) return false;
  const std::size_t position = PositionAtPoint(ToContent(lastPointer_));
  MoveCaret(std::min(position, Text().size()), true);
  return true;
}

Point TextArea::ToContent(Point window) const {
  const Rect view = Viewport();
  return Point{window.x - view.x + hOffset_, window.y - view.y + vbar_->Value()};
}

std::size_t TextArea::CaretDisplayPosition() const {
  if (IsComposing()) return static_cast<std::size_t>(DisplaySelection().end);
  return Caret();
}

// ---- Caret moves and editing

void TextArea::VerticalMove(int direction, bool extend) {
  const float keep = preferredX_ < 0.0f ? PointOfPosition(Caret()).x : preferredX_;
  const auto line = static_cast<std::int64_t>(LineOfPosition(Caret())) + direction;
  if (line < 0 || line >= static_cast<std::int64_t>(Lines().size())) {
    MoveCaret(direction < 0 ? 0 : Text().size(), extend);
    return;
  }
  const float y = LinesOffsetY() + LineHeight() * (static_cast<float>(line) + 0.5f);
  MoveCaret(std::min(PositionAtPoint(Point{keep, y}), Text().size()), extend);
  preferredX_ = keep;  // MoveCaret forgot it
}

void TextArea::PageMove(int direction, bool extend) {
  const float h = std::max(Viewport().height, 1.0f);
  const Point p = PointOfPosition(Caret());
  const float y = p.y + static_cast<float>(direction) * h + LineHeight() * 0.5f;
  MoveCaret(std::min(PositionAtPoint(Point{p.x, y}), Text().size()), extend);
}

bool TextArea::OnKeyDown(const KeyEvent& event) {
  if (!IsEnabledInTree()) return false;
  const bool ctrl = CtrlOnly(event.modifiers);
  const bool shift = (event.modifiers & kModShift) != 0;
  switch (event.virtualKey) {
    case kVkA:
      if (!ctrl) return false;
      SelectAll();
      return true;
    case kVkC:
      if (!ctrl) return false;
      (void)Copy();
      return true;
    case kVkX:
      if (!ctrl) return false;
      (void)Cut();
      return true;
    case kVkV:
      if (!ctrl || readOnly) return false;
      (void)Paste();
      return true;
    case kVkZ:
      if (!ctrl) return false;
      (void)(shift ? Redo() : Undo());
      return true;
    case kVkY:
      if (!ctrl) return false;
      (void)Redo();
      return true;
    case kVkBack:
    case kVkDelete: {
      if (readOnly) return true;
      const bool back = event.virtualKey == kVkBack;
      if (!(back ? DeleteBackward(ctrl) : DeleteForward(ctrl))) Notify();  // reported even when nothing went
      return true;
    }
    case kVkTab:
      if (!acceptsTab || readOnly) return false;
      (void)InsertText(u"\t", true);
      return true;
    case kVkReturn:
      if (ctrl) return false;
      if (readOnly) return true;
      if (!acceptsEnter) return false;
      (void)InsertText(u"\n", false);
      return true;
    case kVkPrior:
    case kVkNext:
      PageMove(event.virtualKey == kVkPrior ? -1 : 1, shift);
      return true;
    case kVkEnd:
      MoveCaret(ctrl ? Text().size() : static_cast<std::size_t>(LineBoundary(true)), shift);
      return true;
    case kVkHome:
      MoveCaret(ctrl ? 0 : static_cast<std::size_t>(LineBoundary(false)), shift);
      return true;
    case kVkLeft:
      MoveCaret(ctrl ? PreviousWordBoundary(Caret()) : PreviousCodePoint(Caret()), shift);
      return true;
    case kVkRight:
      MoveCaret(ctrl ? NextWordBoundary(Caret()) : NextCodePoint(Caret()), shift);
      return true;
    case kVkUp:
    case kVkDown:
      VerticalMove(event.virtualKey == kVkUp ? -1 : 1, shift);
      return true;
    default:
      return false;
  }
}

bool TextArea::OnChar(const KeyEvent& event) {
  if (readOnly) return false;
  const char16_t unit = event.character;
  if (unit < 0x20 || unit == 0x7F) return false;  // Tab, Enter and Escape go to the keys
  (void)TypeCharacter(unit);
  return true;
}

// ---- Pointer

bool TextArea::OnPointerDown(const PointerEvent& event) {
  if (event.button != 1) return false;
  CallbackScope scope(*this);
  (void)Focus();
  if (!scope.StillAttached()) return true;
  const std::size_t position = std::min(PositionAtPoint(ToContent(event.windowPosition)), Text().size());
  if (event.clickCount >= 3) {
    const std::size_t line = LineOfPosition(position);
    SetSelection(static_cast<std::int32_t>(LineStart(line)), static_cast<std::int32_t>(LineEnd(line)));
    return true;
  }
  MoveCaret(position, (event.modifiers & kModShift) != 0);
  selecting_ = true;
  lastPointer_ = event.windowPosition;
  pressed = true;
  return true;
}

bool TextArea::OnPointerMove(const PointerEvent& event) {
  if (!selecting_) return false;
  lastPointer_ = event.windowPosition;
  MoveCaret(std::min(PositionAtPoint(ToContent(event.windowPosition)), Text().size()), true);
  return true;
}

bool TextArea::OnPointerUp(const PointerEvent& /*event*/) { return OnPointerCancel(); }

bool TextArea::OnPointerCancel() {
  if (!selecting_) return false;
  selecting_ = false;
  pressed = false;
  return true;
}

bool TextArea::OnPointerWheel(const PointerEvent& event) {
  bool asked = false;
  const float h = LineHeight();
  const float dy = event.precise ? -event.pixelDeltaY : -h * event.wheelDeltaY * 3.0f;
  const float dx = event.precise ? -event.pixelDeltaX : -h * event.wheelDeltaX * 3.0f;
  UpdateScrollBars();
  if (std::isfinite(dx) && dx != 0.0f && hbar_->IsScrollable()) {
    hbar_->ScrollBy(dx, false);
    hOffset_ = hbar_->Value();
    asked = true;
  }
  if (std::isfinite(dy) && dy != 0.0f && vbar_->IsScrollable()) {
    vbar_->ScrollBy(dy, false);
    asked = true;
  }
  if (asked) Invalidate(kDirtyRepaint);
  return asked;
}

bool TextArea::OnDoubleClick(const PointerEvent& event) {
  const std::size_t position = std::min(PositionAtPoint(ToContent(event.windowPosition)), Text().size());
  if (event.clickCount > 2) {
    const std::size_t line = LineOfPosition(position);
    SetSelection(static_cast<std::int32_t>(LineStart(line)), static_cast<std::int32_t>(LineEnd(line)));
    return true;
  }
  SetSelection(static_cast<std::int32_t>(PreviousWordBoundary(position)),
               static_cast<std::int32_t>(NextWordBoundary(position)));
  return true;
}

// ---- Focus, menu, cursor

void TextArea::OnFocusGained() {
  RestartBlink();
  Invalidate(kDirtyRepaint);
}

void TextArea::OnFocusLost() {
  CancelComposition();
  selecting_ = false;
  pressed = false;
  Invalidate(kDirtyRepaint);
}

bool TextArea::OnContextMenu(Point point, const ContextMenuRequest& /*request*/) {
  if (!IsEnabledInTree()) return false;
  CallbackScope scope(*this);
  (void)Focus();
  if (!scope.StillAttached()) return false;
  const std::size_t at = std::min(PositionAtPoint(ToContent(point)), Text().size());
  if (at < SelectionStart() || at > SelectionEnd()) MoveCaret(at, false);
  std::vector<MenuItem> items = EditMenuItems(!readOnly, CanUndo());
  std::weak_ptr<Element> weak = weak_from_this();
  return ShowHostContextMenu(*this, point, std::move(items),
                             [weak](int id) {
                               if (auto self = std::static_pointer_cast<TextArea>(weak.lock()))
                                 self->RunEditMenuCommand(id);
                             },
                             0, Rect{}, {});
}

int TextArea::CursorAt(Point /*point*/) { return IsEnabledInTree() ? 3 : 1; }

// ---- Layout

Size TextArea::MeasureContent(const SizeConstraints& constraints) {
  const Insets pad = Padding();
  const float height = pad.top + pad.bottom + LineHeight() * visibleRows_ + 2.0f * EffectiveBorderWidth();
  return Size{std::min(240.0f * UiScale(), constraints.maxWidth), std::min(height, constraints.maxHeight)};
}

void TextArea::OnArrange(const Rect& content) {
  Element::OnArrange(content);
  UpdateScrollBars();
  const float t = ScrollBarThickness();
  const bool vertical = vbar_->IsScrollable();
  const bool horizontal = hbar_->IsScrollable();
  vbar_->Arrange(vertical ? Rect{content.x + content.width - t, content.y, t,
                                 std::max(0.0f, content.height - (horizontal ? t : 0.0f))}
                          : Rect{});
  hbar_->Arrange(horizontal ? Rect{content.x, content.y + content.height - t, std::max(0.0f, content.width - t), t}
                            : Rect{});
}

// ---- Blink

bool TextArea::CaretVisibleAt(std::uint64_t nowMs) const {
  if (!AnimationsEnabled()) return true;
  const std::uint64_t phase = (nowMs >= blinkStartMs_ ? nowMs - blinkStartMs_ : 0) % kBlinkPeriodMs;
  return phase < kBlinkVisibleMs;
}

// ---- Painting

Color TextArea::TextColor() const {
  const ControlTheme& theme = CurrentControlTheme();
  if (!IsEnabledInTree()) return theme.textMuted;
  if (customColor_) return *customColor_;
  return readOnly ? theme.textReadOnly : theme.textPrimary;
}

void TextArea::Paint(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  ChromePainter& painter = *CurrentChromePainter();
  const bool enabled = IsEnabledInTree();
  const Color textColor = TextColor();
  const TextStyle font = Font();
  EnsureLayout();
  UpdateScrollBars();
  const Rect view = Viewport();
  if (paintsText_ && Text().empty() && !IsComposing()) {
    if (!placeholder_.empty()) {
      renderer.DrawText(placeholder_, view, enabled ? theme.controlBorderHover : theme.textMuted, font.size, font.bold,
                        textAlignH, textAlignV, true, font.family, font.italic, false);
      return;
    }
  }
  Rect clip = view;
  if (vbar_->IsScrollable()) clip.width = std::max(0.0f, clip.width - ScrollBarThickness());
  renderer.PushClip(clip);
  const float h = LineHeight();
  const float value = vbar_->Value();
  const float offsetY = LinesOffsetY();
  const std::size_t count = lines_.size();
  const auto first = static_cast<std::size_t>(std::max(0.0f, std::trunc((value - offsetY) / h)));
  const auto last = static_cast<std::size_t>(
      std::clamp(std::trunc((view.height + value - offsetY) / h), 0.0f, static_cast<float>(count - 1)));
  const TextInterval selection = DisplaySelection();
  const auto selStart = static_cast<std::size_t>(selection.start);
  const auto selEnd = static_cast<std::size_t>(selection.end);
  for (std::size_t i = first; i <= last && i < count; ++i) {
    const Line& line = lines_[i];
    const float x = view.x + LineOffsetX(i) - hOffset_;
    const float y = view.y + offsetY + static_cast<float>(i) * h - value;
    const std::size_t end = line.start + line.length;
    Rect highlight;
    if (selEnd > selStart && selStart <= end && selEnd > line.start) {
      const std::size_t a = std::max(selStart, line.start);
      const std::size_t b = std::min(selEnd, end);
      const float x0 = x + Width(line.start, a);
      const float x1 = x + Width(line.start, b);
      const float extra = selEnd > end ? 4.0f : 0.0f;
      if (b > a || extra > 0.0f) {
        highlight = Rect{x0, y, std::max(x1 - x0, 1.0f) + extra, h};
        ChromeState well;
        well.rect = highlight;
        well.flags = kChromeCurrent;
        well.fill = theme.controlFillPressed;
        painter.Paint(renderer, ChromePart::TextWell, well);
      }
    }
    const std::u16string_view shown = std::u16string_view(laidText_).substr(line.start, line.length);
    const Rect box{x, y, std::max(LineWidth(i) + 8.0f, 1.0f), h};
    if (paintsText_) {
      Color color = textColor;
      if (lineColor && enabled) {
        if (const std::optional<Color> own = lineColor(shown, CurrentTheme())) color = *own;
      }
      renderer.DrawText(shown, box, color, font.size, font.bold, 0, 1, false, font.family, font.italic, true);
      if (highlight.width > 0.0f && enabled) {
        renderer.PushClip(highlight);
        renderer.DrawText(shown, box, theme.textContrast, font.size, font.bold, 0, 1, false, font.family, font.italic,
                          true);
        renderer.PopClip();
      }
    } else if (IsComposing()) {
      const TextRange span = CompositionSpan();
      const auto cs = static_cast<std::size_t>(span.start);
      const std::size_t ce = cs + static_cast<std::size_t>(span.length);
      const std::size_t a = std::max(cs, line.start);
      const std::size_t b = std::min(ce, end);
      if (b > a) {
        renderer.DrawText(std::u16string_view(laidText_).substr(a, b - a),
                          Rect{x + Width(line.start, a), y, Width(a, b) + 8.0f, h}, textColor, font.size, font.bold, 0,
                          1, false, font.family, font.italic, true);
      }
    }
  }
  if (IsComposing()) {
    const TextRange span = CompositionSpan();
    const auto cs = static_cast<std::size_t>(span.start);
    const std::size_t ce = cs + static_cast<std::size_t>(span.length);
    if (LineOfPosition(cs) == LineOfPosition(ce)) {
      const Point a = PointOfPosition(cs);
      const Point b = PointOfPosition(ce);
      renderer.FillRect(Rect{view.x + a.x - hOffset_, view.y + a.y - value + h - 2.0f, std::max(b.x - a.x, 1.0f), 1.0f},
                        theme.accent);
    }
  }
  if (enabled && !readOnly && HasFocus() && !HasSelectedText()) {
    const std::uint64_t now = SteadyMilliseconds();
    if (CaretVisibleAt(now)) {
      ChromeState caret;
      caret.rect = InputCaretRect();
      caret.flags = kChromeFocused;
      caret.fill = textColor;
      painter.Paint(renderer, ChromePart::Caret, caret);
    }
    // The next phase change repaints through the window; nothing else wakes
    // the loop for the blink.
    if (AnimationsEnabled() && window) {
      const std::uint64_t elapsed = now >= blinkStartMs_ ? now - blinkStartMs_ : 0;
      const std::uint64_t phase = elapsed % kBlinkPeriodMs;
      const std::uint64_t next = phase < kBlinkVisibleMs ? kBlinkVisibleMs - phase : kBlinkPeriodMs - phase;
      window->RequestRedrawAt(now + next);
    }
  }
  renderer.PopClip();
}

void TextArea::PaintBackground(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  const bool enabled = IsEnabledInTree();
  const bool focused = HasFocus();
  backgroundColor = transparent_ ? Color{0, 0, 0, 0}
                    : !enabled   ? theme.fieldBackgroundDisabled
                    : readOnly   ? theme.fieldBackgroundReadOnly
                                 : theme.fieldBackground;
  borderColor = !enabled   ? theme.controlBorderDisabled
                : readOnly ? theme.controlBorderReadOnly
                : focused  ? theme.focusRing
                           : theme.controlBorder;
  ChromeState state;
  state.rect = bounds;
  state.fill = EffectiveBackgroundColor();
  state.stroke = EffectiveBorderColor();
  state.strokeWidth = EffectiveBorderWidth();
  state.cornerRadius = EffectiveCornerRadius();
  state.flags = static_cast<std::uint16_t>((hovered ? kChromeHovered : 0) | (focused ? kChromeFocused : 0) |
                                           (enabled ? 0 : kChromeDisabled));
  state.elevation = enabled && !readOnly && !transparent_ ? 1 : 0;
  CurrentChromePainter()->Paint(renderer, ChromePart::InputField, state);
}

// ---- TextInputClient geometry

std::int32_t TextArea::LineBoundary(bool end) const {
  const std::size_t line = LineOfPosition(std::min(Caret(), DisplayLength()));
  return static_cast<std::int32_t>(end ? LineEnd(line) : LineStart(line));
}

Rect TextArea::IndexRect(std::int32_t index) const {
  EnsureLayout();
  const std::size_t at = std::min(static_cast<std::size_t>(std::max(index, 0)), laidText_.size());
  const Point p = PointOfPosition(at);
  const Rect view = Viewport();
  return Rect{view.x + p.x - hOffset_, view.y + p.y - vbar_->Value(), 1.0f, LineHeight()};
}

Rect TextArea::InputCaretRect() const { return IndexRect(static_cast<std::int32_t>(CaretDisplayPosition())); }

std::int32_t TextArea::IndexAtX(float x) const {
  const Rect view = Viewport();
  const Point caret = PointOfPosition(CaretDisplayPosition());
  return static_cast<std::int32_t>(PositionAtPoint(Point{x - view.x + hOffset_, caret.y}));
}

std::int32_t TextArea::IndexAtPoint(Point point) const {
  return static_cast<std::int32_t>(PositionAtPoint(ToContent(point)));
}

std::vector<Rect> TextArea::RangeRects(std::int32_t start, std::int32_t length) const {
  std::vector<Rect> rects;
  if (length <= 0) return rects;
  EnsureLayout();
  const std::size_t from = std::min(static_cast<std::size_t>(std::max(start, 0)), laidText_.size());
  const std::size_t to = std::min(from + static_cast<std::size_t>(length), laidText_.size());
  const Rect view = Viewport();
  const float h = LineHeight();
  for (std::size_t i = LineOfPosition(from); i < lines_.size() && lines_[i].start < to; ++i) {
    const std::size_t a = std::max(from, lines_[i].start);
    const std::size_t b = std::min(LineEnd(i), to);
    const float x = view.x + LineOffsetX(i) - hOffset_;
    const float y = view.y + LinesOffsetY() + static_cast<float>(i) * h - vbar_->Value();
    const float x0 = x + Width(lines_[i].start, a);
    const float x1 = x + Width(lines_[i].start, std::max(a, b));
    rects.push_back(Rect{x0, y, std::max(x1 - x0, 0.0f), h});
  }
  return rects;
}

}  // namespace qz::ui
