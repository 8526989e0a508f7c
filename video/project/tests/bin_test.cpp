#include "project/bin.h"
#include "project/tests/document_test_json.h"

#include <gtest/gtest.h>

#include <string>

namespace pn::project {
namespace {

using qz::platform::Json;

using test::Text;

TEST(BinWriter, NewRootBinWritesEveryMember) {
  Bin bin;
  bin.id = 1;
  bin.name = u"Project";
  EXPECT_EQ(Text(WriteBinJson(bin)),
            R"({"activeFreeformLayout":"","childBinIds":[],"freeformItems":[],"freeformLayouts":[],"iconOrder":[],)"
            R"("id":1,"manualIconOrder":false,"mediaIds":[],"name":"Project","parentId":0,"sequenceIds":[]})");
}

TEST(BinWriter, WritesListsBoardAndSavedLayoutsInOrder) {
  Bin bin;
  bin.id = 9;
  bin.name = u"Interviews";
  bin.parentId = 1;
  bin.mediaIds = {2};
  bin.sequenceIds = {8, 7};
  bin.childBinIds = {5};
  bin.iconOrder = {7, 5, 2, 8};
  bin.manualIconOrder = true;
  bin.freeformItems = {{5, 0, 0, FreeformItemSize::Small}, {2, -184, 136, FreeformItemSize::Large}};
  bin.freeformLayouts = {{u"Wide", {{2, 10, 20, FreeformItemSize::Medium}}}, {u"Empty", {}}};
  bin.activeFreeformLayout = u"Wide";
  EXPECT_EQ(Text(WriteBinJson(bin)),
            R"({"activeFreeformLayout":"Wide","childBinIds":[5],)"
            R"("freeformItems":[{"itemId":5,"size":"small","x":0,"y":0},{"itemId":2,"size":"large","x":-184,"y":136}],)"
            R"("freeformLayouts":[{"items":[{"itemId":2,"size":"medium","x":10,"y":20}],"name":"Wide"},)"
            R"({"items":[],"name":"Empty"}],"iconOrder":[7,5,2,8],"id":9,"manualIconOrder":true,"mediaIds":[2],)"
            R"("name":"Interviews","parentId":1,"sequenceIds":[8,7]})");
}

TEST(BinWriter, FreeformSizeWords) {
  struct Case {
    std::int32_t size;
    const char* word;
  } cases[] = {{0, "small"}, {1, "medium"}, {2, "large"}, {7, "medium"}, {-1, "medium"}};
  for (const Case& c : cases) {
    FreeformItem item{3, 2147483647, -2147483647 - 1, static_cast<FreeformItemSize>(c.size)};
    EXPECT_EQ(Text(WriteFreeformItemJson(item)),
              std::string(R"({"itemId":3,"size":")") + c.word + R"(","x":2147483647,"y":-2147483648})")
        << c.size;
  }
}

}  // namespace
}  // namespace pn::project

namespace pn::project {
namespace {

std::vector<std::pair<std::int32_t, std::int32_t>> Places(const std::vector<FreeformItem>& tiles) {
  std::vector<std::pair<std::int32_t, std::int32_t>> places;
  for (const FreeformItem& tile : tiles) places.emplace_back(tile.x, tile.y);
  return places;
}

TEST(BinBoard, SyncLaysOutChildrenInDisplayOrderOnAFiveColumnGrid) {
  Bin bin;
  bin.childBinIds = {1, 2};
  bin.sequenceIds = {3};
  bin.mediaIds = {4, 5, 6, 7};
  bin.SyncFreeformItems();
  EXPECT_EQ(Places(bin.freeformItems), (std::vector<std::pair<std::int32_t, std::int32_t>>{
                                           {0, 0}, {184, 0}, {368, 0}, {552, 0}, {736, 0}, {0, 136}, {184, 136}}));
  for (std::size_t i = 0; i < bin.freeformItems.size(); ++i) {
    EXPECT_EQ(bin.freeformItems[i].itemId, i + 1);
    EXPECT_EQ(bin.freeformItems[i].size, FreeformItemSize::Medium);
  }
}

TEST(BinBoard, SyncKeepsPlacedTilesDropsStrangersAndFollowsTheIconOrder) {
  Bin bin;
  bin.mediaIds = {4, 5, 6};
  bin.iconOrder = {6, 5, 4};
  bin.freeformItems = {{9, 10, 10, FreeformItemSize::Small}, {5, 500, 500, FreeformItemSize::Large}};
  bin.freeformLayouts = {{u"Saved", {{9, 0, 0, FreeformItemSize::Small}}}};
  bin.SyncFreeformItems();
  ASSERT_EQ(bin.freeformItems.size(), 3u);
  EXPECT_EQ(bin.freeformItems[0], (FreeformItem{5, 500, 500, FreeformItemSize::Large}));
  EXPECT_EQ(bin.freeformItems[1], (FreeformItem{6, 184, 0, FreeformItemSize::Medium}));
  EXPECT_EQ(bin.freeformItems[2], (FreeformItem{4, 368, 0, FreeformItemSize::Medium}));
  EXPECT_EQ(bin.freeformLayouts[0].items.size(), 1u);  // saved layouts are not touched
}

TEST(BinBoard, PlacingAFiledChild) {
  // A second child of a bin without tiles: both get tiles.
  Bin bin;
  bin.mediaIds = {4, 5};
  bin.PlaceInFreeformLayout(5);
  EXPECT_EQ(Places(bin.freeformItems), (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}, {184, 0}}));
  // A bin with tiles: one tile at the next cell.
  struct Case {
    std::size_t tiles;
    std::int32_t x, y;
  } cases[] = {{4, 736, 0}, {5, 0, 136}, {12, 368, 272}};
  for (const Case& c : cases) {
    Bin full;
    for (std::size_t i = 0; i < c.tiles; ++i) full.freeformItems.push_back(AutomaticFreeformTile(100 + i, i));
    full.mediaIds.push_back(1);
    full.PlaceInFreeformLayout(1);
    ASSERT_EQ(full.freeformItems.size(), c.tiles + 1);
    EXPECT_EQ(full.freeformItems.back(), (FreeformItem{1, c.x, c.y, FreeformItemSize::Medium})) << c.tiles;
  }
}

TEST(BinBoard, AutomaticTilesStayOnTheBoardInAVeryFullBin) {
  // Row 735 is the last whose top lies within the bound (735 × 136 = 99960);
  // later rows stay on it instead of leaving the board.
  EXPECT_EQ(AutomaticFreeformTile(1, 735 * 5).y, 99960);
  EXPECT_EQ(AutomaticFreeformTile(1, 736 * 5 + 3), (FreeformItem{1, 552, 99960, FreeformItemSize::Medium}));
  EXPECT_LE(AutomaticFreeformTile(1, 10'000'000).y, kFreeformBound);
}

TEST(BinBoard, IconOrderAndRemoval) {
  Bin bin;
  bin.childBinIds = {5};
  bin.sequenceIds = {7, 8};
  bin.mediaIds = {2};
  bin.ResetIconOrder();
  EXPECT_EQ(bin.iconOrder, (std::vector<std::uint64_t>{5, 7, 8, 2}));

  bin.sequenceIds = {8};
  bin.RemoveFromIconOrder(7);  // automatic: derived afresh
  EXPECT_EQ(bin.iconOrder, (std::vector<std::uint64_t>{5, 8, 2}));

  Bin manual;
  manual.manualIconOrder = true;
  manual.mediaIds = {1, 2};
  manual.iconOrder = {2, 3, 1, 3};
  manual.RemoveFromIconOrder(3);  // manual: only the id goes
  EXPECT_EQ(manual.iconOrder, (std::vector<std::uint64_t>{2, 1}));

  Bin board;
  board.freeformItems = {{1, 0, 0, FreeformItemSize::Medium}, {2, 184, 0, FreeformItemSize::Medium}};
  board.freeformLayouts = {{u"A", {{2, 5, 5, FreeformItemSize::Small}, {1, 0, 0, FreeformItemSize::Small}}},
                           {u"B", {{2, 9, 9, FreeformItemSize::Large}}}};
  board.RemoveFreeformItem(2);
  EXPECT_EQ(board.freeformItems, (std::vector<FreeformItem>{{1, 0, 0, FreeformItemSize::Medium}}));
  EXPECT_EQ(board.freeformLayouts[0].items, (std::vector<FreeformItem>{{1, 0, 0, FreeformItemSize::Small}}));
  EXPECT_TRUE(board.freeformLayouts[1].items.empty());
}

}  // namespace
}  // namespace pn::project
