#pragma once
// General layout panels: StackPanel lines its visible children up along one
// axis (grow and shrink weights share out surplus and shortage),
// AnchorPanel leaves placement to its children's anchors, DockPanel docks
// children to the sides of its content rectangle and gives the rest to one
// fill child.
//
// All of them take part in the element's two-pass layout (element.h): they
// see only their visible children, in child order, and a constraint maximum
// above kUnboundedLength is unbounded. None allocates during a steady
// layout pass.
//
// UI thread only.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "ui/element.h"

namespace qz::ui {

class StackPanel : public Element {
 public:
  // 0 horizontal (main axis x), any other value vertical.
  explicit StackPanel(int orientation);

  void SetOrientation(int value);
  // A fixed spacing in device-independent units, multiplied by the UI scale
  // when used; clears both spacing tokens. Not a finite number counts as 0.
  void SetSpacing(float value);
  // The spacing becomes the theme metric `token` (no extra token).
  void SetSpacingToken(std::int32_t token);
  // The spacing becomes the sum of two theme metrics (`extraToken` -1: none).
  void SetSpacingTokens(std::int32_t token, std::int32_t extraToken);
  // The spacing in use between neighbouring visible children.
  float Spacing() const;

  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;

  int orientation;
  float spacing = 0.0f;
  std::int32_t spacingToken = -1;
  std::int32_t extraSpacingToken = -1;
  // Placement across the main axis: 0 start, 1 centre, 2 end, anything else
  // stretch. Owners assign it directly.
  int crossAlignment = 3;
};

// Fills the space its parent offers; its children are placed by the
// element's default arrangement (anchored children by their anchors, the
// others stacked). Automation id "AnchorPanel".
class AnchorPanel : public Element {
 public:
  AnchorPanel();

  Size MeasureContent(const SizeConstraints& constraints) override;
};

enum class DockSide : int {
  Left = 0,
  Top = 1,
  Right = 2,
  Bottom = 3,
  Fill = 4,     // the remaining rectangle; also every child without a side
  Overlay = 5,  // left to ArrangeOverlays
};

class DockPanel : public Element {
 public:
  DockPanel() = default;

  // Docks `child` (by identity) to `side`, replacing an earlier side. A
  // side outside the list counts as Fill. Null does nothing.
  void SetDock(const Element* child, DockSide side);
  void SetDock(const std::shared_ptr<Element>& child, DockSide side) { SetDock(child.get(), side); }
  // The side of `child`: Fill when it has none.
  DockSide SideOf(const Element* child) const;

  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;
  // Called at the end of every arrangement with the content rectangle;
  // derived panels place their Overlay children here.
  virtual void ArrangeOverlays(const Rect& /*content*/) {}

 private:
  struct Entry {
    // An entry whose element died no longer counts, even when a new element
    // takes its address.
    std::weak_ptr<const Element> element;
    DockSide side = DockSide::Fill;
  };
  std::unordered_map<const Element*, Entry> sides_;
};

}  // namespace qz::ui
