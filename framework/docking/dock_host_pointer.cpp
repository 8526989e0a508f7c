// The dock host's pointer input: split-bar drags, tab presses and close
// buttons, hover, wheel scrolling of overflowing strips and double clicks.
#include <algorithm>

#include "docking/dock_host.h"
#include "ui/menu_item.h"
#include "ui/window.h"

namespace qz::ui::dock {
namespace {

// One wheel notch scrolls a tab strip this far.
constexpr float kWheelStep = 60.0f;

}  // namespace

bool DockHost::OnPointerDown(const PointerEvent& event) {
  if (manager_->IsInputBlocked(this)) return true;
  if (event.button != 1) return false;
  const Point p = event.windowPosition;
  if (DockNode* split = SplitBarAt(p)) {
    splitDrag_ = split;
    splitDragStartRatio_ = split->ratio;
    splitDragStart_ = p;
    return true;
  }
  if (DockNode* group = OverflowAt(p)) {
    pointer_.overflowPressed = true;
    pointer_.overflowPressedInside = true;
    pointer_.overflowGroup = group;
    Invalidate(kDirtyRepaint);
    return true;
  }
  const TabHit hit = TabAt(p);
  if (!hit.group || hit.index < 0) return false;
  const std::u16string id = hit.group->panels[static_cast<std::size_t>(hit.index)];
  if (hit.onClose) {
    pointer_.closePressed = true;
    pointer_.closePressedInside = true;
    pointer_.closePanelId = id;
    Invalidate(kDirtyRepaint);
    return true;
  }
  const bool wasFocused = FocusedPanelId() == id;
  const bool changed = hit.group->active != hit.index;
  hit.group->active = hit.index;
  hit.group->ensureActiveVisible = true;
  if (changed) {
    SyncPanels();
    if (manager_->onPanelsChanged) manager_->onPanelsChanged();
  }
  if (!wasFocused) FocusPanel(id);
  Invalidate(changed ? kDirtyAll : kDirtyRepaint);
  return true;
}

bool DockHost::OnPointerMove(const PointerEvent& event) {
  if (manager_->IsInputBlocked(this)) return true;
  const Point p = event.windowPosition;
  if (pointer_.overflowPressed) {
    // The pressed look follows the overflow button under the pointer.
    DockNode* group = OverflowAt(p);
    if ((group != nullptr) == pointer_.overflowPressedInside && group == pointer_.overflowGroup) return true;
    pointer_.overflowPressedInside = group != nullptr;
    if (group) pointer_.overflowGroup = group;
    Invalidate(kDirtyRepaint);
    return true;
  }
  if (pointer_.closePressed) {
    const TabHit hit = TabAt(p);
    const bool inside = hit.index >= 0 && hit.onClose &&
                        hit.group->panels[static_cast<std::size_t>(hit.index)] == pointer_.closePanelId;
    if (inside == pointer_.closePressedInside) return true;
    pointer_.closePressedInside = inside;
    Invalidate(kDirtyRepaint);
    return true;
  }
  if (splitDrag_) {
    DragSplit(p);
    return true;
  }
  TrackHover(p);
  return false;
}

void DockHost::DragSplit(Point p) {
  DockNode& n = *splitDrag_;
  const float bar = SplitBarThickness();
  float total = 1.0f;
  float delta = 0.0f;
  float low = 0.0f;
  float high = 1.0f;
  if (n.vertical) {
    total = std::max(n.cache.bounds.height - bar, 1.0f);
    delta = (p.y - splitDragStart_.y) / total;
    low = MinimumHeight(n.first.get()) / total;
    high = 1.0f - MinimumHeight(n.second.get()) / total;
  } else {
    total = std::max(n.cache.bounds.width - bar, 1.0f);
    delta = (p.x - splitDragStart_.x) / total;
    low = MinimumWidth(n.first.get()) / total;
    high = 1.0f - MinimumWidth(n.second.get()) / total;
  }
  if (low > high) low = high = 0.5f;
  n.ratio = std::max(std::min(high, splitDragStartRatio_ + delta), low);
  Invalidate(kDirtyArrange);
}

void DockHost::TrackHover(Point p) {
  const TabHit hit = TabAt(p);
  DockNode* group = hit.index >= 0 ? hit.group : nullptr;
  DockNode* overflow = OverflowAt(p);
  if (group == pointer_.hoverGroup && hit.index == pointer_.hoverTab && hit.onClose == pointer_.hoverClose &&
      overflow == pointer_.overflowGroup)
    return;
  pointer_.hoverGroup = group;
  pointer_.hoverTab = hit.index;
  pointer_.hoverClose = hit.onClose;
  pointer_.overflowGroup = overflow;
  Invalidate(kDirtyRepaint);
}

bool DockHost::OnPointerUp(const PointerEvent& event) {
  if (manager_->IsInputBlocked(this)) return true;
  if (pointer_.overflowPressed) {
    if (event.button != 1) return true;
    DockNode* group = OverflowAt(event.windowPosition);
    const bool inside = pointer_.overflowPressedInside;
    pointer_.overflowPressed = false;
    pointer_.overflowPressedInside = false;
    Invalidate(kDirtyRepaint);
    if (inside && group) OpenTabOverflowMenu(*group);
    return true;
  }
  if (pointer_.closePressed) {
    if (event.button != 1) return true;
    const bool inside = pointer_.closePressedInside;
    const std::u16string id = std::move(pointer_.closePanelId);
    pointer_.closePressed = false;
    pointer_.closePressedInside = false;
    pointer_.closePanelId.clear();
    Invalidate(kDirtyRepaint);
    if (inside) ClosePanel(id);
    return true;
  }
  if (splitDrag_) {
    splitDrag_ = nullptr;
    if (manager_->onLayoutChanged) manager_->onLayoutChanged();
    Invalidate(kDirtyArrange);
    return true;
  }
  return false;
}

bool DockHost::OnPointerCancel() {
  bool active = false;
  std::uint32_t dirty = kDirtyRepaint;
  if (pointer_.closePressed) {
    pointer_.closePressed = false;
    pointer_.closePressedInside = false;
    pointer_.closePanelId.clear();
    active = true;
  }
  if (pointer_.overflowPressed) {
    pointer_.overflowPressed = false;
    pointer_.overflowPressedInside = false;
    active = true;
  }
  if (splitDrag_) {
    splitDrag_->ratio = splitDragStartRatio_;
    splitDrag_ = nullptr;
    dirty = kDirtyArrange;
    active = true;
  }
  if (active) Invalidate(dirty);
  return active;
}

bool DockHost::OnPointerWheel(const PointerEvent& event) {
  if (manager_->IsInputBlocked(this)) return true;
  DockNode* strip = nullptr;
  ForEachGroup(root_.get(), [&](DockNode& group) {
    if (!strip && group.cache.tabStrip.height > 0.0f && group.cache.tabStrip.Contains(event.windowPosition))
      strip = &group;
  });
  if (!strip || strip->cache.overflowButton.width <= 0.0f) return false;
  float d = event.wheelDeltaY * kWheelStep;
  if (event.precise) d = event.pixelDeltaX != 0.0f ? event.pixelDeltaX : event.pixelDeltaY;
  if (d == 0.0f) return false;
  DockLayoutCache& cache = strip->cache;
  const float maximum = std::max(cache.tabsTotalWidth - VisibleStripRect(*strip).width, 0.0f);
  const float scroll = std::max(std::min(maximum, cache.tabScroll - d), 0.0f);
  if (scroll != cache.tabScroll) {
    cache.tabScroll = scroll;
    strip->ensureActiveVisible = false;
    LayoutNode(strip, cache.bounds);
    Invalidate(kDirtyArrange);
  }
  return true;
}

bool DockHost::OnDoubleClick(const PointerEvent& event) {
  if (manager_->IsInputBlocked(this)) return true;
  const Point p = event.windowPosition;
  if (DockNode* split = SplitBarAt(p)) {
    split->ratio = 0.5f;
    if (manager_->onLayoutChanged) manager_->onLayoutChanged();
    Invalidate(kDirtyArrange);
    return true;
  }
  const TabHit hit = TabAt(p);
  if (!hit.group || hit.onClose) return false;
  return ToggleMaximize(std::u16string(hit.group->ActivePanelId()));
}

void DockHost::OpenTabOverflowMenu(DockNode& group) {
  if (group.panels.empty()) return;
  WindowMenus* menus = MenusOf(window);
  if (!menus) return;
  std::vector<MenuItem> items;
  for (std::size_t i = 0; i < group.panels.size(); ++i) {
    MenuItem item;
    item.id = static_cast<std::int32_t>(i + 1);
    item.label = PanelTitle(group.panels[i]);
    item.checked = static_cast<std::size_t>(group.active) == i;
    item.translate = !PanelTitleIsVerbatim(group.panels[i]);
    items.push_back(std::move(item));
  }
  const Rect o = group.cache.overflowButton;
  DockNode* target = &group;
  std::weak_ptr<Element> self = weak_from_this();
  menus->ShowContextMenu(
      {o.x, o.y + o.height}, std::move(items),
      [self, target](int id) {
        if (auto alive = self.lock()) static_cast<DockHost&>(*alive).ChooseOverflowEntry(target, id);
      },
      0, o, nullptr);
}

void DockHost::ChooseOverflowEntry(DockNode* group, int id) {
  // The group may have left the tree while the menu was open.
  bool present = false;
  ForEachGroup(root_.get(), [&](DockNode& g) { present = present || &g == group; });
  if (!present || id < 1 || static_cast<std::size_t>(id) > group->panels.size()) return;
  const std::u16string panelId = group->panels[static_cast<std::size_t>(id - 1)];
  if (!ActivateInTree(group, panelId)) return;
  group->ensureActiveVisible = true;
  SyncPanels();
  if (manager_->onPanelsChanged) manager_->onPanelsChanged();
  Invalidate(kDirtyAll);
  FocusPanel(panelId);
}

}  // namespace qz::ui::dock
