// The dock host's tabs as accessibility items.
#include <cmath>

#include "docking/dock_host.h"
#include "foundation/i18n.h"

namespace qz::ui::dock {
namespace {

constexpr int kTabItemRole = 2;
// A tab counts as clipped when its visible part is this much smaller.
constexpr float kClipTolerance = 0.5f;

}  // namespace

std::vector<DockHost::TabRef> DockHost::CollectTabs() const {
  std::vector<TabRef> tabs;
  ForEachGroup(root_.get(), [&](DockNode& group) {
    if (group.panels.empty() || (hideSingleTabStrips_ && group.panels.size() == 1)) return;
    for (std::size_t i = 0; i < group.panels.size(); ++i) tabs.push_back({&group, i});
  });
  return tabs;
}

std::optional<DockHost::TabRef> DockHost::ItemAt(int index) const {
  const std::vector<TabRef> tabs = CollectTabs();
  if (index < 0 || static_cast<std::size_t>(index) >= tabs.size()) return std::nullopt;
  return tabs[static_cast<std::size_t>(index)];
}

int DockHost::AccessibleItemCount() const { return static_cast<int>(CollectTabs().size()); }

std::u16string DockHost::AccessibleItemInfo(int index) const {
  const auto item = ItemAt(index);
  if (!item) return {};
  const std::u16string& id = item->group->panels[item->index];
  std::u16string title = PanelTitle(id);
  const DockablePanel* panel = manager_->PeekPanel(id);
  if (!panel || !panel->Playing()) return title;
  if (!PanelTitleIsVerbatim(id)) title = i18n::Translate(title);
  return i18n::TranslateFormat(u"{0}, playing", {std::u16string_view(title)});
}

bool DockHost::AccessibleItemToggled(int index) const {
  const auto item = ItemAt(index);
  if (!item) return false;
  const std::u16string& id = item->group->panels[item->index];
  const DockablePanel* panel = manager_->PeekPanel(id);
  return (panel && panel->Playing()) || PanelTitleIsVerbatim(id);
}

Rect DockHost::AccessibleItemBounds(int index) const {
  const auto item = ItemAt(index);
  return item ? VisibleTabRect(*item->group, item->index) : Rect{};
}

bool DockHost::AccessibleItemOffscreen(int index) const {
  const auto item = ItemAt(index);
  if (!item || item->index >= item->group->cache.tabRects.size()) return false;
  const Rect tab = item->group->cache.tabRects[item->index];
  const Rect visible = VisibleTabRect(*item->group, item->index);
  return visible.width < tab.width - kClipTolerance || visible.height < tab.height - kClipTolerance;
}

bool DockHost::AccessibleItemSelected(int index) const {
  const auto item = ItemAt(index);
  return item && static_cast<std::size_t>(item->group->active) == item->index;
}

int DockHost::AccessibleItemSelectable(int /*index*/) const { return kTabItemRole; }

}  // namespace qz::ui::dock
