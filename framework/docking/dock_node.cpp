#include "docking/dock_node.h"

#include <algorithm>
#include <cmath>

namespace qz::ui::dock {
namespace {

constexpr float kMinRatio = 0.05f;
constexpr float kMaxRatio = 0.95f;
constexpr float kSameRatioTolerance = 0.001f;

const std::u16string& EmptyId() {
  static const std::u16string empty;
  return empty;
}

std::int32_t ClampActive(std::int64_t active, std::size_t count) {
  if (count == 0 || active <= 0) return 0;
  return static_cast<std::int32_t>(std::min<std::int64_t>(active, static_cast<std::int64_t>(count) - 1));
}

std::ptrdiff_t IndexOf(const std::vector<std::u16string>& panels, std::u16string_view id) {
  auto it = std::find(panels.begin(), panels.end(), id);
  return it == panels.end() ? -1 : it - panels.begin();
}

// The first panel id below `node` (tree order) that differs from `id`.
const std::u16string* FirstOtherId(const DockNode* node, std::u16string_view id) {
  if (!node) return nullptr;
  if (node->IsTabs()) {
    for (const auto& p : node->panels)
      if (p != id) return &p;
    return nullptr;
  }
  if (const auto* found = FirstOtherId(node->first.get(), id)) return found;
  return FirstOtherId(node->second.get(), id);
}

void ShowTab(DockNode& group, std::ptrdiff_t index) {
  group.active = static_cast<std::int32_t>(index);
  group.ensureActiveVisible = true;
}

}  // namespace

DockNodePtr NewDockNode() { return std::make_unique<DockNode>(); }

DockNodePtr MakeSplitNode(bool vertical, float ratio, DockNodePtr first, DockNodePtr second) {
  if (!first) return second;
  if (!second) return first;
  auto node = NewDockNode();
  node->kind = DockNode::Kind::Split;
  node->vertical = vertical;
  node->ratio = std::isnan(ratio) ? kMaxRatio : std::clamp(ratio, kMinRatio, kMaxRatio);
  node->first = std::move(first);
  node->second = std::move(second);
  return node;
}

DockNodePtr MakeTabsNode(std::vector<std::u16string> panels, int active) {
  auto node = NewDockNode();
  node->active = ClampActive(active, panels.size());
  node->panels = std::move(panels);
  return node;
}

DockNodePtr DockNode::Clone() const {
  auto copy = NewDockNode();
  copy->kind = kind;
  copy->vertical = vertical;
  copy->ratio = ratio;
  copy->panels = panels;
  copy->active = active;
  if (first) copy->first = first->Clone();
  if (second) copy->second = second->Clone();
  return copy;
}

const std::u16string& DockNode::ActivePanelId() const {
  if (!IsTabs() || panels.empty()) return EmptyId();
  return panels[static_cast<std::size_t>(ClampActive(active, panels.size()))];
}

bool DockNode::ContainsPanel(std::u16string_view id) const { return FindGroupContaining(this, id) != nullptr; }

bool DockNode::MoveTab(std::u16string_view id, int index) {
  if (!IsTabs() || index < 0) return false;
  const std::ptrdiff_t current = IndexOf(panels, id);
  if (current < 0) return false;
  auto destination = std::min<std::ptrdiff_t>(index, static_cast<std::ptrdiff_t>(panels.size()));
  if (destination > current) --destination;
  if (destination == current) {
    ShowTab(*this, current);
    return false;
  }
  std::u16string moved = std::move(panels[static_cast<std::size_t>(current)]);
  panels.erase(panels.begin() + current);
  panels.insert(panels.begin() + destination, std::move(moved));
  ShowTab(*this, destination);
  cache.tabWidths.clear();
  cache.tabRects.clear();
  return true;
}

const DockNode* FindGroupContaining(const DockNode* node, std::u16string_view id) {
  if (!node) return nullptr;
  if (node->IsTabs()) return IndexOf(node->panels, id) >= 0 ? node : nullptr;
  if (const auto* found = FindGroupContaining(node->first.get(), id)) return found;
  return FindGroupContaining(node->second.get(), id);
}

DockNode* FindGroupContaining(DockNode* node, std::u16string_view id) {
  return const_cast<DockNode*>(FindGroupContaining(static_cast<const DockNode*>(node), id));
}

void CollectPanelIds(const DockNode* node, std::vector<std::u16string>& out) {
  if (!node) return;
  if (node->IsTabs()) {
    out.insert(out.end(), node->panels.begin(), node->panels.end());
    return;
  }
  CollectPanelIds(node->first.get(), out);
  CollectPanelIds(node->second.get(), out);
}

DockNodePtr* FindSlot(DockNodePtr& root, const DockNode* node) {
  if (!root) return nullptr;
  if (root.get() == node) return &root;
  if (!root->IsSplit()) return nullptr;
  if (auto* slot = FindSlot(root->first, node)) return slot;
  return FindSlot(root->second, node);
}

DockNode* FindParentSplit(DockNode* root, const DockNode* child) {
  if (!root || !root->IsSplit()) return nullptr;
  if (root->first.get() == child || root->second.get() == child) return root;
  if (auto* found = FindParentSplit(root->first.get(), child)) return found;
  return FindParentSplit(root->second.get(), child);
}

void ForEachGroup(DockNode* node, const std::function<void(DockNode&)>& callback) {
  if (!node) return;
  if (node->IsTabs()) {
    callback(*node);
    return;
  }
  ForEachGroup(node->first.get(), callback);
  ForEachGroup(node->second.get(), callback);
}

void ForEachNode(DockNode* node, const std::function<void(DockNode&)>& callback) {
  if (!node) return;
  callback(*node);
  ForEachNode(node->first.get(), callback);
  ForEachNode(node->second.get(), callback);
}

std::u16string FirstActivePanelId(const DockNode* root) {
  if (!root) return {};
  if (root->IsTabs()) return root->ActivePanelId();
  auto id = FirstActivePanelId(root->first.get());
  return id.empty() ? FirstActivePanelId(root->second.get()) : id;
}

bool ActivateInTree(DockNode* root, std::u16string_view id) {
  DockNode* group = FindGroupContaining(root, id);
  if (!group) return false;
  ShowTab(*group, IndexOf(group->panels, id));
  return true;
}

bool InsertPanel(DockNodePtr& root, std::u16string_view id, DockNode* target, DockZone zone) {
  if (id.empty() || zone == DockZone::None) return false;
  if (!root) {
    root = MakeTabsNode({std::u16string(id)}, 0);
    return true;
  }
  DockNodePtr* slot = target ? FindSlot(root, target) : &root;
  if (!slot) return false;
  DockNode& node = **slot;
  if (zone == DockZone::Center && node.IsTabs()) {
    node.panels.emplace_back(id);
    node.active = static_cast<std::int32_t>(node.panels.size() - 1);
    return true;
  }
  auto group = MakeTabsNode({std::u16string(id)}, 0);
  auto old = std::move(*slot);
  switch (zone) {
    case DockZone::Left:
    case DockZone::Center:  // a split cannot take a tab: dock at its left
      *slot = MakeSplitNode(false, 0.5f, std::move(group), std::move(old));
      break;
    case DockZone::Top:
      *slot = MakeSplitNode(true, 0.5f, std::move(group), std::move(old));
      break;
    case DockZone::Right:
      *slot = MakeSplitNode(false, 0.5f, std::move(old), std::move(group));
      break;
    default:
      *slot = MakeSplitNode(true, 0.5f, std::move(old), std::move(group));
      break;
  }
  return true;
}

bool RemovePanel(DockNodePtr& slot, std::u16string_view id) {
  if (!slot) return false;
  DockNode& node = *slot;
  if (node.IsTabs()) {
    const std::ptrdiff_t index = IndexOf(node.panels, id);
    if (index < 0) return false;
    node.panels.erase(node.panels.begin() + index);
    if (node.panels.empty()) {
      slot.reset();
      return true;
    }
    if (node.active >= index) node.active = std::max(node.active - 1, 0);
    node.active = ClampActive(node.active, node.panels.size());
    return true;
  }
  if (!RemovePanel(node.first, id) && !RemovePanel(node.second, id)) return false;
  if (node.first && node.second) return true;
  DockNodePtr survivor = node.first ? std::move(node.first) : std::move(node.second);
  slot = std::move(survivor);
  return true;
}

bool MovePanel(DockNodePtr& root, std::u16string_view id, DockNode* target, DockZone zone) {
  if (!root || zone == DockZone::None) return false;
  DockNode* source = FindGroupContaining(root.get(), id);
  if (!source) return false;
  if (target == source) {
    if (zone == DockZone::Center) {
      ShowTab(*source, IndexOf(source->panels, id));
      return true;
    }
    if (source->panels.size() == 1) return false;
  }
  std::u16string anchor;
  if (target) {
    const std::u16string* other = FirstOtherId(target, id);
    if (!other) return false;
    anchor = *other;
  }
  if (!RemovePanel(root, id)) return false;
  DockNode* newTarget = nullptr;
  if (!anchor.empty()) {
    newTarget = FindGroupContaining(root.get(), anchor);
    if (!newTarget) return false;
  }
  return InsertPanel(root, id, newTarget, zone);
}

bool SameLayout(const DockNode* a, const DockNode* b) {
  if (!a || !b) return a == b;
  if (a->kind != b->kind) return false;
  if (a->IsTabs()) return a->panels == b->panels && a->active == b->active;
  if (a->vertical != b->vertical) return false;
  if (!(std::fabs(a->ratio - b->ratio) <= kSameRatioTolerance)) return false;
  if (static_cast<bool>(a->first) != static_cast<bool>(b->first)) return false;
  if (static_cast<bool>(a->second) != static_cast<bool>(b->second)) return false;
  return SameLayout(a->first.get(), b->first.get()) && SameLayout(a->second.get(), b->second.get());
}

}  // namespace qz::ui::dock
