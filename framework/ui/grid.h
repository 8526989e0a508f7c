#pragma once
// Grid: children in the cells of a table whose columns and rows are fixed
// lengths, sized by content (auto) or weighted shares of the rest (star).
// CommandBar: a tool bar of square buttons in three groups (leading,
// flexible middle, trailing) that hides low-priority buttons when space runs
// out and can wrap its trailing group onto a second row.
//
// Both follow the element's two-pass layout (element.h) over their visible
// children, in child order. Children are keyed by identity: an entry whose
// element died no longer counts, even when a new element takes its address.
// Track sizes and the bar's working list live in members that are reused,
// so a steady layout pass allocates nothing.
//
// UI thread only.
#include <memory>
#include <unordered_map>
#include <vector>

#include "ui/element.h"

namespace qz::ui {

// One column or row definition.
struct GridLength {
  enum Kind : int {
    Auto = 0,   // as large as the largest child whose cell starts in the track
    Pixel = 1,  // `value` is the length
    Star = 2,   // `value` is a weight of the space left over
  };
  int kind = Star;
  float value = 1.0f;
};

struct GridCell {
  int column = 0;
  int row = 0;
  int columnSpan = 1;
  int rowSpan = 1;
};

class Grid : public Element {
 public:
  Grid();

  // Replace the track lists (an empty list is a table without tracks on
  // that axis). Values that are not numbers count as 0; values are limited
  // to +-kUnboundedLength, pixel lengths to 0..kUnboundedLength.
  void SetColumns(std::vector<GridLength> columns);
  void SetRows(std::vector<GridLength> rows);
  const std::vector<GridLength>& Columns() const { return columns_; }
  const std::vector<GridLength>& Rows() const { return rows_; }
  // Places `child` (by identity); null does nothing. A child without a cell
  // sits in column 0, row 0 with spans 1.
  void SetCell(const Element* child, int column, int row, int columnSpan = 1, int rowSpan = 1);
  void SetCell(const std::shared_ptr<Element>& child, int column, int row, int columnSpan = 1, int rowSpan = 1) {
    SetCell(child.get(), column, row, columnSpan, rowSpan);
  }
  GridCell CellOf(const Element* child) const;
  // Gaps between neighbouring columns and rows; not finite counts as 0.
  void SetSpacing(float columnSpacing, float rowSpacing);

  // Track sizes of the last measure or arrange pass.
  const std::vector<float>& ColumnSizes() const { return columnSizes_; }
  const std::vector<float>& RowSizes() const { return rowSizes_; }

  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;

  float columnSpacing = 0.0f;
  float rowSpacing = 0.0f;

 private:
  struct CellEntry {
    std::weak_ptr<const Element> element;
    GridCell cell;
  };
  // Sizes the columns (or rows) for the available length.
  void SizeTracks(bool columns, float available);

  std::vector<GridLength> columns_;
  std::vector<GridLength> rows_;
  std::unordered_map<const Element*, CellEntry> cells_;
  std::vector<float> columnSizes_;
  std::vector<float> rowSizes_;
};

// Placement of one command bar button.
struct CommandBarItem {
  enum Group : int { Leading = 0, Flexible = 1, Trailing = 2 };
  int group = Trailing;
  // 0 never collapses; higher values collapse first.
  int collapsePriority = 0;
  // Working flag of one arrangement: false when the button was collapsed.
  bool shown = true;
};

class CommandBar : public Element {
 public:
  CommandBar();

  // Creates or updates the record of `child` (null does nothing). A group
  // outside the three counts as Trailing; a negative priority as 0. A
  // visible child without a record is a trailing button of priority 0.
  void SetItemPlacement(const Element* child, int group, int collapsePriority);
  void SetItemPlacement(const std::shared_ptr<Element>& child, int group, int collapsePriority) {
    SetItemPlacement(child.get(), group, collapsePriority);
  }
  // The record of `child`, or null.
  const CommandBarItem* ItemOf(const Element* child) const;

  // Lengths in device-independent units, multiplied by the UI scale when
  // used. Negative or non-finite values count as 0.
  void SetItemSize(float value);
  void SetItemSpacing(float value);
  using Element::SetPadding;
  // The bar's own insets inside its content rectangle (not the element's
  // padding). Non-finite values count as 0.
  void SetPadding(float left, float top, float right, float bottom);
  void SetFlexibleWidth(float value);
  void SetWrapTrailing(bool value);
  // The height the bar needs at `width`.
  float HeightForWidth(float width) const;

  Size MeasureContent(const SizeConstraints& constraints) override;
  void OnArrange(const Rect& content) override;

  float itemSize = 30.0f;
  float itemSpacing = 4.0f;
  Insets barPadding{4.0f, 4.0f, 4.0f, 4.0f};
  float flexibleWidth = 48.0f;
  bool wrapTrailing = false;

 private:
  struct ItemEntry {
    std::weak_ptr<const Element> element;
    CommandBarItem item;
  };
  struct Slot {
    std::shared_ptr<Element> element;  // held while the arrangement runs outside code
    CommandBarItem* item = nullptr;
  };
  // The record of `child` when it is alive and recorded, else null.
  CommandBarItem* Find(const Element* child);
  const CommandBarItem* Find(const Element* child) const;
  // The natural width of the visible children (`shownOnly`: of those still
  // shown) in the working list.
  float NaturalWidth(bool shownOnly) const;
  // Hides the shown button of the highest priority above 0 among those
  // that `trailingOnly` allows (non-flexible ones otherwise), the latest in
  // child order on ties. False when there is none.
  bool CollapseOne(bool trailingOnly);

  std::unordered_map<const Element*, ItemEntry> items_;
  std::vector<Slot> slots_;  // working list of one arrangement, storage reused
};

}  // namespace qz::ui
