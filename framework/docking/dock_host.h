#pragma once
// The element that shows a dock layout: it lays its tree of splits and tab
// groups out into node, tab-strip, tab and split-bar rectangles (kept in
// each node's layout cache) and arranges the shown panel of every group.
//
// Every window that docks panels has one host; all hosts of an application
// share one DockManager, which owns the panels. A host built without a
// manager makes its own and becomes its primary host. UI thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "docking/dock_manager.h"
#include "docking/dock_node.h"
#include "ui/element.h"
#include "ui/motion.h"

namespace qz::ui::dock {

class DockHost : public Element, public MotionTarget {
 public:
  // The child that paints the host's chrome above the panels; it takes no
  // part in hit testing.
  class ChromeLayer : public Element {
   public:
    explicit ChromeLayer(DockHost* owner);
    DockHost* host;
  };

  // What the pointer does to the tab strips; the input handlers set it and
  // painting shows it. The group pointers are dropped with their nodes.
  struct PointerState {
    DockNode* hoverGroup = nullptr;
    std::int32_t hoverTab = -1;
    bool hoverClose = false;
    bool closePressed = false;
    bool closePressedInside = false;
    std::u16string closePanelId;
    bool overflowPressed = false;
    bool overflowPressedInside = false;
    DockNode* overflowGroup = nullptr;
  };

  // With its own manager, as that manager's primary host.
  DockHost();
  // With `manager` (its own one when null); the manager's first host
  // becomes its primary host.
  explicit DockHost(DockManager* manager);
  ~DockHost() override;

  DockManager& Manager() const { return *manager_; }
  DockNode* Root() const { return root_.get(); }
  const std::shared_ptr<ChromeLayer>& Chrome() const { return chromeLayer_; }

  // Groups of exactly one panel show no tab strip.
  void SetHideSingleTabStrips(bool value);
  bool HideSingleTabStrips() const { return hideSingleTabStrips_; }

  // The held panel's title, else the registered one, else the id.
  std::u16string PanelTitle(std::u16string_view id) const;
  bool PanelTitleIsVerbatim(std::u16string_view id) const;

  // The bar between a split's children: the dock gap (at least its minimum)
  // when there is one, else 5 units.
  static float SplitBarThickness();
  // Lays one subtree out in `rect`; nothing for a null node.
  void LayoutNode(DockNode* node, const Rect& rect);
  // The part of a group's strip that shows tabs (left of the overflow
  // button).
  Rect VisibleStripRect(const DockNode& group) const;
  // A tab's width for its title measured bold at the small font size:
  // margins, the close glyph and a gap around the text, at least 60 units.
  float TabWidth(Renderer& renderer, std::u16string_view id) const;
  // The smallest extent a subtree can be dragged to (80 units a group, or
  // its lone panel's own minimum).
  float MinimumWidth(const DockNode* node) const;
  float MinimumHeight(const DockNode* node) const;

  // ---- Panel operations.
  // The manager's panel (made on first use), made a child of this host and
  // told which floating window shows it; null when there is none.
  std::shared_ptr<DockablePanel> AttachPanel(std::u16string_view id);
  // Attaches every panel of the tree and shows only each group's active
  // one (a panel that stops being shown is told first); the chrome layer
  // stays the last child.
  void SyncPanels();
  // After a change of the tree's shape: sync, relayout, tell the manager's
  // callbacks.
  void OnTreeChanged();
  // Replaces the tree, leaving maximized mode; focus stays with the panel
  // that had it when it is still shown, else goes to the first shown panel.
  void SetRoot(DockNodePtr root);
  // A copy of the full tree (also while a panel is maximized).
  DockNodePtr CaptureLayout() const;
  bool ContainsPanel(std::u16string_view id) const;
  std::shared_ptr<DockablePanel> FindPanel(std::u16string_view id) const;

  // The id of the panel that holds keyboard focus (it may belong to another
  // host); empty when none.
  std::u16string FocusedPanelId() const;
  // Tells the panel, then gives it keyboard focus when it takes focus.
  void FocusPanel(std::u16string_view id);
  // Shows a registered panel: selects its tab, or docks it back at its
  // remembered place when it is in no tree; focuses it when asked or when
  // it covers the focused panel.
  void ActivatePanel(std::u16string_view id, bool focus);
  // Notes the focused panel (at most 16 entries, oldest first).
  void PushFocusHistory();
  // Goes back to the last noted panel that is not the focused one.
  [[nodiscard]] bool FocusPreviousPanel();
  const std::vector<std::u16string>& FocusHistory() const { return focusHistory_; }

  // Takes a closable panel out of the tree, remembering where it sat; the
  // main host keeps its last panel.
  void ClosePanel(std::u16string_view id);
  // Shows the panel's group alone, or brings the full tree back.
  [[nodiscard]] bool ToggleMaximize(std::u16string_view id);
  [[nodiscard]] bool ToggleMaximizeFocused();
  bool Maximized() const { return maximized_; }
  const std::u16string& MaximizedPanelId() const { return maximizedPanelId_; }

  // Once per frame: ticks the shown panels and runs the playing clock
  // (tenths of a second) while any panel plays.
  void TickPanels(double seconds);
  std::int64_t PlayingPhase() const { return playingPhase_; }
  // The id's tab rectangle clipped to the visible strip; empty when none.
  Rect TabRect(std::u16string_view id) const;

  // One tab of one group.
  struct TabRef {
    DockNode* group = nullptr;
    std::size_t index = 0;
  };
  // Every shown tab: groups in tree order, tabs in order; a hidden strip
  // contributes nothing.
  std::vector<TabRef> CollectTabs() const;

  // ---- Accessibility: one tab item per tab of CollectTabs. The name of a
  // playing panel says so (and is then already translated).
  int AccessibleItemCount() const override;
  std::u16string AccessibleItemInfo(int index) const override;
  bool AccessibleItemToggled(int index) const override;  // the name is verbatim
  Rect AccessibleItemBounds(int index) const override;
  bool AccessibleItemOffscreen(int index) const override;  // partly scrolled out
  bool AccessibleItemSelected(int index) const override;
  int AccessibleItemSelectable(int index) const override;  // the tab-item role

  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;

  // ---- Painting.
  void Paint(Renderer& renderer) override;
  // The scrim of a blocked host and the drop preview.
  void PaintOverlay(Renderer& renderer) override;
  // The chrome; backgrounds, shadows and group fills only with `paintFills`.
  void PaintInternal(Renderer& renderer, bool paintFills);
  PointerState& Pointer() { return pointer_; }
  // The drop preview of a panel drag (group null: the whole host); fades in
  // when it appears and out when it goes, jumps between zones.
  void SetDropHover(DockNode* group, DockZone zone);
  DockNode* DropHoverGroup() const { return dropHoverGroup_; }
  DockZone DropHoverZone() const { return dropHoverZone_; }
  bool AdvanceMotion(double seconds) override;
  // The part of a group (or, for null, of the host) a zone stands for.
  Rect DropZoneRect(const DockNode* group, DockZone zone) const;
  // ---- Hit tests, in host coordinates.
  struct TabHit {
    DockNode* group = nullptr;  // null: over no tab strip
    std::int32_t index = -1;    // -1: over the strip but on no tab
    Rect tabRect;               // clipped to the visible strip
    bool onClose = false;
  };
  DockNode* GroupAt(Point point) const;
  DockNode* SplitBarAt(Point point) const;
  DockNode* OverflowAt(Point point) const;
  TabHit TabAt(Point point) const;
  // Where a tab dropped at x goes: before the first tab whose centre is
  // right of x; -1 for a split.
  static std::int32_t TabInsertIndex(const DockNode& group, float x);
  // The zone of a group (or, for null, of the host) under the point: the
  // nearest edge, or the centre's middle 30 % when allowed.
  DockZone DropZoneAt(const DockNode* group, Point point, bool allowCenter) const;
  // ---- Pointer input (positions in window coordinates). A blocked host
  // swallows presses, moves, wheels and double clicks.
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  bool OnPointerWheel(const PointerEvent& event) override;
  bool OnDoubleClick(const PointerEvent& event) override;
  DockNode* SplitDrag() const { return splitDrag_; }
  // The menu of a group's tabs at its overflow button (the shown one
  // checked); choosing one shows and focuses it.
  void OpenTabOverflowMenu(DockNode& group);
  // A blocked host takes every point inside it, so no panel gets input.
  Element* HitTest(Point point) override;
  int CursorAt(Point point) override;
  // Whether a tab of this rectangle has room for its title and the close
  // glyph.
  static bool TabShowsCloseButton(const Rect& tab, std::u16string_view title, bool verbatim);

 private:
  void SyncTabMeasurementsToTheme();
  void LayoutGroup(DockNode& group, const Rect& rect);
  std::optional<TabRef> ItemAt(int index) const;
  // A tab's rectangle clipped to its group's visible strip.
  Rect VisibleTabRect(const DockNode& group, std::size_t index) const;
  // Forgets the hover, press and drop-preview groups after the tree's nodes
  // were replaced.
  void DropNodePointers();
  void DragSplit(Point point);
  void ChooseOverflowEntry(DockNode* group, int id);
  void TrackHover(Point point);
  void PaintNode(Renderer& renderer, DockNode& node, bool gapped, bool separated, bool paintFills);
  void PaintGroup(Renderer& renderer, DockNode& group, bool gapped, bool separated, bool paintFills);
  void PaintTab(Renderer& renderer, const DockNode& group, std::size_t index, bool gapped, bool separated);
  void PaintOverflowButton(Renderer& renderer, const DockNode& group, bool separated);
  // Fills tabWidths_ (reused, so a steady layout allocates nothing).
  void MeasureTabs(DockNode& group);
  // The title without a copy: it lives in the panel or the registry, or is
  // the id itself.
  std::u16string_view TitleView(std::u16string_view id) const;

  std::shared_ptr<ChromeLayer> chromeLayer_;
  std::unique_ptr<DockManager> ownedManager_;
  DockManager* manager_ = nullptr;
  DockNodePtr root_;
  bool hideSingleTabStrips_ = false;
  std::uint64_t measuredThemeRevision_ = 0;
  std::uint64_t measuredLanguageRevision_ = 0;
  float measuredFontSize_ = -1.0f;
  std::vector<float> tabWidths_;
  bool maximized_ = false;
  DockNodePtr restoreRoot_;
  std::u16string maximizedPanelId_;
  std::vector<std::u16string> focusHistory_;
  PointerState pointer_;
  DockNode* splitDrag_ = nullptr;
  float splitDragStartRatio_ = 0.5f;
  Point splitDragStart_;
  DockNode* dropHoverGroup_ = nullptr;
  DockZone dropHoverZone_ = DockZone::None;
  AnimatedValue dropHoverOpacity_;
  Rect fadingZoneRect_;
  Rect fadingTargetRect_;
  double playingClock_ = 0.0;
  std::int64_t playingPhase_ = 0;
};

}  // namespace qz::ui::dock
