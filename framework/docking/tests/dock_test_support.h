#pragma once
// Shared steps of the dock host tests.
#include "docking/dock_host.h"

namespace qz::ui::dock {

// Gives the host the tree and lays it out at `rect`.
inline void ShowTree(DockHost& host, DockNodePtr root, Rect rect) {
  host.SetRoot(std::move(root));
  host.Measure(SizeConstraints::Exact(rect.width, rect.height));
  host.Arrange(rect);
}

}  // namespace qz::ui::dock
