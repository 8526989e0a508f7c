// The list view's row count, selection and snapshot rules.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lists/list_view.h"

namespace qz::ui {
namespace {

struct Recorder {
  std::vector<int> changes;
  void Attach(ListView& list) {
    list.onSelectionChanged = [this](int current) { changes.push_back(current); };
  }
};

std::shared_ptr<ListView> MakeList(std::uint64_t rows) {
  auto list = std::make_shared<ListView>();
  list->SetItemCount(rows);
  return list;
}

TEST(ListViewTest, ConstructionGivesTheFiveDefaultColumns) {
  ListView list;
  ASSERT_EQ(list.columns.size(), 5u);
  EXPECT_EQ(list.columns[0].key, u"name");
  EXPECT_TRUE(list.columns[0].stretch);
  EXPECT_EQ(list.columns[4].key, u"path");
  EXPECT_TRUE(list.columns[4].elideStart);
  EXPECT_FLOAT_EQ(list.columns[1].width, 64.0f);
  EXPECT_TRUE(list.defaultColumns.empty());
  EXPECT_TRUE(list.focusable);
  EXPECT_TRUE(list.clipsChildren);
  EXPECT_EQ(list.backgroundToken, 3);
  EXPECT_TRUE(list.AcceptsTypeAhead());
  list.typeAheadEnabled = false;
  EXPECT_FALSE(list.AcceptsTypeAhead());
}

TEST(ListViewTest, ZeroRowsDropTheSelectionWithoutCallback) {
  auto list = MakeList(10);
  Recorder recorder;
  list->SelectRange(2, 6, false);
  list->anchorRow = 2;
  list->hoverRow = 3;
  recorder.Attach(*list);
  list->SetItemCount(0);
  EXPECT_EQ(list->selectedCount, 0u);
  EXPECT_EQ(list->selectionBits.count, 0u);
  EXPECT_EQ(list->currentRow, -1);
  EXPECT_EQ(list->anchorRow, -1);
  EXPECT_EQ(list->hoverRow, -1);
  EXPECT_TRUE(recorder.changes.empty());
}

TEST(ListViewTest, ShrinkingCutsSelectedRowsAndMovesTheCurrentRow) {
  auto list = MakeList(10);
  list->SetSelection({2, 7}, 7, false);
  list->hoverRow = 8;
  list->SetItemCount(5);
  EXPECT_EQ(list->currentRow, 4);
  EXPECT_EQ(list->anchorRow, 4);
  EXPECT_EQ(list->hoverRow, -1);
  EXPECT_EQ(list->selectedCount, 1u);
  EXPECT_TRUE(list->IsSelected(2));
  EXPECT_FALSE(list->IsSelected(4));
  EXPECT_EQ(list->SelectedIndices(), std::vector<int>{2});
}

TEST(ListViewTest, ShrinkingPastEverySelectedRowSelectsTheCurrentRow) {
  auto list = MakeList(100);
  list->SetSelection({40, 70}, 40, false);
  list->currentRow = 3;
  list->SetItemCount(20);
  EXPECT_EQ(list->currentRow, 3);
  EXPECT_EQ(list->selectedCount, 1u);
  EXPECT_TRUE(list->IsSelected(3));
}

TEST(ListViewTest, GrowingAddsClearBits) {
  auto list = MakeList(33);
  list->SelectIndex(32, false);
  list->SetItemCount(70);
  EXPECT_EQ(list->selectionBits.count, 70u);
  EXPECT_EQ(list->SelectedIndices(), std::vector<int>{32});
}

TEST(ListViewTest, SelectIndexOnTheSoleSelectedCurrentRowIsSilent) {
  auto list = MakeList(5);
  Recorder recorder;
  recorder.Attach(*list);
  list->SelectIndex(2, true);
  EXPECT_EQ(recorder.changes, std::vector<int>{2});
  list->dirtyFlags = 0;
  list->SelectIndex(2, true);
  EXPECT_EQ(recorder.changes, std::vector<int>{2});
  EXPECT_EQ(list->dirtyFlags & kDirtyRepaint, 0u);
}

TEST(ListViewTest, SelectSingleMapsOutOfRangeRowsToNone) {
  for (int row : {-7, 5, 1000}) {
    auto list = MakeList(5);
    list->SelectIndex(1, false);
    Recorder recorder;
    recorder.Attach(*list);
    list->SelectSingle(row, true, 0);
    EXPECT_EQ(list->currentRow, -1) << row;
    EXPECT_EQ(list->anchorRow, -1) << row;
    EXPECT_EQ(list->selectedCount, 0u) << row;
    EXPECT_EQ(recorder.changes, std::vector<int>{-1}) << row;
  }
}

TEST(ListViewTest, SelectRangeClampsToTheRows) {
  struct Case {
    int a, b;
    std::vector<int> selected;
    int current;
  };
  const Case cases[] = {
      {8, 3, {3, 4}, 3},
      {3, 8, {3, 4}, 4},
      {-2, 1, {0, 1}, 1},
      {4, -9, {0, 1, 2, 3, 4}, 0},
  };
  for (const Case& c : cases) {
    auto list = MakeList(5);
    list->anchorRow = 2;
    list->SelectRange(c.a, c.b, false);
    EXPECT_EQ(list->SelectedIndices(), c.selected) << c.a << "," << c.b;
    EXPECT_EQ(list->currentRow, c.current) << c.a << "," << c.b;
    EXPECT_EQ(list->selectedCount, c.selected.size()) << c.a << "," << c.b;
    EXPECT_EQ(list->anchorRow, 2) << c.a << "," << c.b;
  }
  ListView empty;
  empty.SelectRange(0, 3, true);
  EXPECT_EQ(empty.currentRow, -1);
}

TEST(ListViewTest, SetSelectionCountsDuplicatesOnceAndFixesTheCurrentRow) {
  auto list = MakeList(8);
  Recorder recorder;
  recorder.Attach(*list);
  list->SetSelection({5, 5, 9}, 2, true);
  EXPECT_EQ(list->selectedCount, 1u);
  EXPECT_EQ(list->SelectedIndices(), std::vector<int>{5});
  EXPECT_EQ(list->currentRow, 5);
  EXPECT_EQ(list->anchorRow, 5);
  EXPECT_EQ(recorder.changes, std::vector<int>{5});
  list->SetSelection({}, 3, false);
  EXPECT_EQ(list->currentRow, -1);
  EXPECT_EQ(list->selectedCount, 0u);
}

TEST(ListViewTest, ChangeItemSelectionAddsRemovesOrSelectsOne) {
  auto list = MakeList(6);
  Recorder recorder;
  recorder.Attach(*list);
  list->SetSelection({1, 3}, 3, false);
  list->ChangeItemSelection(4, true, false);
  EXPECT_EQ(list->SelectedIndices(), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(list->currentRow, 4);
  EXPECT_EQ(list->anchorRow, 4);
  list->ChangeItemSelection(4, false, true);
  EXPECT_EQ(list->SelectedIndices(), (std::vector<int>{1, 3}));
  EXPECT_EQ(list->currentRow, 1);
  list->ChangeItemSelection(5, false, false);
  EXPECT_EQ(list->SelectedIndices(), std::vector<int>{5});
  list->ChangeItemSelection(6, true, false);
  EXPECT_EQ(list->SelectedIndices(), std::vector<int>{5});
  EXPECT_EQ(recorder.changes, (std::vector<int>{4, 1, 5}));
}

TEST(ListViewTest, SnapshotRestoresTheSelectionBeforeAPress) {
  auto list = MakeList(10);
  EXPECT_FALSE(list->RestoreSelectionSnapshot());
  list->SetSelection({2, 4}, 4, false);
  list->SaveSelectionSnapshot();
  list->SelectIndex(7, false);
  Recorder recorder;
  recorder.Attach(*list);
  EXPECT_TRUE(list->RestoreSelectionSnapshot());
  EXPECT_EQ(list->SelectedIndices(), (std::vector<int>{2, 4}));
  EXPECT_EQ(list->currentRow, 4);
  EXPECT_EQ(recorder.changes, std::vector<int>{4});
  EXPECT_FALSE(list->RestoreSelectionSnapshot());

  list->SaveSelectionSnapshot();
  EXPECT_TRUE(list->RestoreSelectionSnapshot());
  EXPECT_EQ(recorder.changes, std::vector<int>{4}) << "an unchanged selection is not announced";
}

TEST(ListViewTest, SnapshotAfterShrinkingDropsCutRows) {
  auto list = MakeList(10);
  list->SetSelection({1, 8}, 8, false);
  list->SaveSelectionSnapshot();
  list->SetItemCount(5);
  EXPECT_TRUE(list->RestoreSelectionSnapshot());
  EXPECT_EQ(list->currentRow, -1);
  EXPECT_EQ(list->anchorRow, -1);
  EXPECT_EQ(list->selectedCount, 1u);
  EXPECT_EQ(list->SelectedIndices(), std::vector<int>{1});
}

TEST(ListViewTest, ActivateIndexPrefersTheModifierCallback) {
  auto list = MakeList(4);
  std::vector<int> plain;
  std::vector<std::uint32_t> modifiers;
  list->onActivate = [&](int row) { plain.push_back(row); };
  list->onActivateWithModifiers = [&](int row, std::uint32_t mods) {
    modifiers.push_back(mods);
    EXPECT_EQ(row, 2);
  };
  list->ActivateIndex(2);
  EXPECT_EQ(modifiers, std::vector<std::uint32_t>{0});
  EXPECT_TRUE(plain.empty());
  EXPECT_EQ(list->currentRow, 2);
  list->onActivateWithModifiers = nullptr;
  list->ActivateIndex(4);
  list->ActivateIndex(1);
  EXPECT_EQ(plain, std::vector<int>{1});
}

TEST(ListViewTest, AnOwnerMayDropTheListInsideTheSelectionCallback) {
  auto list = MakeList(3);
  std::weak_ptr<ListView> watch = list;
  list->onSelectionChanged = [&list](int) { list.reset(); };
  ListView* raw = list.get();
  raw->SelectIndex(1, true);
  EXPECT_TRUE(watch.expired());
}

TEST(ListViewTest, EmptyTextAndSortIndicator) {
  ListView list;
  list.dirtyFlags = 0;
  list.SetEmptyText(u"");
  EXPECT_EQ(list.dirtyFlags & kDirtyRepaint, 0u);
  list.SetEmptyText(u"No media");
  EXPECT_EQ(list.emptyText, u"No media");
  EXPECT_NE(list.dirtyFlags & kDirtyRepaint, 0u);
  list.SetSortIndicator(u"duration", false);
  EXPECT_EQ(list.sortColumnKey, u"duration");
  EXPECT_FALSE(list.sortAscending);
}

}  // namespace
}  // namespace qz::ui
