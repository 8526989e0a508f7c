#include "controls/segmented_control.h"

#include <algorithm>
#include <memory>

#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/control_defaults.h"
#include "ui/control_theme.h"
#include "ui/cursor.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"
#include "ui/virtual_keys.h"

namespace qz::ui {

namespace {

constexpr float kUnwrapped = 1000000.0f;

}  // namespace

SegmentedControl::SegmentedControl(std::vector<std::u16string> initial) {
  focusable = true;
  SetSegments(std::move(initial));
}

void SegmentedControl::SetSegments(std::vector<std::u16string> newLabels) {
  if (newLabels == labels) return;
  labels = std::move(newLabels);
  selectedIndex = labels.empty() ? -1 : std::clamp(selectedIndex, 0, SegmentCount() - 1);
  hoveredIndex = -1;
  pressedIndex = -1;
  pressedVisualIndex = -1;
  pressed = false;
  Invalidate(kDirtyMeasure);
}

void SegmentedControl::SetSegmentIcons(std::vector<const char*> newIcons) {
  if (newIcons == icons) return;
  icons = std::move(newIcons);
  Invalidate(kDirtyMeasure);
}

void SegmentedControl::SetSelectedIndex(int index) {
  const int clamped = labels.empty() ? -1 : std::clamp(index, 0, SegmentCount() - 1);
  if (clamped == selectedIndex) return;
  selectedIndex = clamped;
  Invalidate(kDirtyRepaint);
}

void SegmentedControl::SetSegmentTooltips(std::vector<std::u16string> newTooltips) {
  tooltips = std::move(newTooltips);
}

bool SegmentedControl::ChooseSegment(int index) {
  if (!ValidIndex(index)) return false;
  const int previous = selectedIndex;
  if (index != previous) {
    selectedIndex = index;
    Invalidate(kDirtyRepaint);
    if (onSelectionChanged) {
      const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
      const std::function<void(int)> callback = onSelectionChanged;
      callback(index);
    }
  }
  return true;
}

// ---- Layout

float SegmentedControl::FontSize() const { return FontSizeOr(CurrentControlTheme().fontSizeBody); }

const std::vector<float>& SegmentedControl::LabelWidths() const {
  const float size = FontSize();
  const std::uint64_t language = i18n::LanguageRevision();
  const std::uint64_t theme = ThemeRevision();
  if (widthCache.labels != labels || widthCache.languageRevision != language || widthCache.themeRevision != theme ||
      widthCache.fontSize != size) {
    const float pad = 2.0f * CurrentControlTheme().spaceXS + 1.0f;
    widthCache.widths.clear();
    for (const std::u16string& label : labels) {
      widthCache.widths.push_back(MeasureText(label, size, true, kUnwrapped, 0, true, false).width + pad);
    }
    widthCache.labels = labels;
    widthCache.languageRevision = language;
    widthCache.themeRevision = theme;
    widthCache.fontSize = size;
  }
  return widthCache.widths;
}

float SegmentedControl::SegmentEdge(int k) const {
  const int n = SegmentCount();
  if (k >= n) return bounds.x + bounds.width;
  const float even = bounds.width / static_cast<float>(n);
  if (IconMode()) return bounds.x + static_cast<float>(k) * even;
  const std::vector<float>& widths = LabelWidths();
  const float widest = *std::max_element(widths.begin(), widths.end());
  if (widest <= even + 0.01f) return bounds.x + static_cast<float>(k) * even;
  float sum = 0.0f;
  for (float w : widths) sum += w;
  float edge = bounds.x;
  for (int i = 0; i < k; ++i) {
    if (bounds.width < sum) {
      edge += sum > 0.0f ? widths[i] * bounds.width / sum : 0.0f;
    } else {
      edge += widths[i] + (bounds.width - sum) / static_cast<float>(n);
    }
  }
  return edge;
}

Rect SegmentedControl::SegmentRect(int index) const {
  if (!ValidIndex(index)) return {};
  const float left = SegmentEdge(index);
  return Rect{left, bounds.y, std::max(SegmentEdge(index + 1) - left, 0.0f), bounds.height};
}

int SegmentedControl::SegmentAt(Point point) const {
  const int n = SegmentCount();
  if (n == 0 || !(bounds.width > 0.0f) || !bounds.Contains(point)) return -1;
  for (int i = 0; i < n - 1; ++i) {
    if (SegmentEdge(i + 1) > point.x) return i;
  }
  return n - 1;
}

float SegmentedControl::PreferredWidth() const {
  const ControlTheme& theme = CurrentControlTheme();
  const auto n = static_cast<float>(SegmentCount());
  if (labels.empty()) return 0.0f;
  if (IconMode()) return n * theme.buttonHeight;
  float widest = 0.0f;
  for (const std::u16string& label : labels) {
    widest = std::max(widest, MeasureText(label, FontSize(), true, kUnwrapped, 0, true, false).width);
  }
  return n * (widest + 2.0f * theme.spaceM);
}

Size SegmentedControl::MinimumSize() const {
  Size size = minimumSize;
  size.width = std::max(size.width, PreferredWidth());
  return size;
}

Size SegmentedControl::MeasureContent(const SizeConstraints& constraints) {
  return ClampToConstraints({fixedSize.width > 0.0f ? fixedSize.width : PreferredWidth(),
                             fixedSize.height > 0.0f ? fixedSize.height : CurrentControlTheme().buttonHeight},
                            constraints);
}

// ---- Accessibility

std::u16string SegmentedControl::SegmentLabel(int index) const {
  return ValidIndex(index) ? labels[static_cast<std::size_t>(index)] : std::u16string();
}

bool SegmentedControl::IsSegmentSelected(int index) const { return ValidIndex(index) && index == selectedIndex; }

bool SegmentedControl::SelectSegment(int index) { return ValidIndex(index) && ChooseSegment(index); }

Point SegmentedControl::AccessibleFocusPoint() const {
  const Rect r = SegmentRect(selectedIndex >= 0 ? selectedIndex : 0);
  return Point{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

// ---- Input

bool SegmentedControl::OnPointerDown(const PointerEvent& event) {
  if (event.button != 1 || !IsEnabledInTree() || SegmentAt(event.windowPosition) < 0) return false;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  if (!Focus() || !IsEnabledInTree() || !IsVisibleInTree()) return false;
  const int segment = SegmentAt(event.windowPosition);
  if (segment < 0) return false;
  pressedIndex = segment;
  hoveredIndex = segment;
  pressedVisualIndex = segment;
  pressed = true;
  Invalidate(kDirtyRepaint);
  return true;
}

bool SegmentedControl::OnPointerMove(const PointerEvent& event) {
  const int segment = SegmentAt(event.windowPosition);
  const int visual = pressedIndex == segment ? pressedIndex : -1;
  if (segment != hoveredIndex || visual != pressedVisualIndex) {
    hoveredIndex = segment;
    pressedVisualIndex = visual;
    Invalidate(kDirtyRepaint);
  }
  return pressedIndex >= 0;
}

bool SegmentedControl::OnPointerUp(const PointerEvent& event) {
  if (event.button != 1) return false;
  if (pressedIndex < 0) return true;
  const int segment = SegmentAt(event.windowPosition);
  const int started = pressedIndex;
  pressedIndex = -1;
  pressedVisualIndex = -1;
  pressed = false;
  hoveredIndex = segment;
  Invalidate(kDirtyRepaint);
  if (segment == started) (void)ChooseSegment(segment);  // a valid index: always true
  return true;
}

bool SegmentedControl::OnPointerCancel() {
  if (pressedIndex < 0) return false;
  pressedIndex = -1;
  pressedVisualIndex = -1;
  pressed = false;
  Invalidate(kDirtyRepaint);
  return true;
}

bool SegmentedControl::OnPointerLeave() {
  if (hoveredIndex < 0 && pressedVisualIndex < 0) return false;
  hoveredIndex = -1;
  pressedVisualIndex = -1;
  Invalidate(kDirtyRepaint);
  return pressedIndex >= 0;
}

bool SegmentedControl::OnKeyDown(const KeyEvent& event) {
  const int n = SegmentCount();
  if (!IsEnabledInTree() || n == 0 || event.modifiers != 0) return false;
  const int k = selectedIndex >= 0 ? selectedIndex : 0;
  switch (event.virtualKey) {
    case kVkReturn:
    case kVkSpace:
      return ChooseSegment(k);
    case kVkHome:
      return ChooseSegment(0);
    case kVkEnd:
      return ChooseSegment(n - 1);
    case kVkLeft:
    case kVkUp:
      return ChooseSegment(selectedIndex > 0 ? k - 1 : n - 1);
    case kVkRight:
    case kVkDown:
      return ChooseSegment((k + 1) % n);
    default:
      return false;
  }
}

bool SegmentedControl::OnContextMenu(Point point, const ContextMenuRequest& /*request*/) {
  if (!IsEnabledInTree() || !onSegmentContextMenu) return false;
  const int segment = SegmentAt(point);
  if (segment < 0) return false;
  const std::shared_ptr<Element> keepAlive = weak_from_this().lock();
  const std::function<void(int, Point)> callback = onSegmentContextMenu;
  callback(segment, point);
  return true;
}

int SegmentedControl::CursorAt(Point point) {
  return IsEnabledInTree() && SegmentAt(point) >= 0 ? kCursorHand : kCursorArrow;
}

std::u16string_view SegmentedControl::TooltipText(Point point) {
  const int segment = IconMode() ? SegmentAt(point) : -1;
  if (segment < 0) return tooltip;
  const auto i = static_cast<std::size_t>(segment);
  if (i < tooltips.size() && !tooltips[i].empty()) return tooltips[i];
  return labels[i];
}

// ---- Paint

void SegmentedControl::PaintBackground(Renderer& renderer) {
  const ControlTheme& theme = CurrentControlTheme();
  const bool enabled = IsEnabledInTree();
  ChromeState state;
  state.rect = bounds;
  state.fill = enabled ? theme.controlFill : theme.fieldBackgroundDisabled;
  state.stroke = enabled ? theme.controlBorder : theme.controlBorderDisabled;
  state.strokeWidth = theme.borderWidth;
  state.cornerRadius = theme.buttonCornerRadius;
  state.flags = enabled ? 0 : kChromeDisabled;
  state.elevation = 1;
  CurrentChromePainter()->Paint(renderer, ChromePart::Button, state);
}

void SegmentedControl::Paint(Renderer& renderer) {
  const int n = SegmentCount();
  if (n == 0) return;
  const ControlTheme& theme = CurrentControlTheme();
  ChromePainter& painter = *CurrentChromePainter();
  const bool enabled = IsEnabledInTree();
  const float b = theme.borderWidth;

  for (int k = 1; k < n; ++k) {
    ChromeState divider;
    divider.rect = Rect{SegmentEdge(k), bounds.y + theme.spaceXXS, b, bounds.height - 2.0f * theme.spaceXXS};
    divider.variant = 2;
    divider.fill = theme.divider;
    divider.stroke = theme.divider;
    divider.strokeWidth = b;
    painter.Paint(renderer, ChromePart::Separator, divider);
  }
  auto paintSegment = [&](int index, ChromePart part, std::uint16_t flags, const Color& fill) {
    ChromeState state;
    state.rect = InsetRect(SegmentRect(index), b);
    state.flags = flags;
    state.fill = fill;
    state.cornerRadius = theme.controlCornerRadius;
    painter.Paint(renderer, part, state);
  };
  if (enabled && hoveredIndex >= 0 && hoveredIndex != selectedIndex && hoveredIndex != pressedVisualIndex) {
    paintSegment(hoveredIndex, ChromePart::Button, kChromeHovered, theme.controlFillHover);
  }
  if (selectedIndex >= 0) {
    if (enabled) {
      paintSegment(selectedIndex, ChromePart::AccentButton, kChromeCurrent, theme.controlFillPressed);
    } else {
      paintSegment(selectedIndex, ChromePart::Button, kChromeDisabled, theme.fieldBackgroundDisabled);
    }
  }
  if (enabled && pressedVisualIndex >= 0) {
    paintSegment(pressedVisualIndex, ChromePart::AccentButton, kChromePressed, theme.controlFillPressed);
  }

  const float size = FontSize();
  for (int i = 0; i < n; ++i) {
    const Color color = !enabled ? theme.textMuted : i == selectedIndex ? theme.textContrast : theme.textPrimary;
    const Rect segment = SegmentRect(i);
    const char* icon = IconMode() ? icons[static_cast<std::size_t>(i)] : nullptr;
    if (icon) {
      const float side = theme.iconSize;
      renderer.DrawIcon(
          icon, Rect{segment.x + (segment.width - side) * 0.5f, segment.y + (segment.height - side) * 0.5f, side, side},
          color);
      continue;
    }
    const Rect text{segment.x + theme.spaceXS, segment.y + b, std::max(segment.width - 2.0f * theme.spaceXS, 0.0f),
                    std::max(segment.height - 2.0f * b, 0.0f)};
    const std::u16string& label = labels[static_cast<std::size_t>(i)];
    if (paintSegmentLabel) {
      paintSegmentLabel(renderer, i, text, label, color, size);
    } else {
      renderer.DrawText(label, text, color, size, true, 1, 1, true, 0, false, false);
    }
  }

  if (enabled && ShowsFocusRing()) {
    PaintFocusRing(renderer, InsetRect(bounds, b), theme.buttonCornerRadius, theme.focusRing);
  }
}

}  // namespace qz::ui
