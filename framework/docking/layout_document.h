#pragma once
// The JSON form of a dock tree (the layout document): one object per node,
// {"kind": "tabs", "panels": [...], "active": n} for a tab group and
// {"kind": "split", "orientation": "vertical"|"horizontal", "ratio": r,
// "first": {...}, "second": {...}} for a split.
#include "docking/dock_node.h"
#include "foundation/json.h"

namespace qz::ui::dock {

// The document of the node and its subtree; a null node gives an empty
// object.
platform::Json WriteDockNode(const DockNode* node);

// The tree a document describes, repaired where it can be: unusable panel
// entries are dropped, out-of-range "active" and "ratio" clamped, a split
// with one unreadable child replaced by the other. Null when nothing usable
// is left (the only failure signal).
DockNodePtr ReadDockNode(const platform::Json* value);

}  // namespace qz::ui::dock
