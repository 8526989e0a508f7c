#pragma once
// A row of mutually exclusive segments with text labels, or SVG icons with
// per-segment tooltips; one is selected. Chosen with the left button (press
// and release on the same segment), the arrow keys, Home, End, Enter and
// Space, or through accessibility (each segment a radio button).
// UI thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "ui/element.h"

namespace qz::ui {

class SegmentedControl : public Element {
 public:
  explicit SegmentedControl(std::vector<std::u16string> labels);

  Point AccessibleFocusPoint() const override;
  bool OnPointerLeave() override;
  bool OnPointerMove(const PointerEvent& event) override;
  bool OnPointerDown(const PointerEvent& event) override;
  bool OnPointerUp(const PointerEvent& event) override;
  bool OnPointerCancel() override;
  bool SupportsSelection() const override { return onSegmentContextMenu != nullptr; }
  bool OnKeyDown(const KeyEvent& event) override;
  bool OnContextMenu(Point point, const ContextMenuRequest& request) override;
  int CursorAt(Point point) override;
  std::u16string_view TooltipText(Point point) override;
  Size MinimumSize() const override;
  Size MeasureContent(const SizeConstraints& constraints) override;
  void Paint(Renderer& renderer) override;
  void PaintBackground(Renderer& renderer) override;

  // Replaces the labels (their number is the segment count) and keeps the
  // selection in range; no callback.
  void SetSegments(std::vector<std::u16string> labels);
  // Icon mode while the list has one entry per label.
  void SetSegmentIcons(std::vector<const char*> icons);
  // Clamped into range (none without segments); no callback.
  void SetSelectedIndex(int index);
  void SetSegmentTooltips(std::vector<std::u16string> tooltips);
  // The user's choice: false for an invalid index; calls
  // onSelectionChanged when the selection changed.
  bool ChooseSegment(int index);
  int SegmentAt(Point point) const;
  Rect SegmentRect(int index) const;
  int SelectedIndex() const { return selectedIndex; }
  int SegmentCount() const { return static_cast<int>(labels.size()); }

  // Accessibility: one radio button per segment.
  std::u16string SegmentLabel(int index) const;
  Rect SegmentBounds(int index) const { return SegmentRect(index); }
  bool IsSegmentSelected(int index) const;
  bool SelectSegment(int index);

  std::function<void(int)> onSelectionChanged;
  std::function<void(int, Point)> onSegmentContextMenu;
  std::function<void(Renderer&, int, const Rect&, std::u16string_view, const Color&, float)> paintSegmentLabel;

 private:
  bool IconMode() const { return !labels.empty() && icons.size() == labels.size(); }
  float FontSize() const;
  float SegmentEdge(int k) const;
  // The natural label widths, measured again only when their inputs changed.
  const std::vector<float>& LabelWidths() const;
  float PreferredWidth() const;
  bool ValidIndex(int index) const { return index >= 0 && index < SegmentCount(); }

  std::vector<std::u16string> labels;
  std::vector<const char*> icons;
  std::vector<std::u16string> tooltips;
  struct WidthCache {
    std::vector<std::u16string> labels;
    std::uint64_t languageRevision = 0;
    std::uint64_t themeRevision = 0;
    float fontSize = -1.0f;
    std::vector<float> widths;
  };
  mutable WidthCache widthCache;
  int selectedIndex = -1;
  int hoveredIndex = -1;
  int pressedIndex = -1;
  int pressedVisualIndex = -1;
};

}  // namespace qz::ui
