#pragma once
// The single owner behind the dock areas of one application window: the
// panels by id (made on demand from the application's registry and kept,
// with their state, while they are in no tree), where each panel was docked
// before it left, and the panels' saved state.
//
// A plain class; UI thread only.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "docking/dock_node.h"
#include "docking/dockable_panel.h"
#include "docking/panel_registry.h"
#include "foundation/json.h"
#include "ui/input_events.h"

namespace qz::ui::dock {

class DockHost;

class DockManager {
 public:
  DockManager() = default;
  DockManager(const DockManager&) = delete;
  DockManager& operator=(const DockManager&) = delete;

  // Set by the application; without one no panel can be made and every id
  // counts as unregistered.
  void SetRegistry(const PanelRegistry* registry) { registry_ = registry; }
  const PanelRegistry* Registry() const { return registry_; }

  // The main window's dock host: the first host built with this manager.
  DockHost* PrimaryHost() const { return primaryHost_; }
  void SetPrimaryHost(DockHost* host) { primaryHost_ = host; }

  // Set while the application shows a modal dialog over the main window:
  // every other host (the floating windows') is blocked.
  void SetModalActive(bool active) { modalActive_ = active; }
  bool ModalActive() const { return modalActive_; }
  bool IsInputBlocked(const DockHost* host) const { return modalActive_ && primaryHost_ && host != primaryHost_; }

  // ---- Panels.
  // The held panel, else one made by the registry's factory (its verbatim
  // title flag set from the descriptor) and held from now on; empty when
  // neither exists.
  std::shared_ptr<DockablePanel> EnsurePanel(std::u16string_view id);
  // The held panel or empty; never makes one.
  std::shared_ptr<DockablePanel> FindPanel(std::u16string_view id) const;
  // The same without a reference count or a copy of the id: for the layout
  // and paint passes, which must not allocate.
  DockablePanel* PeekPanel(std::u16string_view id) const;
  // The descriptor's options; all allowed for an unregistered id.
  PanelOptions PanelOptionsFor(std::u16string_view id) const;

  // ---- Panel state.
  // One member per held panel whose SavePanelState is not null, keyed by
  // the id in UTF-8.
  platform::Json CapturePanelStates() const;
  // Every held panel gets its member of `states`, or a null value.
  void RestorePanelStates(const platform::Json& states);
  void ResetPanelStates();

  // ---- Remembered positions: where a panel sat when it last left a tree.
  // Ignored when either id is empty or they are the same.
  void RememberDockPosition(std::u16string_view id, std::u16string_view anchor, bool beforeAnchor, DockZone zone,
                            float ratio);
  // Empty, Center and 0.5 when nothing is remembered.
  std::u16string RememberedAnchor(std::u16string_view id) const;
  bool RememberedBefore(std::u16string_view id) const;
  DockZone RememberedZone(std::u16string_view id) const;
  float RememberedRatio(std::u16string_view id) const;
  // Forgets the id's position and every position anchored on it.
  void ForgetDockPosition(std::u16string_view id);
  // In a group holding both the id and its remembered anchor: moves the id
  // just before or after the anchor, keeping the shown panel shown.
  void PlaceTabNearAnchor(DockNode& group, std::u16string_view id);

  // ---- Application hooks.
  // A user change of a split ratio, and every tree change.
  std::function<void()> onLayoutChanged;
  // Every tree change, tree replacement and change of the shown tab.
  std::function<void()> onPanelsChanged;
  // Key events of floating dock windows: (event, key down) -> handled.
  std::function<bool(const KeyEvent&, bool)> keyHandler;
  // Hands a floating window's key to keyHandler; false without one.
  [[nodiscard]] bool HandleFloatingWindowKey(const KeyEvent& event, bool down);

 private:
  struct RememberedPosition {
    std::u16string anchor;
    bool before = false;
    DockZone zone = DockZone::Center;
    float ratio = 0.5f;
  };

  const PanelRegistry* registry_ = nullptr;
  DockHost* primaryHost_ = nullptr;
  bool modalActive_ = false;
  // Looked up by view without a copy of the key.
  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view id) const { return std::hash<std::u16string_view>()(id); }
  };
  std::unordered_map<std::u16string, std::shared_ptr<DockablePanel>, IdHash, std::equal_to<>> panelsById_;
  std::unordered_map<std::u16string, RememberedPosition> remembered_;
};

}  // namespace qz::ui::dock
