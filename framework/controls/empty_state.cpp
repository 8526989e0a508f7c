#include "controls/empty_state.h"

#include <algorithm>

#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/control_defaults.h"
#include "ui/control_theme.h"
#include "ui/cursor.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"

namespace qz::ui {

namespace {

constexpr float kCardWidth = 420.0f;

float Gutter() {
  const ControlTheme& theme = CurrentControlTheme();
  return theme.spaceL + theme.spaceS;
}

float WrappedHeight(const std::u16string& text, float size, float width) {
  if (text.empty()) return 0.0f;
  return MeasureText(text, size, false, std::max(width, 1.0f), 0, true, false).height;
}

}  // namespace

EmptyState::EmptyState(std::u16string messageText, std::u16string detailText)
    : message(std::move(messageText)), detail(std::move(detailText)), action(std::make_shared<Button>(u"")) {
  SetAutomationId(u"EmptyState");
  SetClipsChildren(true);
  action->SetAutomationId(u"EmptyStateAction");
  action->SetAccent(true);
  action->SetVisible(false);
  AddChild(action);
  RefreshAccessibleName();
}

void EmptyState::RefreshAccessibleName() { SetAccessibleName(title.empty() ? message : title); }

void EmptyState::SetTitle(std::u16string value) {
  if (value == title) return;
  title = std::move(value);
  RefreshAccessibleName();
  Invalidate(kDirtyArrange | kDirtyRepaint);
}

void EmptyState::SetMessage(std::u16string messageText, std::u16string detailText) {
  if (messageText == message && detailText == detail) return;
  message = std::move(messageText);
  detail = std::move(detailText);
  RefreshAccessibleName();
  Invalidate(kDirtyArrange | kDirtyRepaint);
}

void EmptyState::SetAction(std::u16string caption, std::function<void()> callback) {
  const bool show = !caption.empty() && callback != nullptr;
  action->SetAccessibleName(caption);
  action->SetText(std::move(caption));
  action->onClick = std::move(callback);
  action->SetVisible(show);
  Invalidate(kDirtyAll);
}

void EmptyState::SetCard(bool value) {
  if (value == card) return;
  card = value;
  Invalidate(kDirtyAll);
}

int EmptyState::CursorAt(Point point) {
  return action->visible && action->bounds.Contains(point) ? kCursorHand : kCursorDefault;
}

EmptyState::TextHeights EmptyState::MeasureTexts(float width, float gapBetween) const {
  const ControlTheme& theme = CurrentControlTheme();
  TextHeights h;
  h.message = WrappedHeight(message, theme.fontSizeBody, width);
  h.detail = WrappedHeight(detail, theme.fontSizeSmall, width);
  h.gap = h.message > 0.0f && h.detail > 0.0f ? gapBetween : 0.0f;
  return h;
}

float EmptyState::ButtonHeight(float limit) const {
  return std::min(std::max(action->fixedSize.height, 34.0f * UiScale()), limit);
}

float EmptyState::ButtonWidth(float available) {
  const Size measured = action->Measure(SizeConstraints{0.0f, available, 0.0f, ButtonHeight(kDefaultMaximumLength)});
  return std::clamp(measured.width, std::min(available, 156.0f * UiScale()), available);
}

float EmptyState::CardContentHeight(float width) const {
  const float s = UiScale();
  const float g = Gutter();
  const TextHeights h = MeasureTexts(std::max(width - 2.0f * g, 0.0f), 8.0f * s);
  const float buttonRoom = action->visible ? 12.0f * s + std::max(action->fixedSize.height, 34.0f * s) : 20.0f * s;
  const float titleRoom = title.empty() ? 0.0f : 41.0f * s;
  return std::max(g + titleRoom + 23.0f * s + h.message + h.gap + h.detail + buttonRoom, 190.0f * s);
}

Size EmptyState::MeasureContent(const SizeConstraints& constraints) {
  const float s = UiScale();
  if (!card) return ClampToConstraints({240.0f * s, 80.0f * s}, constraints);
  float w = kCardWidth * s;
  if (constraints.maxWidth < w)
    w = constraints.maxWidth > constraints.minWidth ? constraints.maxWidth : constraints.minWidth;
  const float height = std::max(constraints.minHeight, std::min(CardContentHeight(w), constraints.maxHeight));
  return {w, height};
}

void EmptyState::OnArrange(const Rect& /*content*/) {
  messageRect = {};
  detailRect = {};
  if (card) {
    ArrangeCard(bounds);
    return;
  }
  const ControlTheme& theme = CurrentControlTheme();
  const float s = UiScale();
  const float h = 320.0f * s > bounds.width ? theme.spaceS : theme.spaceL;
  const float v = 480.0f * s > bounds.height ? theme.spaceS : theme.spaceL;
  if (!LayoutInline(h, v) && (h > theme.spaceXS + 0.01f || v > theme.spaceXS + 0.01f)) {
    LayoutInline(theme.spaceXS, theme.spaceXS);
  }
}

void EmptyState::ArrangeCard(const Rect& b) {
  const ControlTheme& theme = CurrentControlTheme();
  const float s = UiScale();
  const float g = Gutter();
  const float w = std::min(std::max(b.width - 2.0f * g, 0.0f), kCardWidth * s);
  const float h = std::min(std::max(b.height - 2.0f * g, 0.0f), CardContentHeight(w));
  const float x = b.x + (b.width - w) * 0.5f;
  const float bottom = b.y + b.height - g - h;
  const float y0 = b.y + (b.height - h) * 0.42f;
  const float y = bottom < y0 ? bottom : std::max(y0, b.y + g);
  areaRect = {x, y, w, h};
  float limit = y + h - 20.0f * s;
  if (action->visible) {
    const float bh = ButtonHeight(h);
    const float inner = std::max(w - 2.0f * g, 0.0f);
    const float bw = ButtonWidth(inner);
    const float by = std::max(y + h - g - bh, y);
    action->Arrange({x + (w - bw) * 0.5f, by, bw, bh});
    limit = by - 12.0f * s;
  }
  const float columnX = x + g;
  const float columnWidth = std::max(w - 2.0f * g, 0.0f);
  float top = y + 23.0f * s + (title.empty() ? 0.0f : 41.0f * s);
  TextHeights t = MeasureTexts(columnWidth, 8.0f * s);
  const float room = std::max(limit - top, 0.0f);
  if (room < t.message + t.gap + t.detail) {
    t.message = SnapToWholeLines(std::min(room, t.message), TextLineHeight(theme.fontSizeBody));
    t.detail = SnapToWholeLines(std::max(room - t.message - t.gap, 0.0f), TextLineHeight(theme.fontSizeSmall));
  }
  if (!message.empty() && t.message > 0.0f) {
    messageRect = {columnX, top, columnWidth, t.message};
    top += t.message + 8.0f * s;
  }
  if (!detail.empty() && t.detail > 0.0f) detailRect = {columnX, top, columnWidth, t.detail};
}

bool EmptyState::LayoutInline(float h, float v) {
  const ControlTheme& theme = CurrentControlTheme();
  const float s = UiScale();
  areaRect = {bounds.x + h, bounds.y + v, std::max(bounds.width - 2.0f * h, 0.0f),
              std::max(bounds.height - 2.0f * v, 0.0f)};
  messageRect = {};
  detailRect = {};
  if (!(areaRect.width > 0.0f) || !(areaRect.height > 0.0f)) {
    if (action->visible) action->Arrange(Rect{areaRect.x, areaRect.y, 0.0f, 0.0f});
    return false;
  }
  TextHeights t = MeasureTexts(areaRect.width, 6.0f * s);
  const bool withButton = action->visible;
  const float m = withButton ? ButtonHeight(areaRect.height) : 0.0f;
  const float buttonGap = withButton ? 12.0f * s : 0.0f;
  const bool fits = areaRect.height + 0.5f >= t.message + t.gap + t.detail + buttonGap + m;
  if (!fits) {
    const float room = std::max(areaRect.height - m - buttonGap, 0.0f);
    t.message = SnapToWholeLines(std::min(room, t.message), TextLineHeight(theme.fontSizeBody));
    if (t.message <= 0.0f) t.gap = 0.0f;
    t.detail = SnapToWholeLines(std::max(room - t.message - t.gap, 0.0f), TextLineHeight(theme.fontSizeSmall));
    if (t.detail <= 0.0f) t.gap = 0.0f;
  }
  const float texts = t.message + t.gap + t.detail;
  float y = areaRect.y;
  if (fits) y += std::max((areaRect.height - (texts + buttonGap + m)) * 0.5f, 0.0f);
  if (t.message > 0.0f) {
    messageRect = {areaRect.x, y, areaRect.width, t.message};
    y += t.message + t.gap;
  }
  if (t.detail > 0.0f) {
    detailRect = {areaRect.x, y, areaRect.width, t.detail};
    y += t.detail;
  }
  if (withButton) {
    const float bw = ButtonWidth(areaRect.width);
    float by = texts > 0.0f ? y + buttonGap : y;
    if (!fits) by = areaRect.Bottom() - m;
    by = std::clamp(by, areaRect.y, std::max(areaRect.Bottom() - m, areaRect.y));
    action->Arrange({areaRect.x + (areaRect.width - bw) * 0.5f, by, bw, m});
  }
  return fits;
}

void EmptyState::Paint(Renderer& renderer) {
  if (!(areaRect.width > 0.0f) || !(areaRect.height > 0.0f)) return;
  const ControlTheme& theme = CurrentControlTheme();
  const float s = UiScale();
  if (card) {
    ChromeState state;
    state.rect = areaRect;
    state.fill = theme.controlFill;
    state.stroke = theme.controlBorder;
    state.strokeWidth = theme.borderWidth;
    state.cornerRadius = theme.cardCornerRadius;
    state.elevation = 2;
    CurrentChromePainter()->Paint(renderer, ChromePart::Surface, state);
    const float g = Gutter();
    if (!title.empty()) {
      renderer.DrawText(title, Rect{areaRect.x + g, areaRect.y + 23.0f * s, areaRect.width - 2.0f * g, 32.0f * s},
                        theme.textPrimary, theme.fontSizeTitle, true, 1, 1, true, 0, false, false);
    }
  }
  if (messageRect.height > 0.0f) {
    renderer.DrawParagraph(message, messageRect, card ? theme.textSecondary : theme.controlBorderHover,
                           theme.fontSizeBody, false, 1, 0, false);
  }
  if (detailRect.height > 0.0f) {
    renderer.DrawParagraph(detail, detailRect, theme.textNoValue, theme.fontSizeSmall, false, 1, 0, false);
  }
}

}  // namespace qz::ui
