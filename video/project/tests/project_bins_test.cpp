#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "foundation/utf.h"
#include "project/edit_command.h"
#include "project/project.h"

namespace pn::project {
namespace {

using Ids = std::vector<std::uint64_t>;
using Edit = std::function<bool(Project&)>;

// Runs an edit the way the commands do: on a working copy that replaces the
// open project only when the edit answers true. Also checks what every edit
// owes: the open project's earlier snapshot keeps its bins, `modified` is set
// exactly when the edit changed something, and a changed project passes the
// project check.
bool Attempt(Project& project, const Edit& edit) {
  const Project snapshot = project;
  const Project::BinList binsBefore = snapshot.Bins();
  Project copy = project;
  copy.MutableData().modified = false;
  const bool changed = edit(copy);
  EXPECT_EQ(snapshot.Bins(), binsBefore);
  EXPECT_EQ(copy.GetData().modified, changed);
  if (changed) {
    EXPECT_TRUE(copy.CheckInvariants());
    project = copy;
  }
  return changed;
}

std::uint64_t AddMedia(Project& project, std::u16string path, std::uint64_t binId) {
  MediaItem item;
  item.path = std::move(path);
  return (*project.AddMediaItem(std::move(item), binId))->id;
}

FreeformItem Tile(std::uint64_t id, std::int32_t x, std::int32_t y, FreeformItemSize size = FreeformItemSize::Medium) {
  return FreeformItem{id, x, y, size};
}

// Project
// ├─ Footage
// │  └─ Day 1 (clip a, clip b)
// │     └─ Selects
// ├─ Music (song)
// └─ sequence "edit"
struct Library {
  Project project = Project::CreateEmpty();
  std::uint64_t root = 1;
  std::uint64_t footage = 0, day1 = 0, selects = 0, music = 0;
  std::uint64_t clipA = 0, clipB = 0, song = 0, edit = 0;

  Library() {
    footage = project.AddBin(u"Footage", root)->id;
    day1 = project.AddBin(u"Day 1", footage)->id;
    selects = project.AddBin(u"Selects", day1)->id;
    music = project.AddBin(u"Music", root)->id;
    clipA = AddMedia(project, u"/footage/a.mov", day1);
    clipB = AddMedia(project, u"/footage/b.mov", day1);
    song = AddMedia(project, u"/music/song.wav", music);
    edit = project.AddSequence(Sequence(), root)->Id();
    project.MutableData().modified = false;
    EXPECT_TRUE(project.CheckInvariants());
  }

  const Bin& BinOf(std::uint64_t id) const { return *project.FindBin(id); }
};

// A bin "Board" under the root holding `count` media items, whose tiles sit
// on the automatic grid in filing order.
struct Board {
  Project project = Project::CreateEmpty();
  std::uint64_t bin = 0;
  Ids items;

  explicit Board(int count) {
    bin = project.AddBin(u"Board", 1)->id;
    for (int i = 0; i < count; ++i) items.push_back(AddMedia(project, u"/m/" + std::u16string(1, u'a' + i), bin));
    project.MutableData().modified = false;
  }

  const Bin& Get() const { return *project.FindBin(bin); }
  std::vector<FreeformItem>& MutableTiles() { return project.FindMutableBin(bin)->freeformItems; }
  Ids TileOrder() const {
    Ids ids;
    for (const FreeformItem& tile : Get().freeformItems) ids.push_back(tile.itemId);
    return ids;
  }
};

// --- the bin tree ------------------------------------------------------------------

TEST(ProjectBinsTree, MoveBinRefusals) {
  Library lib;
  const struct Case {
    const char* what;
    std::uint64_t bin;
    std::uint64_t parent;
  } cases[] = {
      {"the root bin", lib.root, lib.music},
      {"under itself", lib.footage, lib.footage},
      {"under its child", lib.footage, lib.day1},
      {"under its grandchild", lib.footage, lib.selects},
      {"under its current parent", lib.day1, lib.footage},
      {"a missing bin", 999, lib.music},
      {"under a missing bin", lib.day1, 999},
      {"a media item as parent", lib.day1, lib.clipA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Attempt(lib.project, [&](Project& p) { return p.MoveBin(c.bin, c.parent); }));
  }
}

TEST(ProjectBinsTree, MoveBinRefilesItUnderTheNewParentAndCopiesOnlyTheBins) {
  Library lib;
  const Project before = lib.project;
  ASSERT_TRUE(Attempt(lib.project, [&](Project& p) { return p.MoveBin(lib.day1, lib.music); }));

  const Bin& footage = lib.BinOf(lib.footage);
  EXPECT_TRUE(footage.childBinIds.empty());
  EXPECT_TRUE(footage.iconOrder.empty());
  EXPECT_TRUE(footage.freeformItems.empty());

  const Bin& music = lib.BinOf(lib.music);
  EXPECT_EQ(music.childBinIds, Ids{lib.day1});
  EXPECT_EQ(music.iconOrder, (Ids{lib.day1, lib.song}));  // bins before media
  EXPECT_EQ(music.freeformItems, (std::vector<FreeformItem>{Tile(lib.song, 0, 0), Tile(lib.day1, 184, 0)}));
  EXPECT_EQ(lib.BinOf(lib.day1).parentId, lib.music);
  EXPECT_EQ(lib.BinOf(lib.selects).parentId, lib.day1);  // the subtree comes along

  EXPECT_EQ(before.FindBin(lib.day1)->parentId, lib.footage);
  EXPECT_NE(lib.project.GetData().bins, before.GetData().bins);
  EXPECT_EQ(lib.project.GetData().media, before.GetData().media);
  EXPECT_EQ(lib.project.GetData().sequences, before.GetData().sequences);
}

TEST(ProjectBinsTree, RenameBin) {
  Library lib;
  const struct Case {
    const char* what;
    std::uint64_t bin;
    std::u16string name;
    bool changes;
  } cases[] = {
      {"an empty name", lib.music, u"", false},
      {"the current name", lib.music, u"Music", false},
      {"a missing bin", 999, u"Other", false},
      {"a new name", lib.music, u"Score \u00e9t\u00e9", true},
      {"a name differing only in case", lib.footage, u"footage", true},
      {"the root bin", lib.root, u"Everything", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Attempt(lib.project, [&](Project& p) { return p.RenameBin(c.bin, c.name); }), c.changes);
    if (c.changes) {
      EXPECT_EQ(lib.BinOf(c.bin).name, c.name);
    }
  }
}

// --- filing media items and sequences ----------------------------------------

TEST(ProjectBinsFiling, AnAutomaticOrderShowsBinsThenSequencesThenMedia) {
  Library lib;
  ASSERT_TRUE(Attempt(lib.project, [&](Project& p) { return p.MoveSequenceToBin(lib.edit, lib.day1); }));
  ASSERT_TRUE(Attempt(lib.project, [&](Project& p) { return p.MoveMediaToBin(lib.song, lib.day1); }));
  const Bin& day1 = lib.BinOf(lib.day1);
  EXPECT_EQ(day1.mediaIds, (Ids{lib.clipA, lib.clipB, lib.song}));
  EXPECT_EQ(day1.iconOrder, (Ids{lib.selects, lib.edit, lib.clipA, lib.clipB, lib.song}));
  EXPECT_FALSE(day1.manualIconOrder);
  EXPECT_TRUE(lib.BinOf(lib.root).sequenceIds.empty());
  EXPECT_TRUE(lib.BinOf(lib.music).mediaIds.empty());
}

TEST(ProjectBinsFiling, AManualOrderAppendsNewChildrenAndClosesGaps) {
  Library lib;
  ASSERT_TRUE(
      Attempt(lib.project, [&](Project& p) { return p.ReorderProjectItems(lib.day1, {lib.clipB}, lib.selects); }));
  ASSERT_EQ(lib.BinOf(lib.day1).iconOrder, (Ids{lib.clipB, lib.selects, lib.clipA}));

  ASSERT_TRUE(Attempt(lib.project, [&](Project& p) { return p.MoveMediaToBin(lib.song, lib.day1); }));
  EXPECT_EQ(lib.BinOf(lib.day1).iconOrder, (Ids{lib.clipB, lib.selects, lib.clipA, lib.song}));
  ASSERT_TRUE(Attempt(lib.project, [&](Project& p) { return p.MoveMediaToBin(lib.clipA, lib.root); }));
  EXPECT_EQ(lib.BinOf(lib.day1).iconOrder, (Ids{lib.clipB, lib.selects, lib.song}));
  ASSERT_TRUE(Attempt(lib.project, [&](Project& p) { return p.MoveBin(lib.selects, lib.music); }));
  EXPECT_EQ(lib.BinOf(lib.day1).iconOrder, (Ids{lib.clipB, lib.song}));
  EXPECT_TRUE(lib.BinOf(lib.day1).manualIconOrder);
}

TEST(ProjectBinsFiling, LeavingABinTakesTheItemOffItsBoardAndEverySavedLayout) {
  Library lib;
  ASSERT_TRUE(Attempt(lib.project, [&](Project& p) { return p.SaveFreeformLayout(lib.day1, u"One"); }));
  ASSERT_TRUE(Attempt(lib.project, [&](Project& p) { return p.MoveFreeformItems(lib.day1, {lib.clipA}, 40, 0); }));
  ASSERT_TRUE(Attempt(lib.project, [&](Project& p) { return p.SaveFreeformLayout(lib.day1, u"Two"); }));

  ASSERT_TRUE(Attempt(lib.project, [&](Project& p) { return p.MoveMediaToBin(lib.clipA, lib.music); }));
  const Bin& day1 = lib.BinOf(lib.day1);
  EXPECT_EQ(day1.mediaIds, Ids{lib.clipB});
  EXPECT_EQ(day1.iconOrder, (Ids{lib.selects, lib.clipB}));
  for (const FreeformItem& tile : day1.freeformItems) EXPECT_NE(tile.itemId, lib.clipA);
  ASSERT_EQ(day1.freeformLayouts.size(), 2u);
  for (const FreeformLayout& layout : day1.freeformLayouts) {
    EXPECT_EQ(layout.items.size(), 2u) << qz::WideToUtf8(layout.name);
    for (const FreeformItem& tile : layout.items) EXPECT_NE(tile.itemId, lib.clipA);
  }
  EXPECT_EQ(lib.BinOf(lib.music).mediaIds, (Ids{lib.song, lib.clipA}));
  EXPECT_EQ(lib.BinOf(lib.music).freeformItems.back(), Tile(lib.clipA, 184, 0));
}

TEST(ProjectBinsFiling, Refusals) {
  Library lib;
  const struct Case {
    const char* what;
    Edit edit;
  } cases[] = {
      {"media already in the bin", [&](Project& p) { return p.MoveMediaToBin(lib.clipA, lib.day1); }},
      {"sequence already in the bin", [&](Project& p) { return p.MoveSequenceToBin(lib.edit, lib.root); }},
      {"missing media", [&](Project& p) { return p.MoveMediaToBin(999, lib.music); }},
      {"missing sequence", [&](Project& p) { return p.MoveSequenceToBin(999, lib.music); }},
      {"a sequence as media", [&](Project& p) { return p.MoveMediaToBin(lib.edit, lib.music); }},
      {"a bin as sequence", [&](Project& p) { return p.MoveSequenceToBin(lib.selects, lib.music); }},
      {"media to a missing bin", [&](Project& p) { return p.MoveMediaToBin(lib.clipA, 999); }},
      {"sequence to a missing bin", [&](Project& p) { return p.MoveSequenceToBin(lib.edit, 999); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Attempt(lib.project, c.edit));
  }
}

TEST(ProjectBinsFiling, FilingIntoABoardPlacesTiles) {
  Board board(1);
  board.MutableTiles().clear();  // one child, no tiles yet
  const std::uint64_t extra = AddMedia(board.project, u"/m/extra", 1);
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.MoveMediaToBin(extra, board.bin); }));
  EXPECT_EQ(board.Get().freeformItems, (std::vector<FreeformItem>{Tile(board.items[0], 0, 0), Tile(extra, 184, 0)}));

  // The automatic grid goes on: the fifth tile ends the first row, the sixth
  // opens the second.
  Ids more;
  for (int i = 0; i < 4; ++i) more.push_back(AddMedia(board.project, u"/m/more" + std::u16string(1, u'0' + i), 1));
  for (std::uint64_t id : more) {
    ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.MoveMediaToBin(id, board.bin); }));
  }
  const auto& tiles = board.Get().freeformItems;
  ASSERT_EQ(tiles.size(), 6u);
  EXPECT_EQ(tiles[4], Tile(more[2], 736, 0));
  EXPECT_EQ(tiles[5], Tile(more[3], 0, 136));
}

// --- icon order ------------------------------------------------------------------

TEST(ProjectBinsOrder, ReorderProjectItems) {
  const std::uint64_t A = 0, B = 1, C = 2, D = 3, kNone = 99, kEnd = 100, kStranger = 101;
  const struct Case {
    const char* what;
    std::vector<std::uint64_t> moved;  // indexes into the board's items
    std::uint64_t before;
    std::vector<std::uint64_t> expected;  // empty: refused
  } cases[] = {
      {"a block in icon order before D", {C, A}, D, {B, A, C, D}},
      {"one to the end", {A}, kEnd, {B, C, D, A}},
      {"one to the front", {D}, A, {D, A, B, C}},
      {"a block to the end", {A, C}, kEnd, {B, D, A, C}},
      {"the order unchanged", {A, B}, C, {}},
      {"the last to the end", {D}, kEnd, {}},
      {"before one of the moved", {B, C}, B, {}},
      {"a repeated id", {A, A}, D, {}},
      {"no ids", {}, D, {}},
      {"an id not in the bin", {kStranger}, kEnd, {}},
      {"before an id not in the bin", {A}, kStranger, {}},
      {"before a missing id", {A}, kNone, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board(4);
    const std::uint64_t stranger = AddMedia(board.project, u"/elsewhere", 1);
    const auto idOf = [&](std::uint64_t index) -> std::uint64_t {
      if (index == kEnd) return 0;
      if (index == kStranger) return stranger;
      if (index == kNone) return 999;
      return board.items[index];
    };
    Ids moved;
    for (std::uint64_t index : c.moved) moved.push_back(idOf(index));
    const bool changed =
        Attempt(board.project, [&](Project& p) { return p.ReorderProjectItems(board.bin, moved, idOf(c.before)); });
    EXPECT_EQ(changed, !c.expected.empty());
    EXPECT_EQ(board.Get().manualIconOrder, changed);
    if (changed) {
      Ids expected;
      for (std::uint64_t index : c.expected) expected.push_back(idOf(index));
      EXPECT_EQ(board.Get().iconOrder, expected);
    }
  }
}

TEST(ProjectBinsOrder, AnEmptyIconOrderIsDerivedBeforeReordering) {
  Board board(3);
  board.project.FindMutableBin(board.bin)->iconOrder.clear();
  ASSERT_TRUE(
      Attempt(board.project, [&](Project& p) { return p.ReorderProjectItems(board.bin, {board.items[0]}, 0); }));
  EXPECT_EQ(board.Get().iconOrder, (Ids{board.items[1], board.items[2], board.items[0]}));
  EXPECT_FALSE(Attempt(board.project, [&](Project& p) { return p.ReorderProjectItems(999, {board.items[0]}, 0); }));
}

// --- the freeform board ---------------------------------------------------------

TEST(ProjectBinsBoard, MoveBringsTheTilesToTheFrontInTheirOrder) {
  Board board(4);
  const Ids& it = board.items;
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) {
    return p.MoveFreeformItems(board.bin, {it[3], it[1]}, 10, -5);
  }));
  EXPECT_EQ(board.Get().freeformItems, (std::vector<FreeformItem>{Tile(it[0], 0, 0), Tile(it[2], 368, 0),
                                                                  Tile(it[1], 194, -5), Tile(it[3], 562, -5)}));
}

TEST(ProjectBinsBoard, MovesClampToTheBoardAndStillCount) {
  constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
  constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
  const struct Case {
    const char* what;
    std::int32_t x, y, dx, dy;
    std::int32_t expectedX, expectedY;
  } cases[] = {
      {"past the right edge", 99990, 0, 50, 0, 100000, 0},
      {"already at the edge", 100000, 0, 50, 0, 100000, 0},
      {"the largest steps", 0, 0, kMax, kMin, 100000, -100000},
      {"from one edge across", -100000, 100000, kMax, kMin, 100000, -100000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Board board(2);
    board.MutableTiles()[0] = Tile(board.items[0], c.x, c.y);
    ASSERT_TRUE(Attempt(board.project,
                        [&](Project& p) { return p.MoveFreeformItems(board.bin, {board.items[0]}, c.dx, c.dy); }));
    EXPECT_EQ(board.Get().freeformItems.back(), Tile(board.items[0], c.expectedX, c.expectedY));
  }
}

TEST(ProjectBinsBoard, TileRequestsRefused) {
  Board board(3);
  const std::uint64_t outsider = AddMedia(board.project, u"/elsewhere", 1);
  const Ids& it = board.items;
  const struct Case {
    const char* what;
    Edit edit;
  } cases[] = {
      {"move without ids", [&](Project& p) { return p.MoveFreeformItems(board.bin, {}, 5, 5); }},
      {"move by nothing", [&](Project& p) { return p.MoveFreeformItems(board.bin, {it[0]}, 0, 0); }},
      {"move a repeated id",
       [&](Project& p) {
         return p.MoveFreeformItems(board.bin, {it[0], it[0]}, 5, 0);
       }},
      {"move an id without a tile",
       [&](Project& p) {
         return p.MoveFreeformItems(board.bin, {it[0], outsider}, 5, 0);
       }},
      {"move in a missing bin", [&](Project& p) { return p.MoveFreeformItems(999, {it[0]}, 5, 0); }},
      {"align a repeated id",
       [&](Project& p) {
         return p.AlignFreeformItemsToGrid(board.bin, {it[1], it[1]});
       }},
      {"align an id without a tile", [&](Project& p) { return p.AlignFreeformItemsToGrid(board.bin, {outsider}); }},
      {"align in a missing bin", [&](Project& p) { return p.AlignFreeformItemsToGrid(999, {}); }},
      {"reset a repeated id",
       [&](Project& p) {
         return p.ResetFreeformItemsToGrid(board.bin, {it[1], it[1]});
       }},
      {"reset an id without a tile", [&](Project& p) { return p.ResetFreeformItemsToGrid(board.bin, {outsider}); }},
      {"size without ids", [&](Project& p) { return p.SetFreeformItemSize(board.bin, {}, 2); }},
      {"size a repeated id",
       [&](Project& p) {
         return p.SetFreeformItemSize(board.bin, {it[0], it[0]}, 2);
       }},
      {"size an id without a tile", [&](Project& p) { return p.SetFreeformItemSize(board.bin, {outsider}, 2); }},
      {"size above large", [&](Project& p) { return p.SetFreeformItemSize(board.bin, {it[0]}, 3); }},
      {"size below small", [&](Project& p) { return p.SetFreeformItemSize(board.bin, {it[0]}, -1); }},
  };
  // Tiles off the grid, so a wrongly accepted align or reset would change them.
  board.MutableTiles()[1] = Tile(it[1], 23, 7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(Attempt(board.project, c.edit));
  }
}

TEST(ProjectBinsBoard, AlignSnapsToTheNearestSixteenHalvesAwayFromZero) {
  const struct Case {
    std::int32_t value, snapped;
  } cases[] = {{23, 16}, {24, 32}, {-24, -32},      {-23, -16},        {-8, -16},
               {7, 0},   {0, 0},   {99999, 100000}, {-100000, -100000}};
  Board board(static_cast<int>(std::size(cases)));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    board.MutableTiles()[i] = Tile(board.items[i], cases[i].value, -cases[i].value);
  }
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.AlignFreeformItemsToGrid(board.bin, {}); }));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].value);
    EXPECT_EQ(board.Get().freeformItems[i], Tile(board.items[i], cases[i].snapped, -cases[i].snapped));
  }
  EXPECT_FALSE(Attempt(board.project, [&](Project& p) { return p.AlignFreeformItemsToGrid(board.bin, {}); }));
}

TEST(ProjectBinsBoard, AlignTouchesOnlyTheChosenTiles) {
  Board board(2);
  board.MutableTiles() = {Tile(board.items[0], 5, 5), Tile(board.items[1], 9, 9)};
  ASSERT_TRUE(
      Attempt(board.project, [&](Project& p) { return p.AlignFreeformItemsToGrid(board.bin, {board.items[1]}); }));
  EXPECT_EQ(board.Get().freeformItems,
            (std::vector<FreeformItem>{Tile(board.items[0], 5, 5), Tile(board.items[1], 16, 16)}));
}

TEST(ProjectBinsBoard, ResetLaysChosenTilesOutFromTheirSnappedCorner) {
  Board board(6);
  const Ids& it = board.items;
  // Five chosen tiles scattered, their top-left corner at (37, 250); the
  // sixth stays where it is.
  board.MutableTiles() = {Tile(it[0], 500, 900), Tile(it[1], 37, 700), Tile(it[5], 3000, 3000),
                          Tile(it[2], 800, 250), Tile(it[3], 60, 260), Tile(it[4], 1000, 1000)};
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) {
    return p.ResetFreeformItemsToGrid(board.bin, {it[4], it[3], it[2], it[1], it[0]});
  }));
  EXPECT_EQ(board.Get().freeformItems,
            (std::vector<FreeformItem>{Tile(it[0], 32, 256), Tile(it[1], 216, 256), Tile(it[5], 3000, 3000),
                                       Tile(it[2], 400, 256), Tile(it[3], 32, 392), Tile(it[4], 216, 392)}));

  // Without ids every tile is laid out from the origin: 6 tiles, 3 columns.
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.ResetFreeformItemsToGrid(board.bin, {}); }));
  EXPECT_EQ(board.Get().freeformItems,
            (std::vector<FreeformItem>{Tile(it[0], 0, 0), Tile(it[1], 184, 0), Tile(it[5], 368, 0), Tile(it[2], 0, 136),
                                       Tile(it[3], 184, 136), Tile(it[4], 368, 136)}));
  EXPECT_FALSE(Attempt(board.project, [&](Project& p) { return p.ResetFreeformItemsToGrid(board.bin, {}); }));
}

TEST(ProjectBinsBoard, ResetNearTheEdgeStaysOnTheBoard) {
  Board board(4);
  const Ids& it = board.items;
  board.MutableTiles() = {Tile(it[0], 99990, 99990), Tile(it[1], 99995, 99995), Tile(it[2], 100000, 100000),
                          Tile(it[3], 100000, 99992)};
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.ResetFreeformItemsToGrid(board.bin, it); }));
  EXPECT_EQ(board.Get().freeformItems,
            (std::vector<FreeformItem>{Tile(it[0], 99984, 99984), Tile(it[1], 100000, 99984),
                                       Tile(it[2], 99984, 100000), Tile(it[3], 100000, 100000)}));
}

TEST(ProjectBinsBoard, SetSize) {
  Board board(3);
  const Ids& it = board.items;
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.SetFreeformItemSize(board.bin, {it[0], it[2]}, 2); }));
  EXPECT_EQ(board.Get().freeformItems[0].size, FreeformItemSize::Large);
  EXPECT_EQ(board.Get().freeformItems[1].size, FreeformItemSize::Medium);
  EXPECT_EQ(board.Get().freeformItems[2].size, FreeformItemSize::Large);
  EXPECT_FALSE(Attempt(board.project, [&](Project& p) { return p.SetFreeformItemSize(board.bin, {it[0], it[2]}, 2); }));
  // One of the chosen tiles changing is enough.
  EXPECT_TRUE(Attempt(board.project, [&](Project& p) { return p.SetFreeformItemSize(board.bin, {it[0], it[1]}, 2); }));
}

TEST(ProjectBinsBoard, OperationsBringTheBoardInStepFirst) {
  Board board(3);
  const Ids& it = board.items;
  board.MutableTiles() = {Tile(it[1], 500, 500)};  // two children without a tile
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.MoveFreeformItems(board.bin, {it[0]}, 0, 8); }));
  EXPECT_EQ(board.Get().freeformItems,
            (std::vector<FreeformItem>{Tile(it[1], 500, 500), Tile(it[2], 368, 0), Tile(it[0], 184, 8)}));
}

// --- saved layouts ---------------------------------------------------------------

TEST(ProjectBinsLayouts, SaveTrimsTheNameAndReplacesInPlace) {
  Board board(2);
  const Ids& it = board.items;
  EXPECT_FALSE(Attempt(board.project, [&](Project& p) { return p.SaveFreeformLayout(board.bin, u" \t\u3000 "); }));
  EXPECT_FALSE(Attempt(board.project, [&](Project& p) { return p.SaveFreeformLayout(999, u"Wide"); }));
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.SaveFreeformLayout(board.bin, u"  Wide\n"); }));
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.SaveFreeformLayout(board.bin, u"Tall"); }));
  EXPECT_EQ(board.Get().activeFreeformLayout, u"Tall");
  // Saving an unchanged board again under the active name changes nothing.
  EXPECT_FALSE(Attempt(board.project, [&](Project& p) { return p.SaveFreeformLayout(board.bin, u"Tall"); }));
  // The same tiles under another name still make that name active.
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.SaveFreeformLayout(board.bin, u"Wide"); }));
  EXPECT_EQ(board.Get().activeFreeformLayout, u"Wide");

  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.MoveFreeformItems(board.bin, {it[0]}, 16, 0); }));
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.SaveFreeformLayout(board.bin, u"Wide"); }));
  const Bin& bin = board.Get();
  ASSERT_EQ(bin.freeformLayouts.size(), 2u);
  EXPECT_EQ(bin.freeformLayouts[0].name, u"Wide");
  EXPECT_EQ(bin.freeformLayouts[0].items, bin.freeformItems);
  EXPECT_EQ(bin.freeformLayouts[1].name, u"Tall");
  EXPECT_EQ(bin.freeformLayouts[1].items, (std::vector<FreeformItem>{Tile(it[0], 0, 0), Tile(it[1], 184, 0)}));
}

TEST(ProjectBinsLayouts, RestoreFollowsTheChildrenFiledAndRemovedSinceTheSave) {
  Board board(3);
  const Ids& it = board.items;
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.SetFreeformItemSize(board.bin, {it[1]}, 0); }));
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.SaveFreeformLayout(board.bin, u"Start"); }));
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) {
    return p.MoveFreeformItems(board.bin, {it[0], it[1]}, 40, 300);
  }));
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.SetFreeformItemSize(board.bin, {it[1]}, 2); }));
  const std::uint64_t late = AddMedia(board.project, u"/m/late", board.bin);
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.MoveMediaToBin(it[2], 1); }));
  const FreeformItem lateTile = board.Get().freeformItems.back();
  ASSERT_EQ(lateTile.itemId, late);

  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.RestoreFreeformLayout(board.bin, u"Start"); }));
  EXPECT_EQ(board.Get().freeformItems,
            (std::vector<FreeformItem>{Tile(it[0], 0, 0), Tile(it[1], 184, 0, FreeformItemSize::Small), lateTile}));
  EXPECT_EQ(board.Get().activeFreeformLayout, u"Start");
  EXPECT_FALSE(Attempt(board.project, [&](Project& p) { return p.RestoreFreeformLayout(board.bin, u"Start"); }));
  EXPECT_FALSE(Attempt(board.project, [&](Project& p) { return p.RestoreFreeformLayout(board.bin, u"start"); }));
  EXPECT_FALSE(Attempt(board.project, [&](Project& p) { return p.RestoreFreeformLayout(999, u"Start"); }));
}

TEST(ProjectBinsLayouts, RestoringTheActiveLayoutAfterChangesPutsItBack) {
  Board board(2);
  const Ids& it = board.items;
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.SaveFreeformLayout(board.bin, u"A"); }));
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.MoveFreeformItems(board.bin, {it[0]}, 1, 1); }));
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.RestoreFreeformLayout(board.bin, u"A"); }));
  EXPECT_EQ(board.Get().freeformItems, board.Get().freeformLayouts[0].items);
}

TEST(ProjectBinsLayouts, Delete) {
  Board board(2);
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.SaveFreeformLayout(board.bin, u"One"); }));
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.SaveFreeformLayout(board.bin, u"Two"); }));

  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.DeleteFreeformLayout(board.bin, u"One"); }));
  EXPECT_EQ(board.Get().activeFreeformLayout, u"Two");  // another layout's deletion keeps it
  ASSERT_TRUE(Attempt(board.project, [&](Project& p) { return p.DeleteFreeformLayout(board.bin, u"Two"); }));
  EXPECT_TRUE(board.Get().activeFreeformLayout.empty());
  EXPECT_TRUE(board.Get().freeformLayouts.empty());
  EXPECT_FALSE(Attempt(board.project, [&](Project& p) { return p.DeleteFreeformLayout(board.bin, u"Two"); }));
  EXPECT_FALSE(Attempt(board.project, [&](Project& p) { return p.DeleteFreeformLayout(999, u"One"); }));
}

// --- through the undoable edit ------------------------------------------------------

TEST(ProjectBinsCommand, ARefusedEditLeavesTheOpenProjectAsItWas) {
  Board board(3);
  board.MutableTiles().clear();  // a sync would lay the board out afresh
  Project open = board.project;
  const auto binsBefore = open.GetData().bins;
  const struct Case {
    const char* what;
    Edit edit;
  } cases[] = {
      {"an id without a tile", [&](Project& p) { return p.MoveFreeformItems(board.bin, {12345}, 1, 1); }},
      {"a size outside the three", [&](Project& p) { return p.SetFreeformItemSize(board.bin, {board.items[0]}, 7); }},
      {"a restore of no layout", [&](Project& p) { return p.RestoreFreeformLayout(board.bin, u"None"); }},
      {"an unchanged order", [&](Project& p) { return p.ReorderProjectItems(board.bin, {board.items[2]}, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    command_detail::ProjectEdit command(
        u"Edit",
        [&](Project& p) {
          return c.edit(p) ? command_detail::EditResult::Applied : command_detail::EditResult::Refused;
        },
        false);
    EXPECT_FALSE(command.Apply(open));
    EXPECT_EQ(open.GetData().bins, binsBefore);
    EXPECT_TRUE(open.Bins()[1].freeformItems.empty());
  }
}

TEST(ProjectBinsCommand, AnAppliedEditUndoesAndRedoes) {
  Library lib;
  Project open = lib.project;
  command_detail::ProjectEdit command(
      u"Move Project Items",
      [&](Project& p) {
        return p.MoveBin(lib.selects, lib.root) ? command_detail::EditResult::Applied
                                                : command_detail::EditResult::Refused;
      },
      false);
  ASSERT_TRUE(command.Apply(open));
  EXPECT_EQ(open.FindBin(lib.selects)->parentId, lib.root);
  ASSERT_TRUE(command.Revert(open));
  EXPECT_EQ(open.FindBin(lib.selects)->parentId, lib.day1);
  EXPECT_EQ(open.Bins(), lib.project.Bins());
  ASSERT_TRUE(command.Apply(open));
  EXPECT_EQ(open.FindBin(lib.root)->childBinIds, (Ids{lib.footage, lib.music, lib.selects}));
  EXPECT_TRUE(open.CheckInvariants());
}

}  // namespace
}  // namespace pn::project
