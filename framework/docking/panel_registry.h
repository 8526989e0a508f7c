#pragma once
// The application's list of dockable panels: for each id its title, the
// factory that makes the panel and what the user may do with it. Owned by
// the application and read by the dock manager. UI thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qz::ui::dock {

class DockablePanel;

struct PanelOptions {
  bool movable = true;    // may be dragged out of its place
  bool floatable = true;  // may live in a floating window
  bool closable = true;   // may be hidden or closed
  bool tabbable = true;   // may share a tab group with other panels
};

struct PanelDescriptor {
  std::u16string id;
  std::u16string title;  // also the floating window's title
  // May be empty or return null.
  std::function<std::shared_ptr<DockablePanel>()> factory;
  PanelOptions options;
  // The title is shown as it is, not translated.
  bool verbatimTitle = false;
};

struct PanelRegistry {
  std::vector<PanelDescriptor> panels;

  // The first descriptor with exactly this id; null when none.
  const PanelDescriptor* Find(std::u16string_view id) const;
  // The descriptor's title, or the id itself for an unregistered id.
  std::u16string TitleFor(std::u16string_view id) const;
};

}  // namespace qz::ui::dock
