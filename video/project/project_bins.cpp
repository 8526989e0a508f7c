// Project edits of the bin tree, the icon order and the freeform board.
// Each runs on the caller's working copy of the project; see project.h for
// the true/false contract.
#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "project/project.h"
#include "project/title_program.h"

namespace pn::project {
namespace {

bool Contains(const std::vector<std::uint64_t>& ids, std::uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool HasRepeat(const std::vector<std::uint64_t>& ids) {
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t id : ids) {
    if (!seen.insert(id).second) return true;
  }
  return false;
}

// Board arithmetic runs in 64 bits, so no sum of 32-bit values overflows
// before it is clamped.
std::int32_t ClampCoordinate(std::int64_t value) {
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, -kFreeformBound, kFreeformBound));
}

// The nearest multiple of the snap step, halves away from zero, clamped.
std::int32_t Snap(std::int64_t value) {
  const std::int64_t step = kFreeformSnapStep;
  std::int64_t quotient = value / step;  // truncates toward zero
  const std::int64_t remainder = value % step;
  if (remainder >= step - step / 2) ++quotient;
  if (remainder <= -(step - step / 2)) --quotient;
  return ClampCoordinate(quotient * step);
}

// The smallest c with c * c >= n, at least 1 (whole numbers, so no
// rounding of a floating square root can miss by one).
std::int64_t GridColumns(std::size_t n) {
  std::int64_t columns = 1;
  while (static_cast<std::uint64_t>(columns) * static_cast<std::uint64_t>(columns) < n) ++columns;
  return columns;
}

// Tile positions by item id. The board is synced first, so ids are unique.
std::unordered_map<std::uint64_t, std::size_t> TilePositions(const Bin& bin) {
  std::unordered_map<std::uint64_t, std::size_t> positions;
  for (std::size_t i = 0; i < bin.freeformItems.size(); ++i) positions.emplace(bin.freeformItems[i].itemId, i);
  return positions;
}

bool EveryIdHasATile(const Bin& bin, const std::vector<std::uint64_t>& ids) {
  const auto positions = TilePositions(bin);
  return std::all_of(ids.begin(), ids.end(), [&](std::uint64_t id) { return positions.count(id) != 0; });
}

std::vector<std::uint64_t> AllTileIds(const Bin& bin) {
  std::vector<std::uint64_t> ids;
  ids.reserve(bin.freeformItems.size());
  for (const FreeformItem& tile : bin.freeformItems) ids.push_back(tile.itemId);
  return ids;
}

// The bin, made writable, with its board brought in step with its children.
Bin* SyncedBin(Project& project, std::uint64_t binId) {
  Bin* bin = project.FindMutableBin(binId);
  if (bin) bin->SyncFreeformItems();
  return bin;
}

// Files a media item or sequence into the target bin and takes it out of
// every bin it was in. False when the target bin is missing or already
// holds the item.
bool RefileItem(Project& project, std::uint64_t itemId, std::uint64_t binId, BinChildKind kind) {
  if (!project.FindBin(binId)) return false;
  Bin* target = project.FindMutableBin(binId);
  if (Contains(target->ChildList(kind), itemId)) return false;
  for (Bin& bin : *project.MutableData().bins) bin.UnfileChild(itemId, kind);
  target->FileChild(itemId, kind);
  project.MutableData().modified = true;
  return true;
}

}  // namespace

// --- bin tree and icon order ---------------------------------------------------

bool Project::MoveBin(std::uint64_t binId, std::uint64_t newParentId) {
  const BinList& bins = *data_->bins;
  if (bins.empty() || binId == bins.front().id || binId == newParentId) return false;
  const Bin* moved = FindBin(binId);
  const Bin* parent = FindBin(newParentId);
  if (!moved || !parent) return false;
  // The new parent must not lie below the moved bin. The walk is bounded by
  // the number of bins, so a broken parent chain cannot keep it going.
  const Bin* at = parent;
  for (std::size_t steps = 0; at && steps <= bins.size(); ++steps) {
    if (at->id == binId) return false;
    if (at->parentId == 0) break;
    at = FindBin(at->parentId);
  }
  const std::uint64_t oldParentId = moved->parentId;
  if (oldParentId == newParentId) return false;

  DetachBins();
  if (oldParentId != 0) {
    if (Bin* oldParent = FindMutableBin(oldParentId)) oldParent->UnfileChild(binId, BinChildKind::ChildBin);
  }
  FindMutableBin(newParentId)->FileChild(binId, BinChildKind::ChildBin);
  FindMutableBin(binId)->parentId = newParentId;
  data_->modified = true;
  return true;
}

bool Project::MoveMediaToBin(std::uint64_t mediaId, std::uint64_t binId) {
  if (!FindMedia(mediaId)) return false;
  return RefileItem(*this, mediaId, binId, BinChildKind::Media);
}

bool Project::MoveSequenceToBin(std::uint64_t sequenceId, std::uint64_t binId) {
  if (!FindSequence(sequenceId)) return false;
  return RefileItem(*this, sequenceId, binId, BinChildKind::Sequence);
}

bool Project::RenameBin(std::uint64_t binId, std::u16string_view name) {
  if (name.empty()) return false;
  Bin* bin = FindMutableBin(binId);
  if (!bin || bin->name == name) return false;
  bin->name = std::u16string(name);
  data_->modified = true;
  return true;
}

bool Project::ReorderProjectItems(std::uint64_t binId, const std::vector<std::uint64_t>& movedIds,
                                  std::uint64_t beforeId) {
  if (movedIds.empty()) return false;
  Bin* bin = FindMutableBin(binId);
  if (!bin) return false;
  if (bin->iconOrder.empty()) bin->ResetIconOrder();
  const std::vector<std::uint64_t>& order = bin->iconOrder;

  std::unordered_set<std::uint64_t> moved;
  for (std::uint64_t id : movedIds) {
    if (!moved.insert(id).second || !Contains(order, id)) return false;
  }
  if (beforeId != 0 && (moved.count(beforeId) || !Contains(order, beforeId))) return false;

  // The moved entries keep their icon order, not the order of the request.
  std::vector<std::uint64_t> block;
  std::vector<std::uint64_t> rest;
  for (std::uint64_t id : order) (moved.count(id) ? block : rest).push_back(id);
  const auto at = beforeId == 0 ? rest.end() : std::find(rest.begin(), rest.end(), beforeId);
  rest.insert(at, block.begin(), block.end());
  if (rest == order) return false;

  bin->iconOrder = std::move(rest);
  bin->manualIconOrder = true;
  data_->modified = true;
  return true;
}

// --- freeform board ----------------------------------------------------------------

bool Project::MoveFreeformItems(std::uint64_t binId, const std::vector<std::uint64_t>& itemIds, std::int32_t dx,
                                std::int32_t dy) {
  if (itemIds.empty() || (dx == 0 && dy == 0)) return false;
  Bin* bin = SyncedBin(*this, binId);
  if (!bin || HasRepeat(itemIds) || !EveryIdHasATile(*bin, itemIds)) return false;

  const std::unordered_set<std::uint64_t> chosen(itemIds.begin(), itemIds.end());
  std::vector<FreeformItem> others;
  std::vector<FreeformItem> moved;
  for (FreeformItem tile : bin->freeformItems) {
    if (chosen.count(tile.itemId)) {
      tile.x = ClampCoordinate(std::int64_t{tile.x} + dx);
      tile.y = ClampCoordinate(std::int64_t{tile.y} + dy);
      moved.push_back(tile);
    } else {
      others.push_back(tile);
    }
  }
  others.insert(others.end(), moved.begin(), moved.end());
  bin->freeformItems = std::move(others);
  // Changed even when clamping kept every place: the tiles came to the front.
  data_->modified = true;
  return true;
}

bool Project::AlignFreeformItemsToGrid(std::uint64_t binId, const std::vector<std::uint64_t>& itemIds) {
  Bin* bin = SyncedBin(*this, binId);
  if (!bin) return false;
  const std::vector<std::uint64_t> ids = itemIds.empty() ? AllTileIds(*bin) : itemIds;
  if (HasRepeat(ids) || !EveryIdHasATile(*bin, ids)) return false;

  const std::unordered_set<std::uint64_t> chosen(ids.begin(), ids.end());
  bool changed = false;
  for (FreeformItem& tile : bin->freeformItems) {
    if (!chosen.count(tile.itemId)) continue;
    const FreeformItem before = tile;
    tile.x = Snap(tile.x);
    tile.y = Snap(tile.y);
    changed = changed || tile != before;
  }
  if (!changed) return false;
  data_->modified = true;
  return true;
}

bool Project::ResetFreeformItemsToGrid(std::uint64_t binId, const std::vector<std::uint64_t>& itemIds) {
  Bin* bin = SyncedBin(*this, binId);
  if (!bin) return false;
  const std::vector<std::uint64_t> ids = itemIds.empty() ? AllTileIds(*bin) : itemIds;
  if (HasRepeat(ids) || !EveryIdHasATile(*bin, ids)) return false;

  const std::unordered_set<std::uint64_t> chosen(ids.begin(), ids.end());
  std::int64_t originX = 0;
  std::int64_t originY = 0;
  if (!itemIds.empty()) {
    std::int64_t minX = kFreeformBound;
    std::int64_t minY = kFreeformBound;
    for (const FreeformItem& tile : bin->freeformItems) {
      if (!chosen.count(tile.itemId)) continue;
      minX = std::min<std::int64_t>(minX, tile.x);
      minY = std::min<std::int64_t>(minY, tile.y);
    }
    originX = Snap(minX);
    originY = Snap(minY);
  }

  const std::int64_t columns = GridColumns(ids.size());
  std::int64_t k = 0;
  bool changed = false;
  for (FreeformItem& tile : bin->freeformItems) {
    if (!chosen.count(tile.itemId)) continue;
    const FreeformItem before = tile;
    tile.x = ClampCoordinate(originX + (k % columns) * kFreeformCellWidth);
    tile.y = ClampCoordinate(originY + (k / columns) * kFreeformCellHeight);
    changed = changed || tile != before;
    ++k;
  }
  if (!changed) return false;
  data_->modified = true;
  return true;
}

bool Project::SetFreeformItemSize(std::uint64_t binId, const std::vector<std::uint64_t>& itemIds, std::int32_t size) {
  if (itemIds.empty()) return false;
  // Only the three sizes: any other value would leave a board the project
  // check refuses.
  if (size < static_cast<std::int32_t>(FreeformItemSize::Small) ||
      size > static_cast<std::int32_t>(FreeformItemSize::Large)) {
    return false;
  }
  Bin* bin = SyncedBin(*this, binId);
  if (!bin || HasRepeat(itemIds) || !EveryIdHasATile(*bin, itemIds)) return false;

  const auto newSize = static_cast<FreeformItemSize>(size);
  const std::unordered_set<std::uint64_t> chosen(itemIds.begin(), itemIds.end());
  bool changed = false;
  for (FreeformItem& tile : bin->freeformItems) {
    if (!chosen.count(tile.itemId) || tile.size == newSize) continue;
    tile.size = newSize;
    changed = true;
  }
  if (!changed) return false;
  data_->modified = true;
  return true;
}

bool Project::SaveFreeformLayout(std::uint64_t binId, std::u16string_view name) {
  const std::u16string trimmed = TrimWhitespace(name);
  if (trimmed.empty()) return false;
  Bin* bin = SyncedBin(*this, binId);
  if (!bin) return false;

  auto layout = std::find_if(bin->freeformLayouts.begin(), bin->freeformLayouts.end(),
                             [&](const FreeformLayout& saved) { return saved.name == trimmed; });
  if (layout != bin->freeformLayouts.end()) {
    if (layout->items == bin->freeformItems && bin->activeFreeformLayout == trimmed) return false;
    layout->items = bin->freeformItems;
  } else {
    bin->freeformLayouts.push_back(FreeformLayout{trimmed, bin->freeformItems});
  }
  bin->activeFreeformLayout = trimmed;
  data_->modified = true;
  return true;
}

bool Project::RestoreFreeformLayout(std::uint64_t binId, std::u16string_view name) {
  Bin* bin = SyncedBin(*this, binId);
  if (!bin) return false;
  const auto layout = std::find_if(bin->freeformLayouts.begin(), bin->freeformLayouts.end(),
                                   [&](const FreeformLayout& saved) { return saved.name == name; });
  if (layout == bin->freeformLayouts.end()) return false;

  // Saved places first, for children still on the board (each once, should
  // a saved layout repeat an id), then the tiles the layout does not know.
  const auto positions = TilePositions(*bin);
  std::unordered_set<std::uint64_t> placed;
  std::vector<FreeformItem> restored;
  restored.reserve(bin->freeformItems.size());
  for (const FreeformItem& saved : layout->items) {
    if (positions.count(saved.itemId) && placed.insert(saved.itemId).second) restored.push_back(saved);
  }
  for (const FreeformItem& tile : bin->freeformItems) {
    if (!placed.count(tile.itemId)) restored.push_back(tile);
  }
  if (bin->activeFreeformLayout == name && restored == bin->freeformItems) return false;

  bin->freeformItems = std::move(restored);
  bin->activeFreeformLayout = std::u16string(name);
  data_->modified = true;
  return true;
}

bool Project::DeleteFreeformLayout(std::uint64_t binId, std::u16string_view name) {
  Bin* bin = FindMutableBin(binId);
  if (!bin) return false;
  const std::size_t removed =
      std::erase_if(bin->freeformLayouts, [&](const FreeformLayout& saved) { return saved.name == name; });
  if (removed == 0) return false;
  if (bin->activeFreeformLayout == name) bin->activeFreeformLayout.clear();
  data_->modified = true;
  return true;
}

}  // namespace pn::project
