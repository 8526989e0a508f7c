#include "lists/list_view.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "foundation/theme.h"
#include "ui/control_theme.h"

namespace qz::ui {
namespace {

std::size_t WordsFor(std::uint64_t bits) { return static_cast<std::size_t>((bits + 31) / 32); }

bool BitSet(const ListView::SelectionBits& bits, std::uint64_t row) {
  return row < bits.count && (bits.words[row / 32] >> (row % 32) & 1u) != 0;
}

void SetBit(ListView::SelectionBits& bits, std::uint64_t row, bool on) {
  const std::uint32_t mask = 1u << (row % 32);
  if (on) {
    bits.words[row / 32] |= mask;
  } else {
    bits.words[row / 32] &= ~mask;
  }
}

std::uint64_t CountBits(const ListView::SelectionBits& bits) {
  std::uint64_t total = 0;
  for (std::uint32_t word : bits.words) total += static_cast<std::uint64_t>(std::popcount(word));
  return total;
}

// Resizes to `count` bits; bits beyond it are cleared so new rows start
// unselected and counting stays exact.
void Resize(ListView::SelectionBits& bits, std::uint64_t count) {
  bits.words.resize(WordsFor(count), 0u);
  if (count % 32 != 0) bits.words.back() &= (1u << (count % 32)) - 1u;
  bits.count = count;
}

}  // namespace

std::vector<ListView::Column> ListView::DefaultColumns() {
  auto make = [](const char16_t* key, const char16_t* title, float width, float minWidth, bool stretch,
                 bool elideStart) {
    Column column;
    column.key = key;
    column.title = title;
    column.width = width;
    column.minWidth = minWidth;
    column.stretch = stretch;
    column.elideStart = elideStart;
    return column;
  };
  return {make(u"name", u"Name", 280, 80, true, false), make(u"duration", u"Time", 64, 48, false, false),
          make(u"format", u"Format", 110, 48, false, false), make(u"sampleRate", u"SR", 72, 48, false, false),
          make(u"path", u"Path", 200, 60, true, true)};
}

ListView::ListView() : columns(DefaultColumns()) {
  SetClipsChildren(true);
  focusable = true;
  // The panel background of the theme.
  SetBackgroundToken(ColorTokenOf(&Theme::canvasBackground));
  Invalidate(kDirtyRepaint);
}

void ListView::Notify() {
  if (onSelectionChanged) {
    // The owner may drop the list inside the call.
    auto keep = weak_from_this().lock();
    onSelectionChanged(currentRow);
  }
}

void ListView::SetItemCount(std::uint64_t count) {
  ++contentRevision;
  itemCount = count;
  if (currentRow >= 0 && static_cast<std::uint64_t>(currentRow) >= count) {
    currentRow = count == 0 ? -1 : static_cast<int>(count - 1);
  }
  SyncSelectionSize();
  if (currentRow >= 0 && selectedCount == 0) SetItemSelected(currentRow, true);
  if (count > 0) {
    if (anchorRow >= 0 && static_cast<std::uint64_t>(anchorRow) >= count) anchorRow = currentRow;
    if (hoverRow >= 0 && static_cast<std::uint64_t>(hoverRow) >= count) hoverRow = -1;
  } else {
    anchorRow = -1;
    hoverRow = -1;
  }
  ClampScroll();
  Invalidate(kDirtyAll);
}

void ListView::SyncSelectionSize() {
  if (selectionBits.count > itemCount && selectedCount > 0) {
    std::uint64_t cut = 0;
    for (std::uint64_t row = itemCount; row < selectionBits.count; ++row) {
      if (BitSet(selectionBits, row)) ++cut;
    }
    selectedCount -= std::min(cut, selectedCount);
  }
  Resize(selectionBits, itemCount);
}

void ListView::SelectSingle(int row, bool notify, int marginRows) {
  if (row < -1 || (row >= 0 && !InRange(row))) row = -1;
  const bool unchanged = row == currentRow && selectedCount == (row >= 0 ? 1u : 0u) && (row < 0 || IsSelected(row));
  currentRow = row;
  anchorRow = row;
  ClearSelection();
  if (row >= 0) {
    if (selectionBits.count != itemCount) SyncSelectionSize();
    SetItemSelected(row, true);
    EnsureRowVisible(row, marginRows);
  }
  if (unchanged) return;
  Invalidate(kDirtyRepaint);
  if (notify) Notify();
}

void ListView::SelectRange(int a, int b, bool notify) {
  if (itemCount == 0) return;
  ClearSelection();
  const auto last = static_cast<std::int64_t>(itemCount - 1);
  const auto clampRow = [last](int row) { return static_cast<int>(std::clamp<std::int64_t>(row, 0, last)); };
  a = clampRow(a);
  b = clampRow(b);
  const int low = std::min(a, b);
  const int high = std::max(a, b);
  for (int row = low; row <= high; ++row) SetBit(selectionBits, static_cast<std::uint64_t>(row), true);
  currentRow = b;
  selectedCount = static_cast<std::uint64_t>(high - low) + 1;
  EnsureRowVisible(b, 4);
  Invalidate(kDirtyRepaint);
  if (notify) Notify();
}

void ListView::SetSelection(const std::vector<int>& rows, int current, bool notify) {
  ClearSelection();
  for (int row : rows) {
    if (InRange(row) && !IsSelected(row)) SetItemSelected(row, true);
  }
  if (!IsSelected(current)) current = FirstSelectedIndex();
  currentRow = current;
  anchorRow = current;
  if (current >= 0) EnsureRowVisible(current, 0);
  Invalidate(kDirtyRepaint);
  if (notify) Notify();
}

std::vector<int> ListView::SelectedIndices() const {
  std::vector<int> rows;
  rows.reserve(static_cast<std::size_t>(selectedCount));
  for (std::size_t word = 0; word < selectionBits.words.size(); ++word) {
    std::uint32_t bits = selectionBits.words[word];
    while (bits != 0) {
      const int bit = std::countr_zero(bits);
      rows.push_back(static_cast<int>(word * 32 + static_cast<std::size_t>(bit)));
      bits &= bits - 1;
    }
  }
  return rows;
}

bool ListView::IsSelected(int row) const { return row >= 0 && BitSet(selectionBits, static_cast<std::uint64_t>(row)); }

bool ListView::IsSelected(std::uint64_t row) const { return row < itemCount && BitSet(selectionBits, row); }

void ListView::ClearSelection() {
  if (selectionBits.count == itemCount) {
    if (selectedCount != 0) std::fill(selectionBits.words.begin(), selectionBits.words.end(), 0u);
  } else {
    selectionBits.words.assign(WordsFor(itemCount), 0u);
    selectionBits.count = itemCount;
  }
  selectedCount = 0;
}

int ListView::FirstSelectedIndex() const {
  for (std::size_t word = 0; word < selectionBits.words.size(); ++word) {
    if (selectionBits.words[word] != 0) {
      return static_cast<int>(word * 32 + static_cast<std::size_t>(std::countr_zero(selectionBits.words[word])));
    }
  }
  return -1;
}

void ListView::SetItemSelected(int row, bool on) {
  if (selectionBits.count != itemCount) SyncSelectionSize();
  if (!InRange(row)) return;
  const bool was = IsSelected(row);
  if (was == on) return;
  SetBit(selectionBits, static_cast<std::uint64_t>(row), on);
  if (on) {
    ++selectedCount;
  } else if (selectedCount > 0) {
    --selectedCount;
  }
}

void ListView::ChangeItemSelection(int row, bool add, bool remove) {
  if (!InRange(row)) return;
  if (remove) {
    SetItemSelected(row, false);
    if (row == currentRow) currentRow = FirstSelectedIndex();
    Invalidate(kDirtyRepaint);
    Notify();
  } else if (add) {
    SetItemSelected(row, true);
    currentRow = row;
    anchorRow = row;
    EnsureRowVisible(row, 2);
    Invalidate(kDirtyRepaint);
    Notify();
  } else {
    SelectSingle(row, true, 4);
  }
}

void ListView::SaveSelectionSnapshot() {
  snapshot_.present = true;
  snapshot_.bits = selectionBits;
  snapshot_.selectedCount = selectedCount;
  snapshot_.current = currentRow;
  snapshot_.anchor = anchorRow;
}

void ListView::DiscardSelectionSnapshot() { snapshot_ = SelectionSnapshot{}; }

bool ListView::RestoreSelectionSnapshot() {
  if (!snapshot_.present) return false;
  SelectionBits bits = std::move(snapshot_.bits);
  std::uint64_t count = snapshot_.selectedCount;
  if (bits.count != itemCount) {
    Resize(bits, itemCount);
    count = CountBits(bits);
  }
  const auto valid = [this](int row) { return row >= 0 && static_cast<std::uint64_t>(row) < itemCount; };
  const int current = valid(snapshot_.current) ? snapshot_.current : -1;
  const int anchor = valid(snapshot_.anchor) ? snapshot_.anchor : current;
  const bool changed = current != currentRow || bits.count != selectionBits.count || bits.words != selectionBits.words;
  selectionBits = std::move(bits);
  selectedCount = count;
  currentRow = current;
  anchorRow = anchor;
  DiscardSelectionSnapshot();
  if (changed) {
    Invalidate(kDirtyRepaint);
    Notify();
  }
  return true;
}

void ListView::ActivateIndex(int row) {
  if (row >= 0 && static_cast<std::uint64_t>(row) >= itemCount) return;
  auto keep = weak_from_this().lock();
  SelectSingle(row, true, 4);
  if (onActivateWithModifiers) {
    onActivateWithModifiers(row, 0);
  } else if (onActivate) {
    onActivate(row);
  }
}

void ListView::SetEmptyText(std::u16string text) {
  if (text == emptyText) return;
  emptyText = std::move(text);
  Invalidate(kDirtyRepaint);
}

void ListView::SetSortIndicator(std::u16string key, bool ascending) {
  sortColumnKey = std::move(key);
  sortAscending = ascending;
  Invalidate(kDirtyRepaint);
}

void ListView::EnsureRowVisible(int row, int marginRows) {
  // Nothing to scroll before the list lays its rows out.
  (void)row;
  (void)marginRows;
}

void ListView::ClampScroll() {
  if (!std::isfinite(scrollOffset) || scrollOffset < 0) scrollOffset = 0;
}

}  // namespace qz::ui
