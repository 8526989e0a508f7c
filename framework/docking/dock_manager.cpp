#include "docking/dock_manager.h"

#include <algorithm>

#include "foundation/utf.h"

namespace qz::ui::dock {

std::shared_ptr<DockablePanel> DockManager::EnsurePanel(std::u16string_view id) {
  if (auto held = FindPanel(id)) return held;
  const PanelDescriptor* descriptor = registry_ ? registry_->Find(id) : nullptr;
  if (!descriptor || !descriptor->factory) return nullptr;
  std::shared_ptr<DockablePanel> panel = descriptor->factory();
  if (!panel) return nullptr;
  panel->SetVerbatimTitle(descriptor->verbatimTitle);
  panelsById_[std::u16string(id)] = panel;
  return panel;
}

std::shared_ptr<DockablePanel> DockManager::FindPanel(std::u16string_view id) const {
  auto it = panelsById_.find(id);
  return it == panelsById_.end() ? nullptr : it->second;
}

DockablePanel* DockManager::PeekPanel(std::u16string_view id) const {
  auto it = panelsById_.find(id);
  return it == panelsById_.end() ? nullptr : it->second.get();
}

PanelOptions DockManager::PanelOptionsFor(std::u16string_view id) const {
  const PanelDescriptor* descriptor = registry_ ? registry_->Find(id) : nullptr;
  return descriptor ? descriptor->options : PanelOptions{};
}

platform::Json DockManager::CapturePanelStates() const {
  platform::Json states = platform::Json::Object();
  for (const auto& [id, panel] : panelsById_) {
    if (!panel) continue;
    platform::Json state = panel->SavePanelState();
    if (!state.IsNull()) states.Set(WideToUtf8(id), std::move(state));
  }
  return states;
}

void DockManager::RestorePanelStates(const platform::Json& states) {
  static const platform::Json kNone;
  for (const auto& [id, panel] : panelsById_) {
    if (!panel) continue;
    const platform::Json* state = states.IsObject() ? platform::Json::Member(&states, WideToUtf8(id)) : nullptr;
    panel->RestorePanelState(state ? *state : kNone);
  }
}

void DockManager::ResetPanelStates() {
  for (const auto& [id, panel] : panelsById_)
    if (panel) panel->ResetPanelState();
}

void DockManager::RememberDockPosition(std::u16string_view id, std::u16string_view anchor, bool beforeAnchor,
                                       DockZone zone, float ratio) {
  if (id.empty() || anchor.empty() || id == anchor) return;
  remembered_[std::u16string(id)] = {std::u16string(anchor), beforeAnchor, zone, ratio};
}

std::u16string DockManager::RememberedAnchor(std::u16string_view id) const {
  auto it = remembered_.find(std::u16string(id));
  return it == remembered_.end() ? std::u16string() : it->second.anchor;
}

bool DockManager::RememberedBefore(std::u16string_view id) const {
  auto it = remembered_.find(std::u16string(id));
  return it != remembered_.end() && it->second.before;
}

DockZone DockManager::RememberedZone(std::u16string_view id) const {
  auto it = remembered_.find(std::u16string(id));
  return it == remembered_.end() ? DockZone::Center : it->second.zone;
}

float DockManager::RememberedRatio(std::u16string_view id) const {
  auto it = remembered_.find(std::u16string(id));
  return it == remembered_.end() ? 0.5f : it->second.ratio;
}

void DockManager::ForgetDockPosition(std::u16string_view id) {
  remembered_.erase(std::u16string(id));
  std::erase_if(remembered_, [&](const auto& entry) { return entry.second.anchor == id; });
}

void DockManager::PlaceTabNearAnchor(DockNode& group, std::u16string_view id) {
  if (!group.IsTabs()) return;
  const std::u16string anchor = RememberedAnchor(id);
  auto& panels = group.panels;
  auto idIt = std::find(panels.begin(), panels.end(), id);
  if (anchor.empty() || idIt == panels.end() || std::find(panels.begin(), panels.end(), anchor) == panels.end()) return;
  const std::u16string shown = group.ActivePanelId();
  std::u16string moved = std::move(*idIt);
  panels.erase(idIt);
  auto anchorIt = std::find(panels.begin(), panels.end(), anchor);
  panels.insert(RememberedBefore(id) ? anchorIt : anchorIt + 1, std::move(moved));
  auto shownIt = std::find(panels.begin(), panels.end(), shown);
  group.active = shownIt == panels.end() ? 0 : static_cast<std::int32_t>(shownIt - panels.begin());
  group.cache.tabWidths.clear();
  group.cache.tabRects.clear();
  group.ensureActiveVisible = true;
}

bool DockManager::HandleFloatingWindowKey(const KeyEvent& event, bool down) {
  return keyHandler ? keyHandler(event, down) : false;
}

}  // namespace qz::ui::dock
