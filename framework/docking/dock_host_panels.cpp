// The dock host's panel operations: keeping panel elements in step with the
// tree, replacing the tree, activation and focus, closing, maximizing and
// the per-frame tick.
#include <algorithm>
#include <cmath>

#include "docking/dock_host.h"
#include "ui/window.h"

namespace qz::ui::dock {
namespace {

constexpr std::size_t kFocusHistoryLimit = 16;
// Playing tab titles change ten times a second.
constexpr double kPlayingStep = 0.1;

// The first focused element of the subtree, depth first, the root first.
Element* FirstFocused(Element& element) {
  if (element.focused) return &element;
  for (const auto& child : element.children)
    if (child)
      if (Element* found = FirstFocused(*child)) return found;
  return nullptr;
}

bool IsEdge(DockZone zone) {
  return zone == DockZone::Left || zone == DockZone::Top || zone == DockZone::Right || zone == DockZone::Bottom;
}

}  // namespace

std::shared_ptr<DockablePanel> DockHost::AttachPanel(std::u16string_view id) {
  std::shared_ptr<DockablePanel> panel = manager_->EnsurePanel(id);
  if (!panel) return nullptr;
  if (panel->parent != this) AddChild(panel);
  return panel;
}

void DockHost::SyncPanels() {
  std::vector<std::u16string> ids;
  CollectPanelIds(root_.get(), ids);
  for (const auto& id : ids) static_cast<void>(AttachPanel(id));
  if (chromeLayer_ && (children.empty() || children.back() != chromeLayer_)) {
    RemoveChild(chromeLayer_);
    AddChild(chromeLayer_);
  }
  std::vector<std::u16string> shown;
  ForEachGroup(root_.get(), [&](DockNode& group) {
    if (!group.ActivePanelId().empty()) shown.push_back(group.ActivePanelId());
  });
  // A copy: a panel's OnHidden may change the children.
  const std::vector<std::shared_ptr<Element>> current = children;
  for (const auto& child : current) {
    auto* panel = dynamic_cast<DockablePanel*>(child.get());
    if (!panel) continue;
    const bool show = std::find(shown.begin(), shown.end(), panel->Id()) != shown.end();
    if (panel->visible && !show) panel->OnHidden();
    panel->SetVisible(show);
  }
}

void DockHost::OnTreeChanged() {
  DropNodePointers();
  SyncPanels();
  Invalidate(kDirtyAll);
  if (manager_->onLayoutChanged) manager_->onLayoutChanged();
  if (manager_->onPanelsChanged) manager_->onPanelsChanged();
}

void DockHost::SetRoot(DockNodePtr root) {
  const std::u16string focusedId = FocusedPanelId();
  maximized_ = false;
  restoreRoot_.reset();
  maximizedPanelId_.clear();
  root_ = std::move(root);
  DropNodePointers();
  SyncPanels();
  if (manager_->onPanelsChanged) manager_->onPanelsChanged();
  if (!focusedId.empty()) {
    const DockNode* group = FindGroupContaining(root_.get(), focusedId);
    std::u16string target = group ? group->ActivePanelId() : std::u16string();
    if (target.empty()) target = FirstActivePanelId(root_.get());
    if (!target.empty()) FocusPanel(target);
  }
  Invalidate(kDirtyAll);
}

DockNodePtr DockHost::CaptureLayout() const {
  const DockNode* full = maximized_ && restoreRoot_ ? restoreRoot_.get() : root_.get();
  return full ? full->Clone() : nullptr;
}

bool DockHost::ContainsPanel(std::u16string_view id) const {
  const DockNode* full = maximized_ && restoreRoot_ ? restoreRoot_.get() : root_.get();
  return full && full->ContainsPanel(id);
}

std::shared_ptr<DockablePanel> DockHost::FindPanel(std::u16string_view id) const { return manager_->FindPanel(id); }

std::u16string DockHost::FocusedPanelId() const {
  Element* focused = window ? window->focusedElement : FirstFocused(const_cast<DockHost&>(*this));
  for (Element* e = focused; e; e = e->parent)
    if (auto* panel = dynamic_cast<DockablePanel*>(e)) return panel->Id();
  return {};
}

void DockHost::FocusPanel(std::u16string_view id) {
  std::shared_ptr<DockablePanel> panel = manager_->FindPanel(id);
  if (!panel) return;
  panel->OnActivated();
  if (panel->focusable) static_cast<void>(panel->Focus());
}

void DockHost::ActivatePanel(std::u16string_view id, bool focus) {
  const PanelRegistry* registry = manager_->Registry();
  if (!registry || !registry->Find(id)) return;
  const std::u16string previous = focus ? std::u16string() : FocusedPanelId();
  const std::u16string key(id);

  if (DockNode* group = FindGroupContaining(root_.get(), id)) {
    const bool alreadyShown = group->ActivePanelId() == id;
    static_cast<void>(ActivateInTree(root_.get(), id));
    if (alreadyShown) {
      Invalidate(kDirtyArrange | kDirtyRepaint);
    } else {
      SyncPanels();
      if (manager_->onPanelsChanged) manager_->onPanelsChanged();
      Invalidate(kDirtyAll);
    }
    if (focus || (!previous.empty() && group->ContainsPanel(previous))) FocusPanel(key);
    return;
  }

  if (maximized_ && restoreRoot_ && restoreRoot_->ContainsPanel(id)) {
    static_cast<void>(ToggleMaximize({}));
    if (root_ && root_->ContainsPanel(id)) ActivatePanel(key, focus);
    return;
  }

  // Dock it back where it last sat.
  const std::u16string anchor = manager_->RememberedAnchor(id);
  DockZone zone = DockZone::Right;
  DockNode* target = nullptr;
  if (root_ && !anchor.empty()) {
    target = FindGroupContaining(root_.get(), anchor);
    if (target) {
      zone = manager_->RememberedZone(id);
      if (zone == DockZone::Center || zone == DockZone::None)
        zone = manager_->PanelOptionsFor(id).tabbable ? DockZone::Center : DockZone::Right;
    }
  }
  if (root_) {
    if (!InsertPanel(root_, id, target, zone)) return;
    if (IsEdge(zone)) {
      const float ratio = manager_->RememberedRatio(id);
      if (DockNode* split = FindParentSplit(root_.get(), FindGroupContaining(root_.get(), id));
          split && ratio > 0.0f && ratio < 1.0f)
        split->ratio = ratio;
    }
  } else {
    zone = DockZone::Center;
    if (!InsertPanel(root_, id, nullptr, zone)) return;
  }
  if (zone == DockZone::Center)
    if (DockNode* group = FindGroupContaining(root_.get(), id)) manager_->PlaceTabNearAnchor(*group, id);
  OnTreeChanged();
  static_cast<void>(ActivateInTree(root_.get(), id));
  SyncPanels();
  const DockNode* group = FindGroupContaining(root_.get(), id);
  if (focus || (!previous.empty() && group && group->ContainsPanel(previous))) FocusPanel(key);
}

void DockHost::PushFocusHistory() {
  std::u16string id = FocusedPanelId();
  if (id.empty() || (!focusHistory_.empty() && focusHistory_.back() == id)) return;
  focusHistory_.push_back(std::move(id));
  if (focusHistory_.size() > kFocusHistoryLimit) focusHistory_.erase(focusHistory_.begin());
}

bool DockHost::FocusPreviousPanel() {
  const std::u16string current = FocusedPanelId();
  while (!focusHistory_.empty()) {
    std::u16string id = std::move(focusHistory_.back());
    focusHistory_.pop_back();
    if (id.empty() || id == current) continue;
    ActivatePanel(id, true);
    FocusPanel(id);
    return true;
  }
  return false;
}

void DockHost::ClosePanel(std::u16string_view id) {
  const std::u16string key(id);
  if (maximized_ && restoreRoot_ && restoreRoot_->ContainsPanel(key) && !(root_ && root_->ContainsPanel(key)))
    static_cast<void>(ToggleMaximize({}));
  if (!root_ || !root_->ContainsPanel(key) || !manager_->PanelOptionsFor(key).closable) return;
  std::vector<std::u16string> ids;
  CollectPanelIds(root_.get(), ids);
  // The last panel stays (a floating window closes instead, through its
  // own close rules).
  if (ids.size() == 1) return;

  const bool wasFocused = FocusedPanelId() == key;
  std::u16string next;
  DockNode* group = FindGroupContaining(root_.get(), key);
  const auto k =
      static_cast<std::size_t>(std::find(group->panels.begin(), group->panels.end(), key) - group->panels.begin());
  if (k + 1 < group->panels.size()) {
    next = group->panels[k + 1];
    manager_->RememberDockPosition(key, next, true, DockZone::Center, 0.5f);
  } else if (k > 0) {
    next = group->panels[k - 1];
    manager_->RememberDockPosition(key, next, false, DockZone::Center, 0.5f);
  } else if (const DockNode* split = FindParentSplit(root_.get(), group)) {
    const bool isFirst = split->first.get() == group;
    const DockNode* sibling = isFirst ? split->second.get() : split->first.get();
    std::u16string anchor;
    if (sibling->IsTabs()) {
      anchor = sibling->ActivePanelId();
    } else {
      std::vector<std::u16string> siblingIds;
      CollectPanelIds(sibling, siblingIds);
      if (!siblingIds.empty()) anchor = siblingIds.front();
    }
    if (!anchor.empty()) {
      const DockZone zone =
          split->vertical ? (isFirst ? DockZone::Top : DockZone::Bottom) : (isFirst ? DockZone::Left : DockZone::Right);
      manager_->RememberDockPosition(key, anchor, isFirst, zone, split->ratio);
      next = anchor;
    }
  }
  if (!wasFocused) next.clear();
  if (!RemovePanel(root_, key)) return;
  OnTreeChanged();
  if (wasFocused) {
    if (next.empty() || !root_ || !root_->ContainsPanel(next)) next = FirstActivePanelId(root_.get());
    if (!next.empty()) FocusPanel(next);
  }
}

bool DockHost::ToggleMaximize(std::u16string_view id) {
  if (maximized_) {
    if (restoreRoot_) root_ = std::move(restoreRoot_);
    maximized_ = false;
    maximizedPanelId_.clear();
    DropNodePointers();
    SyncPanels();
    Invalidate(kDirtyAll);
    return true;
  }
  const DockNode* group = id.empty() ? nullptr : FindGroupContaining(root_.get(), id);
  if (!group) return false;
  restoreRoot_ = root_->Clone();
  maximizedPanelId_ = std::u16string(id);
  root_ = group->Clone();
  static_cast<void>(ActivateInTree(root_.get(), id));
  maximized_ = true;
  DropNodePointers();
  SyncPanels();
  Invalidate(kDirtyAll);
  return true;
}

bool DockHost::ToggleMaximizeFocused() {
  if (maximized_) return ToggleMaximize({});
  const std::u16string id = FocusedPanelId();
  return !id.empty() && ToggleMaximize(id);
}

void DockHost::TickPanels(double seconds) {
  bool playing = false;
  const std::vector<std::shared_ptr<Element>> current = children;
  for (const auto& child : current) {
    auto* panel = dynamic_cast<DockablePanel*>(child.get());
    if (!panel) continue;
    if (panel->visible) panel->Tick(seconds);
    playing = playing || panel->Playing();
  }
  if (!playing) {
    playingPhase_ = 0;
    return;
  }
  playingClock_ += seconds;
  const auto phase = static_cast<std::int64_t>(std::floor(playingClock_ / kPlayingStep));
  if (phase == playingPhase_) return;
  playingPhase_ = phase;
  if (chromeLayer_)
    chromeLayer_->Invalidate(kDirtyRepaint);
  else
    Invalidate(kDirtyRepaint);
}

Rect DockHost::TabRect(std::u16string_view id) const {
  const DockNode* group = FindGroupContaining(root_.get(), id);
  if (!group) return {};
  const auto k =
      static_cast<std::size_t>(std::find(group->panels.begin(), group->panels.end(), id) - group->panels.begin());
  return VisibleTabRect(*group, k);
}

Rect DockHost::VisibleTabRect(const DockNode& group, std::size_t index) const {
  if (index >= group.cache.tabRects.size()) return {};
  const Rect tab = group.cache.tabRects[index];
  const Rect visible = VisibleStripRect(group);
  const float left = std::max(tab.x, visible.x);
  const float top = std::max(tab.y, visible.y);
  const float right = std::min(tab.Right(), visible.Right());
  const float bottom = std::min(tab.Bottom(), visible.Bottom());
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

}  // namespace qz::ui::dock
