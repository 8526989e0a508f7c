#include "controls/timecode_field.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <utility>

#include "controls/callback_scope.h"
#include "foundation/numeric.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/control_helpers.h"
#include "ui/control_theme.h"
#include "ui/render/renderer.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

constexpr std::int64_t kMaxTicks = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinTicks = std::numeric_limits<std::int64_t>::min();

bool IsSpace(char16_t unit) { return unit == u' ' || (unit >= u'\t' && unit <= u'\r'); }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::u16string Decimal(std::int64_t value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::u16string(buffer, result.ptr);
}

// A whole signed base-10 int64 (an optional sign, then digits only).
bool ParseInteger(std::u16string_view text, std::int64_t& out) {
  std::string narrow;
  for (char16_t unit : text) {
    if (unit > 0x7E) return false;
    narrow.push_back(static_cast<char>(unit));
  }
  const char* begin = narrow.data();
  const char* end = begin + narrow.size();
  if (begin != end && *begin == '+') {
    ++begin;  // from_chars takes no plus sign
    if (begin == end || *begin == '-') return false;
  }
  const auto result = std::from_chars(begin, end, out);
  return result.ec == std::errc() && result.ptr == end;
}

}  // namespace

TimecodeField::TimecodeField() {
  focusable = true;
  SetPadding(Insets{2.0f, 1.0f, 2.0f, 1.0f});
  editor_ = TextBox::Create();
  editor_->SetAutomationId(u"TimecodeEditor");
  editor_->alignment = 1;
  editor_->SetPaddingTokens({-1, -1, -1, -1});
  editor_->SetPadding(Insets{4.0f, 3.0f, 4.0f, 3.0f});
  editor_->clearButtonEnabled = false;
  editor_->SetVisible(false);
  // The editor is the field's own child; the destructor unhooks it in case
  // someone else keeps it.
  editor_->onSubmit = [this] { OnEditorSubmit(); };
  editor_->onEscape = [this](const KeyEvent&) {
    if (IsEditing()) CloseEditor(true);
    (void)Report(onEditCanceled);
    return true;
  };
  editor_->onFocusLost = [this] { OnEditorFocusLost(); };
  AddChild(editor_);
}

TimecodeField::~TimecodeField() {
  editor_->onSubmit = nullptr;
  editor_->onEscape = nullptr;
  editor_->onFocusLost = nullptr;
}

template <typename Callback, typename... Args>
bool TimecodeField::Report(const Callback& callback, Args... args) {
  if (!callback) return true;
  CallbackScope scope(*this);
  const Callback copy = callback;
  copy(args...);
  return scope.StillAttached();
}

// ---- Frame arithmetic

std::int64_t TimecodeField::FrameIndexOf(std::int64_t ticks) const {
  if (HasFrameTimes()) {
    const auto& times = *frameTimes_;
    const auto after = std::upper_bound(times.begin(), times.end(), ticks);
    if (after == times.begin()) return 0;
    return static_cast<std::int64_t>(after - times.begin()) - 1;
  }
  return TicksToFrameIndex(ticks, rate_);
}

std::int64_t TimecodeField::FrameTimeAt(std::int64_t index) const {
  if (HasFrameTimes()) {
    const auto& times = *frameTimes_;
    const auto last = static_cast<std::int64_t>(times.size()) - 1;
    return times[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, last))];
  }
  if (rate_.numerator == 0) return 0;
  std::int64_t unit = 0;  // ticks per frame times the numerator
  if (!__builtin_mul_overflow(rate_.denominator, kTicksPerSecond, &unit)) {
    return MulDivRound(index, unit, rate_.numerator);
  }
  return MulDivRound(MulDivRound(index, rate_.denominator, 1), kTicksPerSecond, rate_.numerator);
}

std::int64_t TimecodeField::Constrain(std::int64_t ticks) const {
  const std::int64_t clamped = std::max(std::min(ticks, maximum_), minimum_);
  const std::int64_t snapped = HasFrameTimes() ? FrameTimeAt(FrameIndexOf(clamped)) : SnapTicksToFrame(clamped, rate_);
  return std::max(std::min(snapped, maximum_), minimum_);
}

std::int64_t TimecodeField::StepFrames(std::int64_t from, std::int64_t frames) const {
  return FrameTimeAt(SaturatingAdd(FrameIndexOf(from), frames));
}

std::int64_t TimecodeField::Reference() const {
  if (hasValue_) return value_;
  return hasFallback_ ? fallback_ : minimum_;
}

// ---- Setters

void TimecodeField::SetValue(std::int64_t ticks, bool notify) {
  const std::int64_t v = Constrain(ticks);
  if (v == value_ && hasValue_) return;
  value_ = v;
  hasValue_ = true;
  Invalidate(kDirtyRepaint);
  if (notify) (void)Report(onValueChanged, v);
}

void TimecodeField::SetRange(std::int64_t minimum, std::int64_t maximum) {
  minimum_ = minimum;
  maximum_ = std::max(maximum, minimum);
  const std::int64_t v = Constrain(value_);
  if (v != value_ || !hasValue_) {
    value_ = v;
    hasValue_ = true;
    Invalidate(kDirtyRepaint);
  }
}

void TimecodeField::SetFrameRate(Rational rate) {
  if (rate.numerator == 0 || rate.denominator == 0) rate = Rational{24, 1};
  if (rate.denominator < 0) {
    rate.numerator = -rate.numerator;
    rate.denominator = -rate.denominator;
  }
  // A negative rate counts nothing sensible; it is treated as no rate.
  if (rate.numerator < 0) rate = Rational{24, 1};
  const std::int64_t divisor = std::gcd(rate.numerator, rate.denominator);
  rate.numerator /= divisor;
  rate.denominator /= divisor;
  if (rate == rate_) return;
  rate_ = rate;
  value_ = Constrain(value_);
  Invalidate(kDirtyRepaint);
}

void TimecodeField::SetFrameTimes(std::shared_ptr<const std::vector<std::int64_t>> times) {
  if (times == frameTimes_) return;
  frameTimes_ = std::move(times);
  value_ = Constrain(value_);
  Invalidate(kDirtyRepaint);
}

void TimecodeField::SetShowFrames(bool show) {
  if (show == showFrames_) return;
  showFrames_ = show;
  Invalidate(kDirtyRepaint);
}

void TimecodeField::SetAllowsEmpty(bool allows) {
  if (allows == allowsEmpty_) return;
  allowsEmpty_ = allows;
  if (!allows) hasValue_ = true;
  Invalidate(kDirtyRepaint);
}

void TimecodeField::SetEmptyText(std::u16string text) {
  if (text == emptyText_) return;
  emptyText_ = std::move(text);
  if (!hasValue_) Invalidate(kDirtyRepaint);
}

void TimecodeField::SetFallbackValue(std::int64_t ticks) {
  fallback_ = ticks;
  hasFallback_ = true;
}

void TimecodeField::RemoveValue() {
  hasValue_ = false;
  Invalidate(kDirtyRepaint);
  (void)Report(onCleared);
}

void TimecodeField::ClearValue(bool notify) {
  if (!allowsEmpty_ || !hasValue_) return;
  hasValue_ = false;
  Invalidate(kDirtyRepaint);
  if (notify) (void)Report(onCleared);
}

void TimecodeField::ToggleDisplayMode() {
  showFrames_ = !showFrames_;
  Invalidate(kDirtyRepaint);
  (void)Report(onDisplayModeChanged, showFrames_);
}

void TimecodeField::ApplyTicks(std::int64_t ticks, bool commit) {
  const std::int64_t old = value_;
  const bool had = hasValue_;
  const std::int64_t v = Constrain(ticks);
  if (v != value_ || !hasValue_) {
    value_ = v;
    hasValue_ = true;
    Invalidate(kDirtyRepaint);
  }
  if ((v != old || !had) && !Report(onValueChanged, v)) return;
  if (commit) (void)Report(onValueCommitted, value_);
}

// ---- Texts

std::u16string TimecodeField::DisplayText() const {
  if (!hasValue_) return emptyText_;
  if (showFrames_) return Decimal(FrameIndexOf(value_));
  if (!HasFrameTimes()) return FormatTimecode(TimecodeFromTicks(value_, rate_));
  const std::int64_t t = std::max<std::int64_t>(value_, 0);
  TimecodeParts parts;
  parts.hours = static_cast<std::int32_t>(t / (3600 * kTicksPerSecond));
  parts.minutes = static_cast<std::int32_t>((t / (60 * kTicksPerSecond)) % 60);
  parts.seconds = static_cast<std::int32_t>((t / kTicksPerSecond) % 60);
  const std::int64_t secondStart = t - t % kTicksPerSecond;
  const auto& times = *frameTimes_;
  const auto first = std::lower_bound(times.begin(), times.end(), secondStart) - times.begin();
  parts.frames = static_cast<std::int32_t>(std::max<std::int64_t>(0, FrameIndexOf(t) - first));
  return FormatTimecode(parts);
}

std::u16string TimecodeField::AccessibleValueText() const {
  if (!hasValue_ || !showFrames_) return DisplayText();
  const std::int64_t frame = FrameIndexOf(value_);
  return Decimal(frame) + (frame == 1 ? u" frame" : u" frames");
}

bool TimecodeField::CommitText(std::u16string_view text, bool commit) {
  const std::u16string_view trimmed = Trim(text);
  if (allowsEmpty_ && trimmed.empty()) {
    if (hasValue_) RemoveValue();
    return true;
  }
  std::int64_t ticks = 0;
  bool ok = false;
  if (showFrames_) {
    std::int64_t number = 0;
    if (ParseInteger(trimmed, number)) {
      std::int64_t frame = number;
      const bool relative = trimmed.size() > 1 && (trimmed.front() == u'+' || trimmed.front() == u'-');
      ok = !relative || !__builtin_add_overflow(FrameIndexOf(value_), number, &frame);
      if (ok) {
        ticks = FrameTimeAt(frame);
        ok = ticks != kMaxTicks && ticks != kMinTicks;
      }
    }
  } else {
    ok = ParseTimecode(trimmed, rate_, value_, ticks);
  }
  if (!ok) {
    (void)Report(onInvalidInput);
    return false;
  }
  ApplyTicks(ticks, commit);
  return true;
}

// ---- Editing

void TimecodeField::BeginEdit() {
  if (!IsEnabledInTree() || !editor_ || editor_->visible) return;
  ResetWheel();
  OpenInPlaceEditor(*this, *editor_, DisplayText());
}

void TimecodeField::CloseEditor(bool refocus) { CloseInPlaceEditor(*this, *editor_, refocus); }

void TimecodeField::OnEditorSubmit() {
  if (!IsEditing()) return;
  const std::u16string text = editor_->Text();
  // A refused text keeps the editor open with its text selected; an
  // accepted one closes it unless the owner's callbacks changed the field.
  CallbackScope scope(*this);
  if (!CommitText(text, true)) {
    if (scope.StillAttached()) editor_->SelectAll();
    return;
  }
  if (scope.StillAttached() && IsEditing()) CloseEditor(true);
}

void TimecodeField::OnEditorFocusLost() {
  if (!IsEditing()) return;
  const std::u16string text = editor_->Text();
  CallbackScope scope(*this);
  CloseEditor(false);
  if (!scope.StillAttached()) return;
  if (commitOnFocusLoss && CommitText(text, true)) return;
  if (scope.StillAttached()) (void)Report(onEditDiscarded);
}

// ---- Pointer

bool TimecodeField::OnPointerDown(const PointerEvent& event) {
  if (event.button != 1 || !IsEnabledInTree() || IsEditing()) return false;
  ResetWheel();
  CallbackScope scope(*this);
  (void)Focus();
  if (!scope.StillAttached()) return true;
  dragActive_ = true;
  dragMoved_ = false;
  dragCtrl_ = (event.modifiers & kModCtrl) != 0;
  dragStart_ = event.windowPosition;
  dragStartValue_ = Reference();
  pressed = true;
  Invalidate(kDirtyRepaint);
  return true;
}

bool TimecodeField::OnPointerMove(const PointerEvent& event) {
  if (!dragActive_) return false;
  const float dx = event.windowPosition.x - dragStart_.x;
  if (!dragMoved_) {
    if (!(std::fabs(dx) >= 3.0f)) return true;
    dragMoved_ = true;
    Invalidate(kDirtyRepaint);
  }
  const double m = event.modifiers & kModShift ? 10.0 : (event.modifiers & kModCtrl ? 0.1 : 1.0);
  // Far beyond any frame count, and still an exact int64.
  const double frames = std::clamp(std::round(static_cast<double>(dx) * m), -4.0e18, 4.0e18);
  const std::int64_t previous = value_;
  value_ = Constrain(StepFrames(dragStartValue_, static_cast<std::int64_t>(frames)));
  hasValue_ = true;
  if (value_ != previous) {
    Invalidate(kDirtyRepaint);
    (void)Report(onValueChanged, value_);
  }
  return true;
}

bool TimecodeField::OnPointerUp(const PointerEvent& event) {
  if (event.button != 1 || !dragActive_) return false;
  const bool moved = dragMoved_;
  const bool ctrl = dragCtrl_;
  dragActive_ = dragMoved_ = false;
  pressed = false;
  Invalidate(kDirtyRepaint);
  if (moved) {
    (void)Report(onValueCommitted, value_);
  } else if (ctrl) {
    ToggleDisplayMode();
  } else {
    BeginEdit();
  }
  return true;
}

void TimecodeField::CancelDrag() {
  dragActive_ = dragMoved_ = false;
  pressed = false;
  const std::int64_t restored = Constrain(dragStartValue_);
  const bool changed = restored != value_ || !hasValue_;
  value_ = restored;
  hasValue_ = true;
  Invalidate(kDirtyRepaint);
  if (changed) (void)Report(onValueChanged, restored);
}

bool TimecodeField::OnPointerCancel() {
  if (!dragActive_) return false;
  CancelDrag();
  return true;
}

void TimecodeField::ResetWheel() {
  wheelRemainder_ = 0.0;
  wheelMode_ = 0;
}

bool TimecodeField::OnPointerLeave() {
  ResetWheel();
  return false;
}

bool TimecodeField::OnDoubleClick(const PointerEvent& /*event*/) {
  if (!IsEnabledInTree()) return false;
  BeginEdit();
  return true;
}

bool TimecodeField::OnPointerWheel(const PointerEvent& event) {
  if (!IsEnabledInTree() || IsEditing() || (event.modifiers & kModCtrl) || !bounds.Contains(event.windowPosition)) {
    ResetWheel();
    return false;
  }
  const int mode = (event.modifiers & kModShift) ? 1 : 0;
  if (mode != wheelMode_) wheelRemainder_ = 0.0;
  wheelMode_ = mode;
  const int n = WheelSteps(event, wheelRemainder_);
  if (n != 0) ApplyTicks(StepFrames(Reference(), static_cast<std::int64_t>(n) * (mode ? 10 : 1)), true);
  return true;
}

// ---- Keys

bool TimecodeField::OnKeyDown(const KeyEvent& event) {
  if (!IsEnabledInTree()) return false;
  const std::int32_t key = event.virtualKey;
  if (key == kVkEscape && dragActive_) {
    CancelDrag();
    return true;
  }
  if (IsEditing()) {
    if (key != kVkEscape) return false;
    CloseEditor(true);
    return true;
  }
  const bool ctrl = (event.modifiers & kModCtrl) != 0;
  const bool ctrlOnly = ctrl && !(event.modifiers & kModAlt);
  if (ctrl && key == kVkSpace) {
    ToggleDisplayMode();
    return true;
  }
  if ((key == kVkDelete || key == kVkBack) && allowsEmpty_ && hasValue_) {
    RemoveValue();
    return true;
  }
  const std::int64_t r = Reference();
  if (ctrlOnly) {
    if (key == kVkLeft || key == kVkDown) {
      ApplyTicks(SaturatingAdd(r, -kTicksPerSecond), true);
      return true;
    }
    if (key == kVkRight || key == kVkUp) {
      ApplyTicks(SaturatingAdd(r, kTicksPerSecond), true);
      return true;
    }
  }
  const std::int64_t s = (event.modifiers & kModShift) ? 10 : 1;
  switch (key) {
    case kVkReturn:
      BeginEdit();
      return true;
    case kVkPrior:
      ApplyTicks(StepFrames(r, 10), true);
      return true;
    case kVkNext:
      ApplyTicks(StepFrames(r, -10), true);
      return true;
    case kVkLeft:
    case kVkDown:
      ApplyTicks(StepFrames(r, -s), true);
      return true;
    case kVkRight:
    case kVkUp:
      ApplyTicks(StepFrames(r, s), true);
      return true;
    default:
      return false;
  }
}

// ---- Layout and painting

int TimecodeField::CursorAt(Point /*point*/) {
  if (!IsEnabledInTree()) return 1;
  return IsEditing() ? 3 : 4;
}

Size TimecodeField::MeasureContent(const SizeConstraints& constraints) {
  const ControlTheme& theme = CurrentControlTheme();
  return Size{std::max(minimumSize.width, std::min(constraints.maxWidth, 96.0f * UiScale())),
              std::max(minimumSize.height, std::min(constraints.maxHeight, theme.controlHeight))};
}

void TimecodeField::OnArrange(const Rect& content) {
  Element::OnArrange(content);
  editor_->Arrange(bounds);
}

void TimecodeField::Paint(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  const bool enabled = IsEnabledInTree();
  const bool pressedLook = dragActive_ && dragMoved_;
  const bool ring = ShowsFocusRing();
  const Color fill = !enabled      ? theme.fieldBackgroundDisabled
                     : pressedLook ? theme.controlFillPressed
                     : hovered     ? theme.controlFillHover
                                   : theme.fieldBackground;
  ChromeState frame;
  frame.rect = bounds;
  frame.flags = static_cast<std::uint16_t>((enabled ? 0 : kChromeDisabled) | (hovered ? kChromeHovered : 0) |
                                           (ring ? kChromeFocused : 0) | (pressedLook ? kChromePressed : 0));
  frame.fill = fill;
  frame.stroke = !enabled  ? theme.controlBorderDisabled
                 : ring    ? theme.focusRing
                 : hovered ? theme.controlBorderHover
                           : theme.controlBorder;
  frame.strokeWidth = ring ? theme.focusRingWidth : theme.borderWidth;
  frame.cornerRadius = theme.controlCornerRadius;
  frame.elevation = enabled && !pressedLook ? 1 : 0;
  CurrentChromePainter()->Paint(renderer, ChromePart::InputField, frame);
  if (IsEditing()) return;
  const Color first = !hasValue_ ? theme.textNoValue : hovered ? theme.textPrimary : theme.textSecondary;
  const Color color = enabled ? ReadableTextColor(fill, first, theme.textContrast) : theme.textMuted;
  renderer.DrawText(DisplayText(), ContentRect(), color, theme.fontSizeMono, false, 1, 1, true, 1, false, hasValue_);
}

}  // namespace qz::ui
