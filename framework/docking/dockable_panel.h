#pragma once
// The base of every panel that sits in a dock tab group or a floating dock
// window: an element with an id (the key of dock trees, the registry and
// saved panel state), a title, the flags its tab shows, and the operations
// through which the dock manager and hosts save and restore its state and
// tell it what happens to it.
//
// Panels are made by the registry's factories and held by shared pointer in
// the dock manager, across being shown, hidden, docked and floated. UI
// thread only.
#include <string>
#include <vector>

#include "foundation/json.h"
#include "ui/element.h"

namespace qz::ui::dock {

class DockWindowHost;

class DockablePanel : public Element {
 public:
  DockablePanel(std::u16string id, std::u16string title);
  ~DockablePanel() override;

  const std::u16string& Id() const { return id_; }
  const std::u16string& Title() const { return title_; }
  bool VerbatimTitle() const { return verbatimTitle_; }
  bool Playing() const { return playing_; }
  DockWindowHost* FloatingWindow() const { return floatingWindow_; }

  // Also the accessible name; requests a repaint.
  void SetTitle(std::u16string title);
  // The title is shown as it is rather than translated. Repaints on change.
  void SetVerbatimTitle(bool value);
  // The panel plays media: its tab says so and the host keeps ticking.
  void SetPlaying(bool value);
  // For the dock host and manager: the floating window that shows the panel
  // (null when docked in the main window), followed by
  // OnFloatingWindowChanged.
  void SetFloatingWindow(DockWindowHost* window);

  // The shape of the tab group the panel fills, set by the dock host: the
  // corner radius of groups (used when the dock gap is positive and the
  // radius above 0.5), and whether groups stand apart as separate cards
  // (all corners rounded) or only the bottom corners are.
  void SetGroupShape(float radius, bool separated);

  // ---- The panel's own operations.
  // The state saved with a workspace; a null value is left out.
  virtual platform::Json SavePanelState() { return {}; }
  // The saved value, or a null value when there is none.
  virtual void RestorePanelState(const platform::Json& /*state*/) {}
  // The workspace went back to its factory layout.
  virtual void ResetPanelState() {}
  // Appends the elements that show live video or meters.
  virtual void CollectLiveViews(std::vector<Element*>& /*views*/) {}
  // Just before keyboard focus moves to the panel.
  virtual void OnActivated() {}
  // The panel stopped being shown (another tab, or out of its tree).
  virtual void OnHidden() {}
  // FloatingWindow() already holds `window`.
  virtual void OnFloatingWindowChanged(DockWindowHost* /*window*/) {}
  // Once per frame while shown.
  virtual void Tick(double /*seconds*/) {}
  // The smallest size of a group showing only this panel; a component <= 0
  // leaves the host's default (80 DIPs) on that axis.
  virtual Size PanelMinimumSize() const { return {}; }

  void PaintBackground(Renderer& renderer) override;
  void PaintOverlay(Renderer& renderer) override;

 private:
  const std::u16string id_;
  std::u16string title_;
  bool verbatimTitle_ = false;
  bool playing_ = false;
  DockWindowHost* floatingWindow_ = nullptr;
  float groupRadius_ = 0.0f;
  bool separatedGroups_ = false;
};

}  // namespace qz::ui::dock
