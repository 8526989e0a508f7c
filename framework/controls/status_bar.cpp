#include "controls/status_bar.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "controls/icons.h"
#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/control_defaults.h"
#include "ui/control_theme.h"
#include "ui/cursor.h"
#include "ui/render/renderer.h"
#include "ui/status_chip.h"
#include "ui/text_measurer.h"

namespace qz::ui {

namespace {

constexpr float kUnwrapped = 1000000.0f;
constexpr std::u16string_view kIdle = u"Idle";

float TextWidth(std::u16string_view text, float size, bool bold, bool translate) {
  if (text.empty()) return 0.0f;
  return MeasureText(text, size, bold, kUnwrapped, 0, translate, false).width;
}

const char* NonEmptyIcon(const char* icon) { return icon && *icon ? icon : nullptr; }

}  // namespace

StatusBar::StatusBar()
    : syncIcon(kCloseIconSvg),
      syncButton(std::make_shared<IconButton>(std::u16string(), 22.0f)),
      trailingLabel(std::make_shared<Label>(std::u16string())),
      trailingIcon(std::make_shared<IconButton>(std::u16string(), 28.0f)),
      rightAction(std::make_shared<Button>(std::u16string())) {
  SetBackgroundToken(ColorTokenOf(control_field::controlFill));
  SetPadding(Insets{});

  syncButton->SetAutomationId(u"StatusBarSyncAction");
  syncButton->SetIcon(syncIcon);
  syncButton->SetVisible(false);
  syncButton->onClick = [this] { Run(onSyncClick); };
  AddChild(syncButton);

  for (std::size_t i = 0; i < iconActions.size(); ++i) {
    auto action = std::make_shared<StatusBarIconAction>();
    std::u16string id = u"StatusBarTrailingIconAction";
    if (i > 0) id += static_cast<char16_t>(u'0' + i);
    action->SetAutomationId(std::move(id));
    action->SetOpensPopup(true);
    action->SetVisible(false);
    const int index = static_cast<int>(i);
    action->onClick = [this, index] {
      const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
      if (index == 0 && onFirstIconActionClick) {
        const std::function<void()> first = onFirstIconActionClick;
        first();
      }
      if (onIconActionClick) {
        const std::function<void(int)> callback = onIconActionClick;
        callback(index);
      }
    };
    iconActions[i] = action;
    AddChild(action);
  }

  trailingLabel->SetAutomationId(u"StatusBarTrailingLabel");
  trailingLabel->SetFontSizeToken(MetricTokenOf(control_field::fontSizeSmall));
  trailingLabel->SetUntranslated(true);
  trailingLabel->SetVisible(false);
  AddChild(trailingLabel);

  trailingIcon->SetAutomationId(u"StatusBarTrailingIcon");
  trailingIcon->SetVisible(false);
  trailingIcon->onClick = [this] { Run(onTrailingClick); };
  AddChild(trailingIcon);

  rightAction->SetAutomationId(u"StatusBarRightAction");
  rightAction->SetVisible(false);
  rightAction->onClick = [this] { Run(onRightActionClick); };
  AddChild(rightAction);
}

StatusBar::~StatusBar() {
  syncButton->onClick = nullptr;
  for (const auto& action : iconActions) action->onClick = nullptr;
  trailingIcon->onClick = nullptr;
  rightAction->onClick = nullptr;
}

void StatusBar::Run(const std::function<void()>& callback) {
  if (!callback) return;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const std::function<void()> call = callback;
  call();
}

// ---- Setters

void StatusBar::SetStatusText(std::u16string text, bool untranslated) {
  if (text == statusText && untranslated == statusUntranslated && statusBase.empty() && statusDetail.empty()) return;
  statusText = std::move(text);
  statusUntranslated = untranslated;
  statusBase.clear();
  statusDetail.clear();
  RefreshAccessibleName();
  Invalidate(kDirtyRepaint);
}

void StatusBar::SetStatusParts(std::u16string base, std::u16string detail) {
  if (base == statusBase && detail == statusDetail) return;
  statusBase = std::move(base);
  statusDetail = std::move(detail);
  statusText = statusBase + statusDetail;
  statusUntranslated = false;
  RefreshAccessibleName();
  Invalidate(kDirtyRepaint);
}

void StatusBar::SetSecondaryText(std::u16string text, bool untranslated) {
  if (text == secondaryText && untranslated == secondaryUntranslated) return;
  secondaryText = std::move(text);
  secondaryUntranslated = untranslated;
  RefreshAccessibleName();
  Invalidate(kDirtyRepaint);
}

void StatusBar::SetResource(std::u16string text, int state, float minimumWidth) {
  minimumWidth = std::max(minimumWidth, 0.0f);
  if (text == resourceText && state == resourceState && minimumWidth == resourceMinWidth) return;
  const bool layoutChanged = text.empty() != resourceText.empty() || minimumWidth != resourceMinWidth;
  resourceText = std::move(text);
  resourceState = state;
  resourceMinWidth = minimumWidth;
  RefreshAccessibleName();
  Invalidate(layoutChanged ? kDirtyArrange | kDirtyRepaint : kDirtyRepaint);
}

void StatusBar::SetResourceTooltip(std::u16string text) { resourceTooltip = std::move(text); }

void StatusBar::SetProgress(float fraction, bool shown, std::u16string text, int state) {
  // A fraction that is not a number shows as nothing done, never as done.
  const float clamped = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
  if (clamped == progressFraction && shown == progressShown && text == progressText && state == progressState) return;
  progressFraction = clamped;
  progressShown = shown;
  progressText = std::move(text);
  progressState = state;
  Invalidate(kDirtyRepaint);
}

void StatusBar::SetRightAction(std::u16string caption, std::u16string tip) {
  if (caption == rightActionCaption && tip == rightAction->tooltip) return;
  rightActionCaption = std::move(caption);
  rightAction->SetText(rightActionCaption);
  rightAction->SetTooltip(std::move(tip));
  rightAction->SetAccessibleName(rightActionCaption);
  rightAction->SetVisible(!rightActionCaption.empty());
  Invalidate(kDirtyAll);
}

void StatusBar::SetSyncAction(std::u16string name, bool visibleNow, std::u16string tip, const char* icon) {
  if (!icon) icon = kCloseIconSvg;
  if (name == syncName && tip == syncTooltip && icon == syncIcon && visibleNow == syncButton->visible) return;
  syncName = std::move(name);
  syncTooltip = std::move(tip);
  syncIcon = icon;
  syncButton->SetIcon(icon);
  syncButton->SetTooltip(syncTooltip.empty() ? syncName : syncTooltip);
  syncButton->SetAccessibleName(syncName);
  syncButton->SetVisible(visibleNow);
  Invalidate(kDirtyArrange | kDirtyRepaint);
}

void StatusBar::SetIconAction(int index, const char* icon, std::u16string tip, bool badge, std::u16string name) {
  if (index < 0 || index > 2) return;
  StatusBarIconAction& action = *iconActions[static_cast<std::size_t>(index)];
  icon = NonEmptyIcon(icon);
  if (name.empty()) name = tip;
  if (icon == action.Icon() && tip == action.tooltip && name == action.accessibleName &&
      badge == badges[static_cast<std::size_t>(index)]) {
    return;
  }
  const bool wasVisible = action.visible;
  action.SetIcon(icon);
  action.SetTooltip(std::move(tip));
  action.SetAccessibleName(std::move(name));
  action.SetVisible(icon != nullptr);
  badges[static_cast<std::size_t>(index)] = badge;
  action.SetBadge(badge);
  if (!icon) action.SetPopupOpen(false);
  Invalidate(wasVisible != action.visible ? kDirtyAll : kDirtyRepaint);
}

void StatusBar::SetIconActionExpanded(int index, bool expanded) {
  if (index < 0 || index > 2) return;
  iconActions[static_cast<std::size_t>(index)]->SetPopupOpen(expanded);
}

void StatusBar::SetTrailingIcon(const char* icon, std::u16string tip, std::u16string name) {
  icon = NonEmptyIcon(icon);
  if (name.empty()) name = tip;
  if (icon == trailingIcon->Icon() && tip == trailingIcon->tooltip && name == trailingIcon->accessibleName &&
      trailingIcon->visible == (icon != nullptr)) {
    return;
  }
  trailingIcon->SetIcon(icon);
  trailingIcon->SetTooltip(std::move(tip));
  trailingIcon->SetAccessibleName(std::move(name));
  trailingIcon->SetVisible(icon != nullptr);
  if (icon) {
    trailingLabel->SetVisible(false);
    trailingLabel->SetText(std::u16string());
  }
  Invalidate(kDirtyAll);
}

void StatusBar::SetExtendsIntoWindowEdge(bool value) {
  if (value == extendsIntoWindowEdge) return;
  extendsIntoWindowEdge = value;
  Invalidate(kDirtyAll);
}

void StatusBar::RefreshAccessibleName() {
  std::u16string name;
  if (!statusDetail.empty()) {
    name = i18n::Translate(statusBase) + statusDetail;
  } else {
    name = statusUntranslated ? statusText : i18n::Translate(statusText);
  }
  if (!resourceText.empty()) name += u", " + i18n::Translate(resourceText);
  if (!secondaryText.empty()) name += u", " + (secondaryUntranslated ? secondaryText : i18n::Translate(secondaryText));
  SetAccessibleName(std::move(name));
  nameRevision = i18n::LanguageRevision();
}

// ---- Widths

float StatusBar::SlotSize() const { return std::max(CurrentControlTheme().smallButtonSize, 28.0f * UiScale()); }

float StatusBar::ResourceWidth(float w) const {
  if (resourceText.empty()) return 0.0f;
  const float s = UiScale();
  const float text = TextWidth(resourceText, CurrentControlTheme().fontSizeSmall, true, true);
  return std::min(0.34f * w, std::max(text + 14.0f * s, resourceMinWidth * s));
}

float StatusBar::IconActionsWidth() const {
  float count = 0.0f;
  for (const auto& action : iconActions) count += action->visible ? 1.0f : 0.0f;
  return SlotSize() * count;
}

float StatusBar::TrailingWidth() const {
  const float spaceM = CurrentControlTheme().spaceM;
  if (trailingIcon->visible) return SlotSize() + spaceM;
  if (trailingLabel->visible) return spaceM + trailingLabelWidth;
  return 0.0f;
}

StatusBar::RightGroup StatusBar::RightGroupFor(float w) const {
  const float s = UiScale();
  RightGroup g;
  g.resource = ResourceWidth(w);
  g.resourceGap = g.resource > 0.0f ? 8.0f * s : 0.0f;
  const float a = IconActionsWidth();
  const float actionGap = a > 0.0f ? 8.0f * s : 0.0f;
  const float b = rightAction->visible ? rightActionWidth : 0.0f;
  g.group = a + b + TrailingWidth() + actionGap;
  g.groupGap = g.group > 0.0f ? 8.0f * s : 0.0f;
  g.width = std::min(std::min(0.32f * w, 320.0f * s) + g.groupGap + g.group + g.resourceGap + g.resource,
                     0.48f * w + g.group + g.groupGap);
  return g;
}

float StatusBar::LeftWidth(float w) const {
  const float s = UiScale();
  if (ProgressInUse()) {
    const float b = rightAction->visible ? rightActionWidth : 0.0f;
    const float room = w - b - IconActionsWidth() - TrailingWidth() - ResourceWidth(w) -
                       (syncButton->visible ? 30.0f * s : 0.0f) - 40.0f * s;
    return std::max(0.0f, std::min(0.32f * w, room));
  }
  return std::max(0.0f, w - RightGroupFor(w).width - 10.0f * s);
}

// ---- Layout

Size StatusBar::MeasureContent(const SizeConstraints& constraints) {
  const float s = UiScale();
  bool buttons = rightAction->visible;
  for (const auto& action : iconActions) buttons = buttons || action->visible;
  float height = std::max(buttons ? 2.0f * s + CurrentControlTheme().smallButtonSize : 0.0f, 26.0f * s);
  if (extendsIntoWindowEdge) height += RootSafeAreaInsets().bottom;
  const float width = constraints.maxWidth < kUnboundedLength ? constraints.maxWidth : 200.0f;
  return ClampToConstraints({width, height}, constraints);
}

void StatusBar::OnArrange(const Rect& /*content*/) {
  const ControlTheme& theme = CurrentControlTheme();
  const float s = UiScale();
  const Rect& f = bounds;
  contentRect = Rect{f.x + 10.0f * s, f.y, std::max(f.width - 20.0f * s, 0.0f), f.height};
  const Rect& c = contentRect;
  const float right = c.x + c.width;
  const float u = SlotSize();

  trailingLabelWidth = 0.0f;
  if (trailingLabel->visible) {
    trailingLabelWidth = trailingLabel->Measure(SizeConstraints{0.0f, 0.18f * c.width, 0.0f, c.height}).width;
  }
  const float resource = ResourceWidth(c.width);
  const float chipGap = resource > 0.0f ? 8.0f * s : 0.0f;
  const float actions = IconActionsWidth();

  rightActionWidth = 0.0f;
  if (rightAction->visible) {
    const float h = std::min(c.height, theme.smallButtonSize);
    const float room = std::max(
        0.0f, std::min(0.4f * c.width, c.width - resource - chipGap - actions - (actions > 0.0f ? 8.0f * s : 0.0f) -
                                           TrailingWidth() - (syncButton->visible ? 38.0f * s : 0.0f)));
    rightActionWidth = std::min(rightAction->Measure(SizeConstraints{0.0f, room, 0.0f, h}).width, room);
    rightAction->Arrange(
        Rect{right - resource - chipGap - rightActionWidth, c.y + (c.height - h) * 0.5f, rightActionWidth, h});
  }

  iconActionsLeft = 0.0f;
  float edge =
      rightAction->visible && rightActionWidth > 0.0f ? rightAction->bounds.x - 8.0f * s : right - resource - chipGap;
  for (const auto& action : iconActions) {
    if (!action->visible) continue;
    edge -= u;
    action->Arrange(Rect{edge, c.y, u, c.height});
    iconActionsLeft = edge;
  }

  float anchor = right - resource;
  if (actions > 0.0f) {
    anchor = iconActionsLeft;
  } else if (rightAction->visible && rightActionWidth > 0.0f) {
    anchor = rightAction->bounds.x;
  }
  if (trailingIcon->visible) {
    trailingIcon->Arrange(Rect{anchor - u - theme.spaceM, c.y, u, c.height});
  } else if (trailingLabel->visible) {
    trailingLabel->Arrange(Rect{anchor - theme.spaceM - trailingLabelWidth, c.y, trailingLabelWidth, c.height});
  }

  if (syncButton->visible) {
    const float side = 22.0f * s;
    syncButton->Arrange(Rect{c.x + LeftWidth(c.width) + 8.0f * s, c.y + (c.height - side) * 0.5f, side, side});
  }
  if (!ProgressInUse()) progressZone = Rect{};
}

// ---- Paint

void StatusBar::PaintProgress(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  const float s = UiScale();
  const Rect& c = contentRect;
  const float start = syncButton->visible ? syncButton->bounds.Right() : statusRect.Right();
  const float trackX = start + 10.0f * s;
  const float trackHeight = 6.0f * s;
  const float trackY = c.y + (c.height - trackHeight) * 0.5f;
  const float secondaryWidth = TextWidth(secondaryText, theme.fontSizeSmall, false, !secondaryUntranslated);
  const float limit =
      std::max(secondaryRect.Right() - secondaryWidth - (secondaryWidth > 0.0f ? 10.0f * s : 0.0f), trackX);
  const float trackWidth = std::max(std::min((limit - trackX) * 0.55f, 160.0f * s), 0.0f);
  renderer.FillRoundedRect(Rect{trackX, trackY, trackWidth, trackHeight}, 3.0f * s, theme.controlTrack);
  if (progressShown) {
    Color fill = theme.controlBorderHover;
    fill.a = 0.55f;
    if (progressState == 1) fill = theme.accent;
    if (progressState == 2) fill = theme.warning;
    renderer.FillRoundedRect(Rect{trackX, trackY, std::max(progressFraction, 0.04f) * trackWidth, trackHeight},
                             3.0f * s, fill);
  } else if (progressFraction > 0.001f) {
    renderer.FillRoundedRect(Rect{trackX, trackY, progressFraction * trackWidth, trackHeight}, 3.0f * s, theme.success);
  } else if (progressText == kIdle) {
    Color dot = theme.controlBorderHover;
    dot.a = 0.5f;
    renderer.FillRoundedRect(Rect{trackX, trackY, 4.0f * s, trackHeight}, 2.0f * s, dot);
  }
  const float textX = trackX + trackWidth + 8.0f * s;
  const Rect textBox{textX, c.y, std::max(limit - textX, 0.0f), c.height};
  const Color textColor = !progressShown       ? theme.controlBorderHover
                          : progressState == 2 ? theme.warning
                          : progressState != 0 ? theme.accent
                                               : theme.controlBorderHover;
  renderer.DrawText(progressText, textBox, textColor, theme.fontSizeSmall, progressShown, 0, 1, true, 0, false, false);
  progressZone = Rect{trackX, c.y, std::max(textBox.Right() - trackX, 0.0f), c.height};
}

void StatusBar::Paint(Renderer& renderer) {
  if (nameRevision != i18n::LanguageRevision()) RefreshAccessibleName();
  const ControlTheme& theme = CurrentControlTheme();
  const float s = UiScale();
  ChromeState divider;
  divider.rect = Rect{bounds.x, bounds.y, bounds.width, 0.0f};
  divider.variant = 1;
  divider.stroke = theme.divider;
  divider.strokeWidth = s;
  CurrentChromePainter()->Paint(renderer, ChromePart::Separator, divider);

  const Rect& c = contentRect;
  const RightGroup g = RightGroupFor(c.width);
  statusRect = Rect{c.x, c.y, LeftWidth(c.width), c.height};
  secondaryRect = Rect{c.Right() - g.width, c.y,
                       std::max(g.width - g.resource - g.resourceGap - g.group - g.groupGap, 0.0f), c.height};
  const Rect chip{c.Right() - g.resource, c.y + 4.0f * s, g.resource, std::max(c.height - 8.0f * s, 0.0f)};

  if (ProgressInUse()) {
    PaintProgress(renderer);
  } else {
    progressZone = Rect{};
  }

  const float small = theme.fontSizeSmall;
  statusClipped = !statusText.empty() && statusRect.width > 0.0f &&
                  TextWidth(statusText, small, false, !statusUntranslated) > statusRect.width;
  secondaryClipped = !secondaryText.empty() && secondaryRect.width > 0.0f &&
                     TextWidth(secondaryText, small, false, !secondaryUntranslated) > secondaryRect.width;

  const Color muted = theme.controlBorderHover;
  if (!statusDetail.empty()) {
    const float b = TextWidth(statusBase, small, false, true);
    renderer.DrawText(statusBase, Rect{c.x, c.y, std::min(b + s, statusRect.width), c.height}, muted, small, false, 0,
                      1, true, 0, false, false);
    renderer.DrawTabularText(statusDetail, Rect{c.x + b, c.y, std::max(statusRect.width - b, 0.0f), c.height}, muted,
                             small, false, 0, 1, 0, false);
  } else {
    renderer.DrawText(statusText, statusRect, muted, small, false, 0, 1, true, 0, false, statusUntranslated);
  }
  renderer.DrawText(secondaryText, secondaryRect, muted, small, false, 2, 1, true, 0, false, secondaryUntranslated);
  if (!resourceText.empty() && chip.width > 0.0f) {
    StatusChipStyle style;
    style.color = resourceState == 1 ? theme.accent : theme.controlBorderHover;
    style.bold = true;
    style.horizontalAlignment = 1;
    style.fontSize = small;
    DrawStatusChip(renderer, chip, resourceText, style);
  }
}

// ---- Pointer, cursor, tooltips

Rect StatusBar::ChipColumn() const {
  const float w = ResourceWidth(contentRect.width);
  return Rect{contentRect.Right() - w, contentRect.y, w, contentRect.height};
}

bool StatusBar::InTrailingLabel(Point point) const {
  return trailingLabel->visible && trailingLabel->bounds.Contains(point);
}

Element* StatusBar::HitTest(Point point) {
  if (onTrailingClick && InTrailingLabel(point) && bounds.Contains(point)) return this;
  return Element::HitTest(point);
}

bool StatusBar::OnPointerUp(const PointerEvent& event) {
  if (event.button != 1) return false;
  const Point p = event.windowPosition;
  if (onTrailingClick && InTrailingLabel(p)) {
    Run(onTrailingClick);
    return true;
  }
  if (onResourceClick && !resourceText.empty() && ChipColumn().width > 0.0f && ChipColumn().Contains(p)) {
    Run(onResourceClick);
    return true;
  }
  if (onProgressClick && ProgressInUse() && progressZone.width > 0.0f && progressZone.Contains(p)) {
    Run(onProgressClick);
    return true;
  }
  return false;
}

int StatusBar::CursorAt(Point p) {
  const bool trailing = onTrailingClick && InTrailingLabel(p);
  const bool chip = onResourceClick && !resourceText.empty() && ChipColumn().width > 0.0f && ChipColumn().Contains(p);
  const bool progress = onProgressClick && ProgressInUse() && progressZone.width > 0.0f && progressZone.Contains(p);
  return trailing || chip || progress ? kCursorHand : kCursorDefault;
}

std::u16string_view StatusBar::TooltipText(Point p) {
  if (InTrailingLabel(p) && !trailingLabel->tooltip.empty()) return trailingLabel->tooltip;
  for (const auto& action : iconActions) {
    if (action->visible && action->bounds.Contains(p)) return action->tooltip;
  }
  if (!resourceText.empty() && !resourceTooltip.empty() && ChipColumn().Contains(p)) return resourceTooltip;
  if (!progressText.empty() && progressText != kIdle && progressZone.Contains(p)) return progressText;
  if (statusClipped && statusRect.Contains(p)) return statusText;
  if (secondaryClipped && secondaryRect.Contains(p)) return secondaryText;
  return tooltip;
}

}  // namespace qz::ui
