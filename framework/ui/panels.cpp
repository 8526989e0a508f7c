#include "ui/panels.h"

#include <algorithm>
#include <cmath>

#include "foundation/theme_state.h"
#include "ui/theme_tokens.h"

namespace qz::ui {

namespace {

// Padding plus the border on both sides, across and down.
Size ChromeSize(const Element& element) {
  const Insets pad = element.Padding();
  const float border = element.EffectiveBorderWidth();
  return {pad.left + pad.right + 2.0f * border, pad.top + pad.bottom + 2.0f * border};
}

float ClampSize(float value, float low, float high) { return std::max(std::min(value, high), low); }

// Main-axis and cross-axis parts of sizes, rectangles and insets.
float MainOf(const Size& s, bool horizontal) { return horizontal ? s.width : s.height; }
float CrossOf(const Size& s, bool horizontal) { return horizontal ? s.height : s.width; }
float MainMargins(const Element& e, bool horizontal) {
  return horizontal ? e.margin.left + e.margin.right : e.margin.top + e.margin.bottom;
}

}  // namespace

// ---- StackPanel

StackPanel::StackPanel(int orientationValue) : orientation(orientationValue) {}

void StackPanel::SetOrientation(int value) {
  orientation = value;
  Invalidate(kDirtyAll);
}

void StackPanel::SetSpacing(float value) {
  spacing = std::isfinite(value) ? value : 0.0f;
  spacingToken = -1;
  extraSpacingToken = -1;
  Invalidate(kDirtyAll);
}

void StackPanel::SetSpacingToken(std::int32_t token) {
  spacingToken = token;
  extraSpacingToken = -1;
  Invalidate(kDirtyAll);
}

void StackPanel::SetSpacingTokens(std::int32_t token, std::int32_t extraToken) {
  spacingToken = token;
  extraSpacingToken = extraToken;
  Invalidate(kDirtyAll);
}

float StackPanel::Spacing() const {
  float value;
  if (spacingToken == -1) {
    value = spacing * UiScale();
  } else {
    // Theme metrics are already in device-independent units.
    value = ResolveThemeMetric(spacingToken, 0.0f);
    if (extraSpacingToken != -1) value += ResolveThemeMetric(extraSpacingToken, 0.0f);
  }
  return std::isfinite(value) ? value : 0.0f;
}

Size StackPanel::MeasureContent(const SizeConstraints& constraints) {
  const bool horizontal = orientation == 0;
  const Size chrome = ChromeSize(*this);
  const float innerWidth = std::max(0.0f, constraints.maxWidth - chrome.width);
  const float innerHeight = std::max(0.0f, constraints.maxHeight - chrome.height);
  const SizeConstraints childConstraints{0.0f, innerWidth, 0.0f, innerHeight};
  const float gap = Spacing();

  float sum = 0.0f;
  float cross = 0.0f;
  int count = 0;
  // By index, holding each child: measuring runs outside code.
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<Element> child = children[i];
    if (!child || !child->visible) continue;
    const Size size = child->Measure(childConstraints);
    sum += MainOf(size, horizontal);
    cross = std::max(cross, CrossOf(size, horizontal));
    ++count;
  }
  if (count >= 2) sum += static_cast<float>(count - 1) * gap;

  if (!horizontal) {
    return {ClampSize(cross + chrome.width, constraints.minWidth, constraints.maxWidth),
            ClampSize(sum + chrome.height, constraints.minHeight, constraints.maxHeight)};
  }

  if (constraints.maxWidth < 100000.0f && sum > innerWidth + 0.01f) {
    // Too wide: give each shrinkable child its share of the shortage and
    // measure it again at that width, so that wrapping content can grow
    // taller.
    float total = 0.0f;
    for (std::size_t i = 0; i < children.size(); ++i) {
      const Element* child = children[i].get();
      if (!child || !child->visible || !(child->flex.shrink > 0.0f)) continue;
      total += child->flex.shrink * child->desiredSize.width;
    }
    if (total > 0.0f) {
      const float shortage = innerWidth - sum;
      for (std::size_t i = 0; i < children.size(); ++i) {
        const std::shared_ptr<Element> child = children[i];
        if (!child || !child->visible || !(child->flex.shrink > 0.0f)) continue;
        const float width = child->desiredSize.width;
        const float margins = child->margin.left + child->margin.right;
        const float minimum = child->MinimumSize().width;
        const float shrunk = child->flex.shrink * width / total * shortage + width;
        const float available = std::max(0.0f, std::max(shrunk, margins + minimum) - margins);
        child->Measure(SizeConstraints{0.0f, available, 0.0f, innerHeight});
      }
      sum = 0.0f;
      cross = 0.0f;
      for (std::size_t i = 0; i < children.size(); ++i) {
        const Element* child = children[i].get();
        if (!child || !child->visible) continue;
        sum += child->desiredSize.width;
        cross = std::max(cross, child->desiredSize.height);
      }
      if (count >= 2) sum += static_cast<float>(count - 1) * gap;
    }
  }
  return {ClampSize(sum + chrome.width, constraints.minWidth, constraints.maxWidth),
          ClampSize(cross + chrome.height, constraints.minHeight, constraints.maxHeight)};
}

void StackPanel::OnArrange(const Rect& content) {
  const bool horizontal = orientation == 0;
  float sum = 0.0f;
  float growSum = 0.0f;
  float shrinkTotal = 0.0f;
  int count = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const Element* child = children[i].get();
    if (!child || !child->visible) continue;
    const float main = MainOf(child->desiredSize, horizontal);
    sum += main;
    growSum += child->flex.grow;
    if (child->flex.shrink > 0.0f) shrinkTotal += child->flex.shrink * main;
    ++count;
  }
  const float gap = Spacing();
  if (count >= 2) sum += static_cast<float>(count - 1) * gap;
  const float free = (horizontal ? content.width : content.height) - sum;
  const float crossStart = horizontal ? content.y : content.x;
  const float crossExtent = horizontal ? content.height : content.width;

  float pos = horizontal ? content.x : content.y;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<Element> child = children[i];
    if (!child || !child->visible) continue;
    float size = MainOf(child->desiredSize, horizontal);
    const float grow = child->flex.grow;
    const float shrink = child->flex.shrink;
    if (free > 0.0f && growSum > 0.0f && grow > 0.0f) {
      size += grow / growSum * free;
    } else if (free < 0.0f && shrink > 0.0f && shrinkTotal > 0.0f) {
      const float floor = MainMargins(*child, horizontal) + MainOf(child->MinimumSize(), horizontal);
      size = std::max(size + shrink * size / shrinkTotal * free, floor);
    }

    const float desiredCross = CrossOf(child->desiredSize, horizontal);
    float offset = 0.0f;
    float extent = desiredCross;
    switch (crossAlignment) {
      case 0:
        break;
      case 1:
        offset = (crossExtent - desiredCross) * 0.5f;
        break;
      case 2:
        offset = crossExtent - desiredCross;
        break;
      default:
        extent = crossExtent;
        break;
    }
    if (horizontal) {
      child->Arrange(Rect{pos, crossStart + offset, size, extent});
    } else {
      child->Arrange(Rect{crossStart + offset, pos, extent, size});
    }
    pos += size + gap;
  }
}

// ---- AnchorPanel

AnchorPanel::AnchorPanel() { automationId = u"AnchorPanel"; }

Size AnchorPanel::MeasureContent(const SizeConstraints& constraints) {
  const float width = constraints.maxWidth > kUnboundedLength ? 0.0f : constraints.maxWidth;
  const float height = constraints.maxHeight > kUnboundedLength ? 0.0f : constraints.maxHeight;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<Element> child = children[i];
    if (!child || !child->visible) continue;
    child->Measure(SizeConstraints{0.0f, width, 0.0f, height});
  }
  const Size minimum = MinimumSize();
  return {constraints.maxWidth > kUnboundedLength ? std::max(minimum.width, 1.0f) : constraints.maxWidth,
          constraints.maxHeight > kUnboundedLength ? std::max(minimum.height, 1.0f) : constraints.maxHeight};
}

// ---- DockPanel

void DockPanel::SetDock(const Element* child, DockSide side) {
  if (!child) return;
  std::erase_if(sides_, [](const auto& entry) { return entry.second.element.expired(); });
  const int value = static_cast<int>(side);
  Entry& entry = sides_[child];
  entry.element = child->weak_from_this();
  entry.side = value >= 0 && value <= static_cast<int>(DockSide::Overlay) ? side : DockSide::Fill;
  Invalidate(kDirtyAll);
}

DockSide DockPanel::SideOf(const Element* child) const {
  const auto found = sides_.find(child);
  if (found == sides_.end() || found->second.element.lock().get() != child) return DockSide::Fill;
  return found->second.side;
}

Size DockPanel::MeasureContent(const SizeConstraints& constraints) {
  const Size chrome = ChromeSize(*this);
  return {constraints.maxWidth < kUnboundedLength ? constraints.maxWidth : chrome.width,
          constraints.maxHeight < kUnboundedLength ? constraints.maxHeight : chrome.height};
}

void DockPanel::OnArrange(const Rect& content) {
  Rect rest = content;
  std::shared_ptr<Element> fill;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<Element> child = children[i];
    if (!child || !child->visible) continue;
    const DockSide side = SideOf(child.get());
    if (side == DockSide::Overlay) continue;
    if (side == DockSide::Fill) {
      fill = child;  // a later fill child replaces an earlier one
      continue;
    }
    const Size desired = child->Measure(SizeConstraints{0.0f, rest.width, 0.0f, rest.height});
    const float w = std::min(desired.width, rest.width);
    const float h = std::min(desired.height, rest.height);
    switch (side) {
      case DockSide::Left:
        child->Arrange(Rect{rest.x, rest.y, w, rest.height});
        rest.x += w;
        rest.width -= w;
        break;
      case DockSide::Right:
        child->Arrange(Rect{rest.x + rest.width - w, rest.y, w, rest.height});
        rest.width -= w;
        break;
      case DockSide::Top:
        child->Arrange(Rect{rest.x, rest.y, rest.width, h});
        rest.y += h;
        rest.height -= h;
        break;
      default:  // Bottom
        child->Arrange(Rect{rest.x, rest.y + rest.height - h, rest.width, h});
        rest.height -= h;
        break;
    }
  }
  if (fill) {
    fill->Measure(SizeConstraints::Exact(rest.width, rest.height));
    fill->Arrange(rest);
  }
  ArrangeOverlays(content);
}

}  // namespace qz::ui
