// The dock host's hit tests: groups, split bars, overflow buttons, tabs and
// their close buttons, drop zones, and the cursor they show.
#include <algorithm>

#include "docking/dock_host.h"
#include "docking/tab_metrics.h"
#include "foundation/theme_state.h"
#include "ui/cursor.h"

namespace qz::ui::dock {
namespace {

// The close button is hit 2 units beyond its glyph on every side.
constexpr float kCloseSlop = 2.0f;
// The centre zone spans the middle of a group on both axes.
constexpr float kCenterLow = 0.35f;
constexpr float kCenterHigh = 0.65f;

}  // namespace

DockNode* DockHost::GroupAt(Point point) const {
  DockNode* found = nullptr;
  ForEachGroup(root_.get(), [&](DockNode& group) {
    if (!found && group.cache.bounds.Contains(point)) found = &group;
  });
  return found;
}

DockNode* DockHost::SplitBarAt(Point point) const {
  DockNode* found = nullptr;
  ForEachNode(root_.get(), [&](DockNode& node) {
    if (!found && node.IsSplit() && node.cache.splitBar.Contains(point)) found = &node;
  });
  return found;
}

DockNode* DockHost::OverflowAt(Point point) const {
  DockNode* found = nullptr;
  ForEachGroup(root_.get(), [&](DockNode& group) {
    const Rect& o = group.cache.overflowButton;
    if (!found && o.width > 0.0f && o.Contains(point)) found = &group;
  });
  return found;
}

DockHost::TabHit DockHost::TabAt(Point point) const {
  TabHit hit;
  ForEachGroup(root_.get(), [&](DockNode& group) {
    const DockLayoutCache& cache = group.cache;
    if (hit.group || cache.tabStrip.height <= 0.0f || !cache.tabStrip.Contains(point)) return;
    if (cache.overflowButton.width > 0.0f && cache.overflowButton.Contains(point)) return;
    hit.group = &group;
    for (std::size_t i = 0; i < cache.tabRects.size() && i < group.panels.size(); ++i) {
      const Rect clipped = VisibleTabRect(group, i);
      if (clipped.width <= 0.0f || !clipped.Contains(point)) continue;
      hit.index = static_cast<std::int32_t>(i);
      hit.tabRect = clipped;
      break;
    }
  });
  if (hit.index < 0) return hit;
  const std::u16string& id = hit.group->panels[static_cast<std::size_t>(hit.index)];
  if (!manager_->PanelOptionsFor(id).closable ||
      !TabShowsCloseButton(hit.tabRect, TitleView(id), PanelTitleIsVerbatim(id)))
    return hit;
  const float s = UiScale();
  const Rect& t = hit.tabRect;
  const float side = kCloseGlyph * s + 2 * kCloseSlop * s;
  const Rect target{t.x + t.width - (kCloseGlyph + kCloseRightMargin + kCloseSlop) * s,
                    t.y + (t.height - kCloseGlyph * s) / 2 - kCloseSlop * s, side, side};
  hit.onClose = target.Contains(point);
  return hit;
}

std::int32_t DockHost::TabInsertIndex(const DockNode& group, float x) {
  if (!group.IsTabs()) return -1;
  const auto& tabs = group.cache.tabRects;
  for (std::size_t i = 0; i < tabs.size(); ++i)
    if (tabs[i].x + tabs[i].width / 2 > x) return static_cast<std::int32_t>(i);
  return static_cast<std::int32_t>(group.panels.size());
}

DockZone DockHost::DropZoneAt(const DockNode* group, Point point, bool allowCenter) const {
  const Rect r = group ? group->cache.bounds : bounds;
  if (r.width <= 0.0f || r.height <= 0.0f) return DockZone::None;
  const float u = (point.x - r.x) / r.width;
  const float v = (point.y - r.y) / r.height;
  if (u < 0.0f || u > 1.0f || v < 0.0f || v > 1.0f) return DockZone::None;
  if (allowCenter && u > kCenterLow && u < kCenterHigh && v > kCenterLow && v < kCenterHigh) return DockZone::Center;
  const float e = std::min({u, 1.0f - u, v, 1.0f - v});
  if (u == e) return DockZone::Left;
  if (1.0f - u == e) return DockZone::Right;
  if (v == e) return DockZone::Top;
  return DockZone::Bottom;
}

Element* DockHost::HitTest(Point point) {
  if (manager_->IsInputBlocked(this)) return bounds.Contains(point) ? this : nullptr;
  return Element::HitTest(point);
}

int DockHost::CursorAt(Point point) {
  if (manager_->IsInputBlocked(this)) return kCursorArrow;
  if (const DockNode* split = SplitBarAt(point))
    return split->vertical ? kCursorResizeVertical : kCursorResizeHorizontal;
  if (OverflowAt(point) || TabAt(point).index >= 0) return kCursorHand;
  return kCursorArrow;
}

}  // namespace qz::ui::dock
