#include "docking/panel_registry.h"

#include <algorithm>

namespace qz::ui::dock {

const PanelDescriptor* PanelRegistry::Find(std::u16string_view id) const {
  auto it = std::find_if(panels.begin(), panels.end(), [&](const PanelDescriptor& d) { return d.id == id; });
  return it == panels.end() ? nullptr : &*it;
}

std::u16string PanelRegistry::TitleFor(std::u16string_view id) const {
  const PanelDescriptor* descriptor = Find(id);
  return descriptor ? descriptor->title : std::u16string(id);
}

}  // namespace qz::ui::dock
