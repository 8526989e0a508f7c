#pragma once
// pn::project::Bin: a folder of the project panel. Bins form a tree under
// one root bin; each lists the media items, sequences and child bins it
// holds, the order of their icons, and its freeform board: tiles placed
// freely, plus named saved arrangements.
//
// Also the bin's document form (one object of the project's "bins" array)
// with its key table. Plain values; the writers are pure, any thread.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.h"

namespace pn::project {

enum class FreeformItemSize : std::int32_t {
  Small = 0,
  Medium = 1,
  Large = 2,
};

// One tile of a freeform board.
struct FreeformItem {
  std::uint64_t itemId = 0;  // a child bin, sequence or media item of the bin
  std::int32_t x = 0, y = 0;
  FreeformItemSize size = FreeformItemSize::Medium;

  friend bool operator==(const FreeformItem&, const FreeformItem&) = default;
};

// A saved arrangement of the board.
struct FreeformLayout {
  std::u16string name;
  std::vector<FreeformItem> items;

  friend bool operator==(const FreeformLayout&, const FreeformLayout&) = default;
};

// The three kinds of child a bin lists, each in its own list.
enum class BinChildKind : std::int32_t {
  Media = 0,     // mediaIds
  Sequence = 1,  // sequenceIds
  ChildBin = 2,  // childBinIds
};

struct Bin {
  std::uint64_t id = 0;  // never 0 in a project
  std::u16string name;
  std::uint64_t parentId = 0;  // 0 for the root bin
  std::vector<std::uint64_t> mediaIds;
  std::vector<std::uint64_t> sequenceIds;
  std::vector<std::uint64_t> childBinIds;
  // Child bins, sequences and media mixed, in the order of their icons.
  std::vector<std::uint64_t> iconOrder;
  bool manualIconOrder = false;  // the user arranged the icons: iconOrder governs the grid
  std::vector<FreeformItem> freeformItems;
  std::vector<FreeformLayout> freeformLayouts;
  std::u16string activeFreeformLayout;  // the saved arrangement in use; empty when none

  // The children in display order: `iconOrder` when not empty, else child
  // bins, then sequences, then media.
  std::vector<std::uint64_t> DisplayOrder() const;
  // iconOrder = child bins, then sequences, then media, each in list order.
  void ResetIconOrder();
  // Removes every occurrence of the id; an automatic order is then derived
  // afresh.
  void RemoveFromIconOrder(std::uint64_t id);
  // Makes `freeformItems` match the children: tiles of non-children go
  // (the others keep order and place), children without a tile get one at
  // the next cell of the automatic grid. Saved layouts are not touched.
  void SyncFreeformItems();
  // Gives a child just filed into the bin a tile: the whole board is laid
  // out when it was empty and the bin now has more than one child, else one
  // tile goes to the next cell of the automatic grid.
  void PlaceInFreeformLayout(std::uint64_t id);
  // Removes the child's tile from the board and from every saved layout.
  void RemoveFreeformItem(std::uint64_t id);
  // The list that holds children of that kind.
  std::vector<std::uint64_t>& ChildList(BinChildKind kind);
  // Files a child into the bin: appended to its kind's list, appended to a
  // manual icon order (an automatic one is derived afresh), given a tile.
  // The caller has checked that the id is not yet a child of this bin.
  void FileChild(std::uint64_t id, BinChildKind kind);
  // Takes a child out of the bin: every occurrence leaves its kind's list
  // and the icon order (the others keep their places), and its tile leaves
  // the board and every saved layout.
  void UnfileChild(std::uint64_t id, BinChildKind kind);

  friend bool operator==(const Bin&, const Bin&) = default;
};

// Document keys of a bin, a freeform layout and a freeform item; their field
// tables (bin_document.cpp) drive the writers and the plain part of the bin
// reader. Every member is always written.
//
// Reading (the first failure refuses the document): the id must be valid
// and not 0 ("A bin has an invalid id."); "mediaIds", "sequenceIds" and
// "childBinIds" must be arrays ("Bin references must be arrays.") of
// non-zero ids ("A bin contains an invalid reference."); a missing
// "iconOrder" is child bins, then sequences, then media; "freeformItems" and
// "freeformLayouts", when present, must be arrays, each layout an object with
// an "items" array ("A Freeform layout is invalid."); a freeform item needs
// an "itemId" other than 0 (a negative number keeps its bits), "x" and "y"
// within 32 bits and a size word, "medium" when absent ("A Freeform item
// contains invalid metadata.").
namespace bin_keys {
inline constexpr std::string_view kId = "id";
inline constexpr std::string_view kName = "name";
inline constexpr std::string_view kParentId = "parentId";
inline constexpr std::string_view kMediaIds = "mediaIds";
inline constexpr std::string_view kSequenceIds = "sequenceIds";
inline constexpr std::string_view kChildBinIds = "childBinIds";
inline constexpr std::string_view kIconOrder = "iconOrder";
inline constexpr std::string_view kManualIconOrder = "manualIconOrder";
inline constexpr std::string_view kFreeformItems = "freeformItems";
inline constexpr std::string_view kFreeformLayouts = "freeformLayouts";
inline constexpr std::string_view kActiveFreeformLayout = "activeFreeformLayout";
// A saved layout.
inline constexpr std::string_view kLayoutName = "name";
inline constexpr std::string_view kLayoutItems = "items";
// A freeform item.
inline constexpr std::string_view kItemId = "itemId";
inline constexpr std::string_view kX = "x";
inline constexpr std::string_view kY = "y";
inline constexpr std::string_view kSize = "size";
}  // namespace bin_keys

// The freeform board: coordinates stay within ±kFreeformBound; automatic
// placement fills kFreeformColumns columns of cells kFreeformCellWidth by
// kFreeformCellHeight.
inline constexpr std::int32_t kFreeformBound = 100000;
inline constexpr std::int32_t kFreeformColumns = 5;
inline constexpr std::int32_t kFreeformCellWidth = 184;
inline constexpr std::int32_t kFreeformCellHeight = 136;
// Aligning snaps coordinates to multiples of this step.
inline constexpr std::int32_t kFreeformSnapStep = 16;

// The tile of the n-th cell of the automatic grid (medium). Rows beyond the
// board's bound stay on its last row, so a very full bin still holds only
// tiles within the bound.
FreeformItem AutomaticFreeformTile(std::uint64_t itemId, std::size_t n);

// Sizes by value; any other value is written "medium".
inline constexpr std::array<std::string_view, 3> kFreeformItemSizeWords = {"small", "medium", "large"};
inline constexpr std::size_t kFreeformItemSizeFallback = 1;

qz::platform::Json WriteBinJson(const Bin& bin);
qz::platform::Json WriteFreeformItemJson(const FreeformItem& item);
template <class Out>
void WriteBin(Out& out, const Bin& bin);
template <class Out>
void WriteFreeformItem(Out& out, const FreeformItem& item);

// Reader: see document_values.h for the shape every reader shares.
class Project;
[[nodiscard]] bool ReadBin(const qz::platform::Json* value, Bin* out, Project& project, std::string* error);
// One element of "freeformItems" or of a saved layout's "items".
[[nodiscard]] bool ReadFreeformItem(const qz::platform::Json* value, FreeformItem* out, std::string* error);

}  // namespace pn::project
