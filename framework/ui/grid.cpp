#include "ui/grid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/theme_state.h"

namespace qz::ui {

namespace {

Size ChromeSize(const Element& element) {
  const Insets pad = element.Padding();
  const float border = element.EffectiveBorderWidth();
  return {pad.left + pad.right + 2.0f * border, pad.top + pad.bottom + 2.0f * border};
}

float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

// Negative or non-finite values count as 0.
float NonNegative(float value) { return std::isfinite(value) && value > 0.0f ? value : 0.0f; }

void SanitizeTracks(std::vector<GridLength>& tracks) {
  for (GridLength& track : tracks) {
    const float value = std::isnan(track.value) ? 0.0f : track.value;
    const float low = track.kind == GridLength::Pixel ? 0.0f : -kUnboundedLength;
    track.value = std::clamp(value, low, kUnboundedLength);
  }
}

bool HasStar(const std::vector<GridLength>& tracks) {
  return std::any_of(tracks.begin(), tracks.end(), [](const GridLength& t) { return t.kind == GridLength::Star; });
}

// Sum of the track sizes with one gap between each pair.
float TotalLength(const std::vector<float>& sizes, float gap) {
  float total = 0.0f;
  for (float size : sizes) total += size;
  if (sizes.size() >= 2) total += static_cast<float>(sizes.size() - 1) * gap;
  return total;
}

// Start offset and length of the tracks first .. first + span - 1 that
// exist; a cell beyond the last track starts one gap after it and has no
// length. Indexes and spans may be anything an owner stored.
void SpanOf(const std::vector<float>& sizes, float gap, int first, int span, float& offset, float& length) {
  const std::int64_t count = static_cast<std::int64_t>(sizes.size());
  const std::int64_t begin = first;
  const std::int64_t end = begin + span;
  offset = 0.0f;
  for (std::int64_t i = 0; i < std::min(begin, count); ++i) offset += sizes[static_cast<std::size_t>(i)] + gap;
  length = 0.0f;
  int existing = 0;
  for (std::int64_t i = std::max<std::int64_t>(begin, 0); i < std::min(end, count); ++i) {
    length += sizes[static_cast<std::size_t>(i)];
    ++existing;
  }
  if (existing >= 2) length += static_cast<float>(existing - 1) * gap;
}

}  // namespace

// ---- Grid

Grid::Grid() : columns_{GridLength{}}, rows_{GridLength{}} {}

void Grid::SetColumns(std::vector<GridLength> columns) {
  SanitizeTracks(columns);
  columns_ = std::move(columns);
  Invalidate(kDirtyAll);
}

void Grid::SetRows(std::vector<GridLength> rows) {
  SanitizeTracks(rows);
  rows_ = std::move(rows);
  Invalidate(kDirtyAll);
}

void Grid::SetCell(const Element* child, int column, int row, int columnSpan, int rowSpan) {
  if (!child) return;
  std::erase_if(cells_, [](const auto& entry) { return entry.second.element.expired(); });
  CellEntry& entry = cells_[child];
  entry.element = child->weak_from_this();
  entry.cell = GridCell{column, row, columnSpan, rowSpan};
  Invalidate(kDirtyAll);
}

GridCell Grid::CellOf(const Element* child) const {
  const auto found = cells_.find(child);
  if (found == cells_.end() || found->second.element.lock().get() != child) return GridCell{};
  return found->second.cell;
}

void Grid::SetSpacing(float columnSpacingValue, float rowSpacingValue) {
  columnSpacing = FiniteOrZero(columnSpacingValue);
  rowSpacing = FiniteOrZero(rowSpacingValue);
  Invalidate(kDirtyAll);
}

void Grid::SizeTracks(bool columns, float available) {
  const std::vector<GridLength>& tracks = columns ? columns_ : rows_;
  std::vector<float>& sizes = columns ? columnSizes_ : rowSizes_;
  const float gap = columns ? columnSpacing : rowSpacing;
  const std::size_t count = tracks.size();
  sizes.assign(count, 0.0f);
  const float spacingTotal = count >= 2 ? static_cast<float>(count - 1) * gap : 0.0f;

  float used = 0.0f;
  float starSum = 0.0f;
  bool hasAuto = false;
  for (std::size_t i = 0; i < count; ++i) {
    switch (tracks[i].kind) {
      case GridLength::Pixel:
        sizes[i] = tracks[i].value;
        used += sizes[i];
        break;
      case GridLength::Star:
        starSum += std::max(tracks[i].value, 0.001f);
        break;
      default:
        hasAuto = true;
        break;
    }
  }

  if (hasAuto) {
    // A child's whole size counts in the track its cell starts in; spans
    // are ignored.
    const float measureLength = available > 0.0f ? available : kUnboundedLength;
    for (std::size_t c = 0; c < children.size(); ++c) {
      const std::shared_ptr<Element> child = children[c];
      if (!child || !child->visible) continue;
      const GridCell cell = CellOf(child.get());
      const int index = columns ? cell.column : cell.row;
      if (index < 0 || static_cast<std::size_t>(index) >= count) continue;
      if (tracks[static_cast<std::size_t>(index)].kind != GridLength::Auto) continue;
      if (child->desiredSize.width <= 0.0f && child->desiredSize.height <= 0.0f) {
        child->Measure(SizeConstraints{0.0f, measureLength, 0.0f, measureLength});
      }
      // Measuring runs outside code, which may have replaced the tracks.
      if (tracks.size() != count || sizes.size() != count) return;
      const float size = columns ? child->desiredSize.width : child->desiredSize.height;
      float& track = sizes[static_cast<std::size_t>(index)];
      track = std::max(track, size);
    }
    for (std::size_t i = 0; i < count; ++i) {
      if (tracks[i].kind == GridLength::Auto) used += sizes[i];
    }
  }

  if (starSum > 0.0f) {
    const float leftover = std::max(0.0f, available - used - spacingTotal);
    for (std::size_t i = 0; i < count; ++i) {
      // The weight itself (not its floor) shares: a weight of 0 gets nothing.
      if (tracks[i].kind == GridLength::Star) sizes[i] = std::max(tracks[i].value, 0.0f) / starSum * leftover;
    }
  }
}

Size Grid::MeasureContent(const SizeConstraints& constraints) {
  const Size chrome = ChromeSize(*this);
  const float a =
      constraints.maxWidth < kUnboundedLength ? std::max(0.0f, constraints.maxWidth - chrome.width) : kUnboundedLength;
  const float b = constraints.maxHeight < kUnboundedLength ? std::max(0.0f, constraints.maxHeight - chrome.height)
                                                           : kUnboundedLength;
  const SizeConstraints childConstraints{0.0f, std::min(a, kUnboundedLength), 0.0f, std::min(b, kUnboundedLength)};
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<Element> child = children[i];
    if (!child || !child->visible) continue;
    child->Measure(childConstraints);
  }
  const bool widthBounded = a < kUnboundedLength;
  const bool heightBounded = b < kUnboundedLength;
  SizeTracks(true, widthBounded ? a : 0.0f);
  SizeTracks(false, heightBounded ? b : 0.0f);
  float width = TotalLength(columnSizes_, columnSpacing);
  float height = TotalLength(rowSizes_, rowSpacing);
  if (HasStar(columns_)) {
    if (widthBounded) {
      width = a;
    } else if (width <= 0.0f) {
      width = 200.0f;
    }
  }
  if (HasStar(rows_)) {
    if (heightBounded) {
      height = b;
    } else if (height <= 0.0f) {
      height = 200.0f;
    }
  }
  return {width + chrome.width, height + chrome.height};
}

void Grid::OnArrange(const Rect& content) {
  SizeTracks(true, content.width);
  SizeTracks(false, content.height);
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<Element> child = children[i];
    if (!child || !child->visible) continue;
    const GridCell cell = CellOf(child.get());
    float x;
    float width;
    float y;
    float height;
    SpanOf(columnSizes_, columnSpacing, cell.column, cell.columnSpan, x, width);
    SpanOf(rowSizes_, rowSpacing, cell.row, cell.rowSpan, y, height);
    child->Measure(SizeConstraints::Exact(width, height));
    child->Arrange(Rect{content.x + x, content.y + y, width, height});
  }
}

// ---- CommandBar

CommandBar::CommandBar() {
  automationId = u"CommandBar";
  clipsChildren = true;
}

CommandBarItem* CommandBar::Find(const Element* child) {
  const auto found = items_.find(child);
  if (found == items_.end() || found->second.element.lock().get() != child) return nullptr;
  return &found->second.item;
}

const CommandBarItem* CommandBar::Find(const Element* child) const {
  return const_cast<CommandBar*>(this)->Find(child);
}

const CommandBarItem* CommandBar::ItemOf(const Element* child) const { return Find(child); }

void CommandBar::SetItemPlacement(const Element* child, int group, int collapsePriority) {
  if (!child) return;
  std::erase_if(items_, [](const auto& entry) { return entry.second.element.expired(); });
  ItemEntry& entry = items_[child];
  entry.element = child->weak_from_this();
  entry.item.group =
      group == CommandBarItem::Leading || group == CommandBarItem::Flexible ? group : CommandBarItem::Trailing;
  entry.item.collapsePriority = std::max(collapsePriority, 0);
  Invalidate(kDirtyAll);
}

void CommandBar::SetItemSize(float value) {
  itemSize = NonNegative(value);
  Invalidate(kDirtyAll);
}

void CommandBar::SetItemSpacing(float value) {
  itemSpacing = NonNegative(value);
  Invalidate(kDirtyAll);
}

void CommandBar::SetPadding(float left, float top, float right, float bottom) {
  barPadding = Insets{FiniteOrZero(left), FiniteOrZero(top), FiniteOrZero(right), FiniteOrZero(bottom)};
  Invalidate(kDirtyAll);
}

void CommandBar::SetFlexibleWidth(float value) {
  flexibleWidth = NonNegative(value);
  Invalidate(kDirtyAll);
}

void CommandBar::SetWrapTrailing(bool value) {
  wrapTrailing = value;
  Invalidate(kDirtyAll);
}

namespace {

// The bar's lengths at the current UI scale.
struct BarMetrics {
  float item;
  float gap;
  float flex;
  Insets pad;

  explicit BarMetrics(const CommandBar& bar) {
    const float scale = UiScale();
    item = bar.itemSize * scale;
    gap = bar.itemSpacing * scale;
    flex = bar.flexibleWidth * scale;
    pad = {bar.barPadding.left * scale, bar.barPadding.top * scale, bar.barPadding.right * scale,
           bar.barPadding.bottom * scale};
  }

  // n buttons of which f are flexible.
  float Natural(int n, int f) const {
    float width = static_cast<float>(n - f) * item + static_cast<float>(f) * flex + pad.left + pad.right;
    if (n >= 2) width += static_cast<float>(n - 1) * gap;
    return width;
  }

  float Height(int rows) const {
    return pad.top + pad.bottom + static_cast<float>(rows) * item + static_cast<float>(rows - 1) * gap;
  }
};

}  // namespace

float CommandBar::HeightForWidth(float width) const {
  const BarMetrics m(*this);
  int n = 0;
  int f = 0;
  for (const auto& child : children) {
    if (!child || !child->visible) continue;
    const CommandBarItem* item = Find(child.get());
    ++n;
    if (item && item->group == CommandBarItem::Flexible) ++f;
  }
  const bool twoRows = wrapTrailing && m.Natural(n, f) > width + 0.01f;
  return m.Height(twoRows ? 2 : 1);
}

Size CommandBar::MeasureContent(const SizeConstraints& constraints) {
  const BarMetrics m(*this);
  int n = 0;
  int f = 0;
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<Element> child = children[i];
    if (!child || !child->visible) continue;
    const CommandBarItem* item = Find(child.get());
    const bool flexible = item && item->group == CommandBarItem::Flexible;
    child->Measure(SizeConstraints::Exact(flexible ? m.flex : m.item, m.item));
    ++n;
    if (flexible) ++f;
  }
  const float natural = m.Natural(n, f);
  const bool bounded = constraints.maxWidth < 100000.0f;
  const float available = bounded ? constraints.maxWidth : natural;
  const bool twoRows = wrapTrailing && natural > available + 0.01f;
  return {bounded ? constraints.maxWidth : natural, m.Height(twoRows ? 2 : 1)};
}

float CommandBar::NaturalWidth(bool shownOnly) const {
  const BarMetrics m(*this);
  int n = 0;
  int f = 0;
  for (const Slot& slot : slots_) {
    if (shownOnly && !slot.item->shown) continue;
    ++n;
    if (slot.item->group == CommandBarItem::Flexible) ++f;
  }
  return m.Natural(n, f);
}

bool CommandBar::CollapseOne(bool trailingOnly) {
  CommandBarItem* pick = nullptr;
  for (const Slot& slot : slots_) {
    CommandBarItem* item = slot.item;
    if (!item->shown || item->collapsePriority <= 0) continue;
    if (trailingOnly ? item->group != CommandBarItem::Trailing : item->group == CommandBarItem::Flexible) continue;
    if (!pick || item->collapsePriority >= pick->collapsePriority) pick = item;  // later wins ties
  }
  if (!pick) return false;
  pick->shown = false;
  return true;
}

void CommandBar::OnArrange(const Rect& content) {
  slots_.clear();
  for (std::size_t i = 0; i < children.size(); ++i) {
    const std::shared_ptr<Element>& child = children[i];
    if (!child || !child->visible) continue;
    CommandBarItem* item = Find(child.get());
    if (!item) {
      ItemEntry& entry = items_[child.get()];
      entry = ItemEntry{child->weak_from_this(), CommandBarItem{}};
      item = &entry.item;
    }
    item->shown = true;
    slots_.push_back(Slot{child, item});
  }

  const BarMetrics m(*this);
  const float limit = content.width + 0.01f;
  const bool twoRows = wrapTrailing && NaturalWidth(false) > limit && m.Height(2) <= content.height + 0.01f;
  const float top = content.y + m.pad.top;
  float left = content.x + m.pad.left;
  float right = content.x + content.width - m.pad.right;

  int flexibleCount = 0;
  int trailingCount = 0;
  const auto countShown = [&] {
    flexibleCount = 0;
    trailingCount = 0;
    for (const Slot& slot : slots_) {
      if (!slot.item->shown) continue;
      if (slot.item->group == CommandBarItem::Flexible) ++flexibleCount;
      if (slot.item->group == CommandBarItem::Trailing) ++trailingCount;
    }
  };
  const auto placeFlexible = [&](float rowTop, float height) {
    if (flexibleCount == 0) return;
    const float k = static_cast<float>(flexibleCount);
    const float width = std::max(0.0f, (right - left - (k - 1.0f) * m.gap) / k);
    float x = left;
    for (const Slot& slot : slots_) {
      if (!slot.item->shown || slot.item->group != CommandBarItem::Flexible) continue;
      slot.element->Arrange(Rect{x, rowTop, width, height});
      x += width + m.gap;
    }
  };

  if (!twoRows) {
    while (NaturalWidth(true) > limit && CollapseOne(false)) {
    }
    countShown();
    const float height = std::max(0.0f, content.height - m.pad.top - m.pad.bottom);
    for (const Slot& slot : slots_) {
      if (!slot.item->shown || slot.item->group != CommandBarItem::Leading) continue;
      slot.element->Arrange(Rect{left, top, m.item, height});
      left += m.item + m.gap;
    }
    for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
      if (!it->item->shown || it->item->group != CommandBarItem::Trailing) continue;
      it->element->Arrange(Rect{right - m.item, top, m.item, height});
      right -= m.item + m.gap;
    }
    placeFlexible(top, height);
  } else {
    const auto trailingWidth = [&] {
      countShown();
      const float t = static_cast<float>(trailingCount);
      float width = m.pad.left + m.pad.right + t * m.item;
      if (trailingCount >= 2) width += (t - 1.0f) * m.gap;
      return width;
    };
    while (trailingWidth() > limit && CollapseOne(true)) {
    }
    countShown();
    for (const Slot& slot : slots_) {
      if (!slot.item->shown || slot.item->group != CommandBarItem::Leading) continue;
      slot.element->Arrange(Rect{left, top, m.item, m.item});
      left += m.item + m.gap;
    }
    placeFlexible(top, m.item);
    if (trailingCount > 0) {
      const float t = static_cast<float>(trailingCount);
      const float inner = std::max(0.0f, content.width - m.pad.left - m.pad.right);
      const float width = std::min(std::max(0.0f, inner - (t - 1.0f) * m.gap) / t, m.item);
      const float rowTop = top + m.item + m.gap;
      for (auto it = slots_.rbegin(); it != slots_.rend(); ++it) {
        if (!it->item->shown || it->item->group != CommandBarItem::Trailing) continue;
        it->element->Arrange(Rect{right - width, rowTop, width, m.item});
        right -= width + m.gap;
      }
    }
  }

  for (const Slot& slot : slots_) {
    if (!slot.item->shown) slot.element->Arrange(Rect{content.x, content.y, 0.0f, 0.0f});
  }
  slots_.clear();  // keeps no child alive between arrangements
}

}  // namespace qz::ui
