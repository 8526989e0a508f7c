#include "platform/message_box_view.h"

#include <algorithm>

#include "foundation/theme_state.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"

namespace qz::platform {
namespace {

constexpr float kWidth = 440.0f;
constexpr float kMargin = 20.0f;
constexpr float kIconSide = 32.0f;
constexpr float kIconGap = 12.0f;
constexpr float kButtonHeight = 30.0f;
constexpr float kButtonMinWidth = 88.0f;
constexpr float kButtonPadding = 16.0f;
constexpr float kButtonGap = 8.0f;
constexpr float kTextToButtons = 24.0f;

constexpr std::int32_t kVkTab = 0x09;
constexpr std::int32_t kVkReturn = 0x0D;
constexpr std::int32_t kVkEscape = 0x1B;
constexpr std::int32_t kVkSpace = 0x20;
constexpr std::int32_t kVkLeft = 0x25;
constexpr std::int32_t kVkRight = 0x27;
constexpr std::uint32_t kShift = 2;

bool HasIcon(std::int32_t icon) { return icon >= 0 && icon <= 3; }

}  // namespace

MessageBoxView::MessageBoxView(MessageBoxFace face, std::function<void(MessageBoxResult)> answer)
    : face_(std::move(face)),
      answer_(std::move(answer)),
      focused_(face_.defaultIndex),
      pressed_(face_.results.size()) {}

float MessageBoxView::ButtonWidth(std::size_t index) const {
  const float label = ui::MeasureText(face_.labels[index], 0.0f, false, 1e6f, 0, false, false).width;
  return std::max(kButtonMinWidth, label + 2 * kButtonPadding);
}

float MessageBoxView::TextLeft() const { return kMargin + (HasIcon(face_.icon) ? kIconSide + kIconGap : 0.0f); }

Size MessageBoxView::PreferredSize() const {
  float buttons = 2 * kMargin;
  for (std::size_t i = 0; i < face_.labels.size(); ++i) buttons += ButtonWidth(i) + (i > 0 ? kButtonGap : 0.0f);
  const float width = std::max(kWidth, buttons);
  const float textWidth = width - TextLeft() - kMargin;
  const float text = ui::MeasureText(face_.text, 0.0f, false, textWidth, 0, false, false).height;
  const float body = std::max(HasIcon(face_.icon) ? kIconSide : 0.0f, text);
  return {width, kMargin + body + kTextToButtons + kButtonHeight + kMargin};
}

Rect MessageBoxView::ButtonRect(std::size_t index) const {
  float right = bounds.x + bounds.width - kMargin;
  for (std::size_t i = face_.labels.size(); i-- > index + 1;) right -= ButtonWidth(i) + kButtonGap;
  const float width = ButtonWidth(index);
  return {right - width, bounds.y + bounds.height - kMargin - kButtonHeight, width, kButtonHeight};
}

std::size_t MessageBoxView::ButtonAt(Point point) const {
  for (std::size_t i = 0; i < face_.labels.size(); ++i) {
    const Rect r = ButtonRect(i);
    if (point.x >= r.x && point.x < r.x + r.width && point.y >= r.y && point.y < r.y + r.height) return i;
  }
  return face_.labels.size();
}

void MessageBoxView::Focus(std::size_t index) {
  if (index == focused_) return;
  focused_ = index;
  Invalidate(ui::kDirtyRepaint);
}

bool MessageBoxView::OnKey(const ui::KeyEvent& event) {
  const std::size_t count = face_.results.size();
  switch (event.virtualKey) {
    case kVkEscape:
      answer_(face_.dismissResult);
      return true;
    case kVkReturn:
    case kVkSpace:
      answer_(face_.results[focused_]);
      return true;
    case kVkTab:
      Focus((event.modifiers & kShift) ? (focused_ + count - 1) % count : (focused_ + 1) % count);
      return true;
    case kVkLeft:
      Focus(focused_ > 0 ? focused_ - 1 : 0);
      return true;
    case kVkRight:
      Focus(std::min(focused_ + 1, count - 1));
      return true;
    default:
      return false;
  }
}

bool MessageBoxView::OnPointerDown(const ui::PointerEvent& event) {
  if (event.button != 1) return false;
  pressed_ = ButtonAt(event.windowPosition);
  if (pressed_ < face_.labels.size()) Focus(pressed_);
  return true;
}

bool MessageBoxView::OnPointerUp(const ui::PointerEvent& event) {
  if (event.button != 1) return false;
  const std::size_t released = ButtonAt(event.windowPosition);
  const bool click = released < face_.labels.size() && released == pressed_;
  pressed_ = face_.labels.size();
  if (click) answer_(face_.results[released]);
  return true;
}

void MessageBoxView::Paint(ui::Renderer& renderer) {
  const ui::Theme& theme = ui::CurrentTheme();
  if (HasIcon(face_.icon)) {
    static constexpr const char16_t* kGlyphs[] = {u"i", u"!", u"\u00d7", u"?"};
    const Color colors[] = {theme.info, theme.warning, theme.danger, theme.accent};
    const Rect icon{bounds.x + kMargin, bounds.y + kMargin, kIconSide, kIconSide};
    renderer.FillCircle({icon.x + kIconSide / 2, icon.y + kIconSide / 2}, kIconSide / 2, colors[face_.icon]);
    renderer.DrawText(kGlyphs[face_.icon], icon, theme.textOnAccent, 18.0f, true, 1, 1, false, 0, false, true);
  }
  const float textLeft = bounds.x + TextLeft();
  const Rect text{textLeft, bounds.y + kMargin, bounds.x + bounds.width - kMargin - textLeft,
                  bounds.height - 2 * kMargin - kButtonHeight - kTextToButtons};
  renderer.DrawParagraph(face_.text, text, theme.text, 0.0f, false, 0, 0, true);
  for (std::size_t i = 0; i < face_.labels.size(); ++i) {
    const Rect r = ButtonRect(i);
    const bool focused = i == focused_;
    renderer.FillRoundedRect(r, 4.0f, focused ? theme.accent : theme.controlBackground);
    renderer.DrawText(face_.labels[i], r, focused ? theme.textOnAccent : theme.text, 0.0f, false, 1, 1, true, 0, false,
                      true);
  }
}

}  // namespace qz::platform
