#pragma once
// qz::ui::ListView: the virtualised multi-column list. It never stores rows:
// it knows only how many there are and asks the owner's callbacks for what
// it shows of a row. This header holds the records, the callbacks, the
// columns and the row-count and selection state with its operations.
//
// UI thread only. Rows outside 0 .. itemCount - 1 are ignored or mapped to
// -1; no operation fails.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "ui/element.h"
#include "ui/geometry.h"
#include "ui/type_ahead.h"

namespace qz::ui {

class ListView : public Element {
 public:
  struct Column {
    std::u16string key;
    std::u16string title;
    float width = 0;  // unscaled; a stretch column's share weight
    float minWidth = 0;
    bool stretch = false;
    bool elideStart = false;
    std::int32_t reserved = 0;  // copied with the column, never read
    bool visible = true;
    bool hideable = true;
    bool alignRight = false;
  };
  struct ColumnState {
    std::u16string key;
    float width = 0;
    bool visible = true;
    bool stretch = false;
  };
  struct RowTree {
    int state = 0;  // 0 leaf, 1 collapsed parent, 2 expanded parent
    float indent = 0;
    int guide = 0;  // 0 none, 1 through the row, 2 ending at its middle
    bool spansRow = false;
    float expanderWidth = 16;
    Color guideColor{0, 0, 0, 1};
    bool bold = false;
    int parentRow = -1;
    int firstChildRow = -1;
  };
  struct RowActivity {
    bool active = false;
    float progress = -1;  // -1 indeterminate, else 0..1
    Color color{0, 0, 0, 0};
  };
  struct CellLeadingIcon {
    const char* svg = nullptr;  // a string constant, or null for none
    bool framed = false;
    Color tint{0, 0, 0, 0};
    std::u16string label;
  };
  struct RowTag {
    std::u16string text;
    Color color{0, 0, 0, 0};
    bool filled = false;
    bool verbatim = false;
  };
  // One bit per row; `count` is the number of bits.
  struct SelectionBits {
    std::vector<std::uint32_t> words;
    std::uint64_t count = 0;
  };

  ListView();

  std::function<void()> onColumnsChanged;
  std::function<void(int row)> onToggleExpanded;
  std::function<void(int current)> onSelectionChanged;
  std::function<void(int row)> onActivate;
  // The modifiers are the event's modifier mask (0 from accessibility).
  std::function<void(int row, std::uint32_t modifiers)> onActivateWithModifiers;
  std::function<void(int row, const std::u16string& key)> onCellClicked;
  std::function<void(int row, const std::u16string& key)> onCellActivated;
  std::function<void(int current)> onKeyboardNavigate;
  std::function<void(int row)> onRowPressed;
  std::function<void(const std::u16string& key)> onHeaderClicked;
  std::function<void(const std::u16string& key, bool visible)> onColumnVisibilityChanged;
  std::function<void(int row, Point at)> onRowContextMenu;
  std::function<void(int row, Point at)> onDragOut;
  std::function<void(int from, int to)> onReorder;

  TypeAhead typeAhead;
  bool typeAheadEnabled = true;
  std::vector<Column> columns;
  std::vector<Column> defaultColumns;
  std::vector<float> headerWidthCache;
  std::u16string focusedColumnKey;
  bool headerFocused = false;
  std::vector<Column> undoColumns;
  std::uint64_t itemCount = 0;
  std::u16string emptyText;
  float rowHeightOverride = 0;
  float headerHeight = 26;
  float scrollOffset = 0;
  int reorderSource = -1;
  int reorderTarget = -1;
  int currentRow = -1;
  int anchorRow = -1;
  SelectionBits selectionBits;
  std::uint64_t selectedCount = 0;
  int hoverRow = -1;

  std::function<std::u16string(std::uint64_t row, const std::u16string& key)> cellText;
  // 0: translated before it is measured, drawn and spoken; else verbatim.
  std::function<int(std::uint64_t row, const std::u16string& key)> cellTextKind;
  std::function<std::u16string(std::uint64_t row, const std::u16string& key)> cellTooltip;
  std::function<bool(std::uint64_t row, const std::u16string& key)> cellDimmed;
  std::function<Color(std::uint64_t row, const std::u16string& key)> cellTextColor;
  std::function<CellLeadingIcon(std::uint64_t row, const std::u16string& key)> cellLeadingIcon;
  std::function<Color(std::uint64_t row)> rowBackground;
  std::function<Color(std::uint64_t row)> rowMarker;
  std::function<bool(std::uint64_t row)> rowMuted;
  std::function<Color(std::uint64_t row)> rowTextColor;
  std::function<RowActivity(std::uint64_t row)> rowActivity;
  bool activityAnimating = false;
  std::function<bool(std::uint64_t row)> rowBusy;
  std::function<RowTree(std::uint64_t row)> rowTree;
  std::function<std::vector<RowTag>(std::uint64_t row)> rowTags;

  std::u16string sortColumnKey;
  bool sortAscending = true;
  std::u16string tooltipText;

  // The five columns a new list starts with.
  static std::vector<Column> DefaultColumns();

  // ---- Row count: never calls a callback.
  void SetItemCount(std::uint64_t count);
  void SyncSelectionSize();

  // ---- Selection. To notify is to call onSelectionChanged(currentRow).
  void SelectSingle(int row, bool notify, int marginRows);
  void SelectIndex(int row, bool notify) { SelectSingle(row, notify, 0); }
  void SelectRange(int a, int b, bool notify);
  void SetSelection(const std::vector<int>& rows, int current, bool notify);
  std::vector<int> SelectedIndices() const;
  bool IsSelected(int row) const;
  // The accessibility form: also requires row < itemCount.
  bool IsSelected(std::uint64_t row) const;
  void ClearSelection();
  int FirstSelectedIndex() const;
  void SetItemSelected(int row, bool on);
  void ChangeItemSelection(int row, bool add, bool remove);
  void SaveSelectionSnapshot();
  void DiscardSelectionSnapshot();
  // False when no snapshot is present.
  [[nodiscard]] bool RestoreSelectionSnapshot();

  // ---- Other operations
  void ActivateIndex(int row);
  void SetEmptyText(std::u16string text);
  void SetSortIndicator(std::u16string key, bool ascending);

  // Scrolls so that `row` and `marginRows` rows around it are shown; the
  // geometry lands with the list's layout, until then it does nothing.
  void EnsureRowVisible(int row, int marginRows);
  // Keeps scrollOffset within the rows; finite and non-negative until the
  // layout knows the viewport.
  void ClampScroll();

  bool AcceptsTypeAhead() const override { return typeAheadEnabled; }
  void OnFocusLost() override { typeAhead.Reset(); }

  // Bumped whenever the rows are replaced (SetItemCount).
  std::uint64_t contentRevision = 0;

 private:
  struct SelectionSnapshot {
    bool present = false;
    SelectionBits bits;
    std::uint64_t selectedCount = 0;
    int current = -1;
    int anchor = -1;
  };
  bool InRange(int row) const { return row >= 0 && static_cast<std::uint64_t>(row) < itemCount; }
  void Notify();
  SelectionSnapshot snapshot_;
};

}  // namespace qz::ui
