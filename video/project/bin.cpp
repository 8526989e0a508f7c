#include "project/bin.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

#include "project/document_values.h"

namespace pn::project {

std::vector<std::uint64_t> Bin::DisplayOrder() const {
  if (!iconOrder.empty()) return iconOrder;
  std::vector<std::uint64_t> order;
  order.reserve(childBinIds.size() + sequenceIds.size() + mediaIds.size());
  order.insert(order.end(), childBinIds.begin(), childBinIds.end());
  order.insert(order.end(), sequenceIds.begin(), sequenceIds.end());
  order.insert(order.end(), mediaIds.begin(), mediaIds.end());
  return order;
}

void Bin::ResetIconOrder() {
  iconOrder.clear();
  iconOrder.insert(iconOrder.end(), childBinIds.begin(), childBinIds.end());
  iconOrder.insert(iconOrder.end(), sequenceIds.begin(), sequenceIds.end());
  iconOrder.insert(iconOrder.end(), mediaIds.begin(), mediaIds.end());
}

void Bin::RemoveFromIconOrder(std::uint64_t id) {
  std::erase(iconOrder, id);
  if (!manualIconOrder) ResetIconOrder();
}

FreeformItem AutomaticFreeformTile(std::uint64_t itemId, std::size_t n) {
  const std::size_t row = n / kFreeformColumns;
  const std::size_t lastRow = static_cast<std::size_t>(kFreeformBound / kFreeformCellHeight);
  FreeformItem tile;
  tile.itemId = itemId;
  tile.x = static_cast<std::int32_t>(n % kFreeformColumns) * kFreeformCellWidth;
  tile.y = static_cast<std::int32_t>(std::min(row, lastRow)) * kFreeformCellHeight;
  tile.size = FreeformItemSize::Medium;
  return tile;
}

void Bin::SyncFreeformItems() {
  const std::vector<std::uint64_t> children = DisplayOrder();
  const std::unordered_set<std::uint64_t> childSet(children.begin(), children.end());
  std::erase_if(freeformItems, [&](const FreeformItem& tile) { return !childSet.count(tile.itemId); });
  std::unordered_set<std::uint64_t> placed;
  for (const FreeformItem& tile : freeformItems) placed.insert(tile.itemId);
  for (std::uint64_t child : children) {
    if (placed.insert(child).second) freeformItems.push_back(AutomaticFreeformTile(child, freeformItems.size()));
  }
}

void Bin::PlaceInFreeformLayout(std::uint64_t id) {
  const std::size_t childCount = childBinIds.size() + sequenceIds.size() + mediaIds.size();
  if (freeformItems.empty() && childCount > 1) {
    SyncFreeformItems();
    return;
  }
  freeformItems.push_back(AutomaticFreeformTile(id, freeformItems.size()));
}

void Bin::RemoveFreeformItem(std::uint64_t id) {
  auto sameId = [id](const FreeformItem& tile) { return tile.itemId == id; };
  std::erase_if(freeformItems, sameId);
  for (FreeformLayout& layout : freeformLayouts) std::erase_if(layout.items, sameId);
}

void Bin::FileChild(std::uint64_t id, BinChildKind kind) {
  ChildList(kind).push_back(id);
  if (manualIconOrder) {
    iconOrder.push_back(id);
  } else {
    ResetIconOrder();
  }
  PlaceInFreeformLayout(id);
}

void Bin::UnfileChild(std::uint64_t id, BinChildKind kind) {
  std::erase(ChildList(kind), id);
  RemoveFromIconOrder(id);
  RemoveFreeformItem(id);
}

std::vector<std::uint64_t>& Bin::ChildList(BinChildKind kind) {
  switch (kind) {
    case BinChildKind::Sequence:
      return sequenceIds;
    case BinChildKind::ChildBin:
      return childBinIds;
    case BinChildKind::Media:
      break;
  }
  return mediaIds;
}

}  // namespace pn::project
