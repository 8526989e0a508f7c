#pragma once
// The dock layout tree: splits with two children and tab groups of panel ids.
//
// Trees name panels by id only (compared as whole wide strings); the panel
// objects belong to the dock manager. Every operation here is pure: it
// touches no panel, window or screen. Given inputs that keep them, the
// operations keep these invariants: a split has two children, a tab group at
// least one panel with `active` in range, and an empty tree is a null root.
// A panel id may still occur twice: InsertPanel appends without looking, and
// callers remove an id before inserting it elsewhere.
//
// UI thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/geometry.h"

namespace qz::ui::dock {

class DockNode;
using DockNodePtr = std::unique_ptr<DockNode>;

// Where a panel goes relative to a target node.
enum class DockZone : std::int32_t {
  None = 0,    // no drop; every operation refuses it
  Left = 1,    // new group left of the target
  Top = 2,     // new group above the target
  Right = 3,   // new group right of the target
  Bottom = 4,  // new group below the target
  Center = 5,  // into the target tab group as its last tab
};

// What the dock host remembers of a node's last layout. Only the host writes
// and reads it; tree operations never copy it (a clone starts empty).
struct DockLayoutCache {
  Rect bounds;
  Rect tabStrip;
  Rect content;
  Rect splitBar;
  std::vector<Rect> tabRects;
  float tabScroll = 0.0f;
  Rect overflowButton;
  float tabsTotalWidth = 0.0f;
  std::vector<float> tabWidths;
};

class DockNode {
 public:
  enum class Kind : std::int32_t { Split = 0, Tabs = 1 };

  Kind kind = Kind::Tabs;
  // true: `first` above `second`; false: `first` left of `second`.
  bool vertical = false;
  // Share of the split's extent given to `first`.
  float ratio = 0.5f;
  DockNodePtr first;
  DockNodePtr second;
  // Panel ids of a tab group in tab order; empty in a split.
  std::vector<std::u16string> panels;
  // Index in `panels` of the shown tab.
  std::int32_t active = 0;

  DockLayoutCache cache;
  // Set when the shown tab changed; the host clears it once the tab strip
  // has scrolled the active tab into view.
  bool ensureActiveVisible = true;

  bool IsSplit() const { return kind == Kind::Split; }
  bool IsTabs() const { return kind == Kind::Tabs; }

  // Deep copy of the model fields; the cache starts empty.
  DockNodePtr Clone() const;
  // The shown tab's id (active clamped to the list); a shared empty string
  // for a split or an empty group.
  const std::u16string& ActivePanelId() const;
  bool ContainsPanel(std::u16string_view id) const;
  // Moves the tab to `index`, counted before the tab is taken out. False
  // when nothing moved (also when the tab stays where it is, which still
  // selects it).
  [[nodiscard]] bool MoveTab(std::u16string_view id, int index);
};

// An empty tab group with the defaults.
DockNodePtr NewDockNode();
// A split of both children with the ratio clamped to [0.05, 0.95] (NaN gives
// 0.95); with one child missing, the other child itself (possibly null).
DockNodePtr MakeSplitNode(bool vertical, float ratio, DockNodePtr first, DockNodePtr second);
// A tab group; `active` is clamped to the list (0 for an empty one).
DockNodePtr MakeTabsNode(std::vector<std::u16string> panels, int active);

// The first group in tree order holding the id; null when none.
DockNode* FindGroupContaining(DockNode* node, std::u16string_view id);
const DockNode* FindGroupContaining(const DockNode* node, std::u16string_view id);
// Appends every panel id in tree order.
void CollectPanelIds(const DockNode* node, std::vector<std::u16string>& out);
// The owning pointer that holds `node` (the root itself, or a child slot of
// a split); null when not found.
DockNodePtr* FindSlot(DockNodePtr& root, const DockNode* node);
// The split whose direct child is `child`; null when none.
DockNode* FindParentSplit(DockNode* root, const DockNode* child);
// Every tab group in tree order.
void ForEachGroup(DockNode* node, const std::function<void(DockNode&)>& callback);
// Every node, a node before its children, `first` before `second`.
void ForEachNode(DockNode* node, const std::function<void(DockNode&)>& callback);
// The first non-empty shown tab id in tree order; empty when none.
std::u16string FirstActivePanelId(const DockNode* root);
// Shows the id in its group; false when no group holds it.
[[nodiscard]] bool ActivateInTree(DockNode* root, std::u16string_view id);

// Docks the id relative to `target`, or to the whole tree when `target` is
// null; into a null root it makes a one-panel group whatever the zone.
[[nodiscard]] bool InsertPanel(DockNodePtr& root, std::u16string_view id, DockNode* target, DockZone zone);
// Removes the first occurrence of the id, collapsing emptied groups and
// their parent splits; the slot becomes null when its last panel goes.
[[nodiscard]] bool RemovePanel(DockNodePtr& slot, std::u16string_view id);
// Moves the id within one tree; the target is identified across the removal
// by its first other panel.
[[nodiscard]] bool MovePanel(DockNodePtr& root, std::u16string_view id, DockNode* target, DockZone zone);
// Structural equality; split ratios within 0.001 count as equal.
bool SameLayout(const DockNode* a, const DockNode* b);

}  // namespace qz::ui::dock
