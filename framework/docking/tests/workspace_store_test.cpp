// The workspace store: built-ins, normalised window lists, the workspaces
// file of each version with its backup, and the store's edits.
#include <gtest/gtest.h>

#include "docking/layout_document.h"
#include "docking/workspace_store.h"
#include "foundation/atomic_file.h"
#include "testing/test_support.h"

namespace qz::ui::dock {
namespace {

using platform::Json;
using platform::JsonDocumentOutcome;
using Ids = std::vector<std::u16string>;

DockNodePtr Tabs(Ids ids) { return MakeTabsNode(std::move(ids), 0); }

DockNodePtr EditLayout() { return MakeSplitNode(false, 0.3f, Tabs({u"media"}), Tabs({u"viewer", u"inspector"})); }
DockNodePtr ColorLayout() { return Tabs({u"scopes"}); }

WorkspaceWindow Window(DockNodePtr layout, bool main, std::int32_t width = 0, std::int32_t height = 0) {
  WorkspaceWindow w;
  w.layout = std::move(layout);
  w.main = main;
  w.x = 10;
  w.y = 20;
  w.width = width;
  w.height = height;
  return w;
}

WorkspaceWindowList List(std::vector<WorkspaceWindow> windows) { return windows; }

Ids IdsOf(const WorkspaceWindow& w) {
  Ids ids;
  CollectPanelIds(w.layout.get(), ids);
  return ids;
}

class WorkspaceStoreTest : public test::TempFolderTest {
 protected:
  WorkspaceStoreTest() : TempFolderTest("workspaces") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    store_.SetBuiltInWorkspaces({{u"Edit", EditLayout}, {u"Color", ColorLayout}, {u"Empty", nullptr}});
    store_.ResetToBuiltIns();
  }
  void WriteFile(const std::filesystem::path& path, std::string_view text) {
    ASSERT_TRUE(test::WriteFileBytes(path, text));
  }
  std::filesystem::path File() const { return dir_ / "workspaces.json"; }
  std::filesystem::path Backup() const { return platform::BackupPath(File()); }

  WorkspaceStore store_;
};

TEST_F(WorkspaceStoreTest, BuiltInsWithAFactoryBecomeEntries) {
  ASSERT_EQ(store_.Workspaces().size(), 2u) << "a built-in without a factory makes no entry";
  const WorkspaceEntry* edit = store_.Find(u"Edit");
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->builtIn);
  ASSERT_EQ(edit->windows.size(), 1u);
  EXPECT_TRUE(edit->windows[0].main);
  EXPECT_TRUE(SameLayout(edit->currentWindows[0].layout.get(), EditLayout().get()));
  EXPECT_NE(edit->currentWindows[0].layout.get(), edit->windows[0].layout.get()) << "a deep copy";
  EXPECT_EQ(store_.Find(u"edit"), nullptr) << "names compare exactly";
}

TEST_F(WorkspaceStoreTest, AbsentNamesFallBackToTheFirstBuiltIn) {
  auto windows = store_.CurrentWindows(u"Nowhere");
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_TRUE(SameLayout(windows[0].layout.get(), EditLayout().get()));
  EXPECT_TRUE(SameLayout(store_.CurrentLayout(u"Nowhere").get(), EditLayout().get()));
  EXPECT_EQ(store_.SavedWindows(u"Nowhere").size(), 1u);
  EXPECT_TRUE(store_.CurrentPanelState(u"Nowhere").IsNull());

  WorkspaceStore bare;
  EXPECT_TRUE(bare.CurrentWindows(u"Edit").empty());
  EXPECT_EQ(bare.CurrentLayout(u"Edit"), nullptr);
}

TEST_F(WorkspaceStoreTest, WindowListsAreNormalised) {
  // The second window is marked main; a panel in two windows stays in the
  // first (main) one; a floating window that loses all its panels goes.
  store_.SetWorkspaceWindows(u"Mine", List({}));
  EXPECT_EQ(store_.Find(u"Mine"), nullptr) << "an empty list is ignored";

  WorkspaceWindowList list;
  list.push_back(Window(Tabs({u"a", u"b"}), false, 300, 200));
  list.push_back(Window(nullptr, true));
  list.push_back(Window(Tabs({u"c", u"a"}), true));
  list.push_back(Window(Tabs({u"b"}), true, 400, 300));
  list.push_back(Window(Tabs({u"d"}), false, 500, 400));
  store_.SetWorkspaceWindows(u"Mine", std::move(list));
  const WorkspaceEntry* mine = store_.Find(u"Mine");
  ASSERT_NE(mine, nullptr);
  EXPECT_FALSE(mine->builtIn);
  ASSERT_EQ(mine->windows.size(), 3u);
  EXPECT_EQ(IdsOf(mine->windows[0]), (Ids{u"c", u"a"}));
  EXPECT_TRUE(mine->windows[0].main);
  EXPECT_EQ(IdsOf(mine->windows[1]), Ids{u"b"});
  EXPECT_FALSE(mine->windows[1].main) << "only the first main window keeps the mark";
  EXPECT_EQ(IdsOf(mine->windows[2]), Ids{u"d"});
  EXPECT_FALSE(mine->windows[2].main);
  EXPECT_EQ(mine->currentWindows.size(), 3u);
}

TEST_F(WorkspaceStoreTest, SavesAndLoadsVersionThree) {
  WorkspaceWindowList list;
  list.push_back(Window(Tabs({u"a"}), true, 800, 600));
  list.push_back(Window(Tabs({u"b"}), false, 480, 320));
  list[1].maximizedPanel = u"b";
  store_.SetWorkspaceWindows(u"Mine", std::move(list));
  Json state = Json::Object();
  state.Set("a", Json::Object().Set("zoom", 2));
  store_.SetWorkspacePanelState(u"Mine", state);
  store_.SetCurrentPanelState(u"Edit", Json::Object().Set("media", 1));
  ASSERT_TRUE(store_.Save(File()).ok());

  Json doc;
  ASSERT_TRUE(Json::ReadFile(File(), &doc, Json::CancelFn(), 1 << 20).ok());
  EXPECT_EQ(Json::Int64Or(Json::Member(&doc, "version"), 0), 3);
  const Json* mine = Json::At(Json::Member(&doc, "workspaces"), 2);
  EXPECT_EQ(Json::StringView(Json::Member(mine, "name")), "Mine");
  const Json* mainWindow = Json::At(Json::Member(mine, "windows"), 0);
  EXPECT_FALSE(Json::Contains(mainWindow, "width")) << "the main window's bounds are not written";
  const Json* floating = Json::At(Json::Member(mine, "windows"), 1);
  EXPECT_EQ(Json::Int64Or(Json::Member(floating, "width"), 0), 480);
  EXPECT_EQ(Json::StringView(Json::Member(floating, "maximizedPanel")), "b");

  WorkspaceStore loaded;
  loaded.SetBuiltInWorkspaces({{u"Edit", EditLayout}, {u"Color", ColorLayout}});
  ASSERT_TRUE(loaded.Load(File()));
  EXPECT_EQ(loaded.LastLoad().outcome, JsonDocumentOutcome::Loaded);
  ASSERT_EQ(loaded.Workspaces().size(), 3u);
  const WorkspaceEntry* back = loaded.Find(u"Mine");
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->windows.size(), 2u);
  EXPECT_EQ(back->windows[1].width, 480);
  EXPECT_EQ(back->windows[1].maximizedPanel, u"b");
  EXPECT_EQ(back->windows[0].width, 0);
  EXPECT_EQ(*back->panelState, state);
  EXPECT_EQ(Json::Int64Or(Json::Member(loaded.Find(u"Edit")->currentPanelState.get(), "media"), 0), 1);
  EXPECT_EQ(loaded.Find(u"Edit")->panelState, nullptr);
  EXPECT_EQ(loaded.ToJson(), store_.ToJson());
}

TEST_F(WorkspaceStoreTest, VersionOneLoadsAsSingleWindowsAndSavesAsThree) {
  WriteFile(File(), R"({"version": 1, "workspaces": [
      {"name": "Edit", "builtIn": false, "layout": {"kind": "tabs", "panels": ["x"]},
       "currentLayout": {"kind": "tabs", "panels": ["y"]}, "panelState": {"x": 1}},
      {"name": "Old", "layout": {"kind": "tabs", "panels": ["z"]}},
      {"name": "", "layout": {"kind": "tabs", "panels": ["q"]}},
      {"name": "Broken", "layout": {"kind": "tabs"}},
      7]})");
  ASSERT_TRUE(store_.Load(File()));
  const WorkspaceEntry* edit = store_.Find(u"Edit");
  ASSERT_NE(edit, nullptr);
  EXPECT_TRUE(edit->builtIn) << "the file's builtIn mark is not read";
  EXPECT_EQ(IdsOf(edit->windows[0]), Ids{u"x"});
  EXPECT_EQ(IdsOf(edit->currentWindows[0]), Ids{u"y"});
  EXPECT_EQ(edit->panelState, nullptr) << "version 1 has no panel state";
  EXPECT_TRUE(SameLayout(store_.Find(u"Color")->windows[0].layout.get(), ColorLayout().get()));
  EXPECT_NE(store_.Find(u"Old"), nullptr);
  EXPECT_EQ(store_.Find(u"Broken"), nullptr);
  EXPECT_EQ(store_.Workspaces().size(), 3u);

  ASSERT_TRUE(store_.Save(File()).ok());
  const Json doc = store_.ToJson();
  EXPECT_EQ(Json::Int64Or(Json::Member(&doc, "version"), 0), 3);
  EXPECT_TRUE(Json::Contains(Json::At(Json::Member(&doc, "workspaces"), 0), "currentWindows"));
}

TEST_F(WorkspaceStoreTest, VersionTwoReadsWindowsAndPanelState) {
  WriteFile(File(), R"({"version": 2, "workspaces": [{"name": "Mine",
      "windows": [{"main": false, "layout": {"kind": "tabs", "panels": ["a"]}, "x": 1e12, "width": -5e12}],
      "currentWindows": "none",
      "panelState": {},
      "currentPanelState": {"a": 1}}]})");
  ASSERT_TRUE(store_.Load(File()));
  const WorkspaceEntry* mine = store_.Find(u"Mine");
  ASSERT_NE(mine, nullptr);
  ASSERT_EQ(mine->windows.size(), 1u);
  EXPECT_TRUE(mine->windows[0].main) << "a lone window becomes the main window";
  EXPECT_EQ(mine->windows[0].x, 2147483647);
  EXPECT_EQ(mine->windows[0].width, -2147483648);
  ASSERT_NE(mine->panelState, nullptr) << "an empty object is taken on load";
  EXPECT_TRUE(mine->currentPanelState->IsObject());
  EXPECT_EQ(Json::Size(mine->currentPanelState.get()), 0u) << "currentPanelState is read from version 3 only";
  const Json doc = store_.ToJson();
  EXPECT_FALSE(Json::Contains(Json::At(Json::Member(&doc, "workspaces"), 2), "panelState"))
      << "an empty state is not written back";
}

TEST_F(WorkspaceStoreTest, DamagedOrOldFilesFallBackToTheBackup) {
  const std::string good =
      R"({"version": 3, "workspaces": [{"name": "FromBackup", "windows": [{"main": true,
          "layout": {"kind": "tabs", "panels": ["a"]}}]}]})";
  const char* bad[] = {R"({"version": 0, "workspaces": []})", R"({"workspaces": []})", "{not json", "[]"};
  for (const char* text : bad) {
    store_.ResetToBuiltIns();
    WriteFile(File(), text);
    WriteFile(Backup(), good);
    ASSERT_TRUE(store_.Load(File())) << text;
    EXPECT_EQ(store_.LastLoad().outcome, JsonDocumentOutcome::RestoredFromBackup) << text;
    EXPECT_NE(store_.Find(u"FromBackup"), nullptr) << text;

    // Without a valid backup the store keeps what it had.
    store_.ResetToBuiltIns();
    WriteFile(File(), text);
    WriteFile(Backup(), text);
    EXPECT_FALSE(store_.Load(File())) << text;
    EXPECT_EQ(store_.Workspaces().size(), 2u) << text;
    EXPECT_EQ(store_.Find(u"FromBackup"), nullptr) << text;
  }
}

TEST_F(WorkspaceStoreTest, ANewerProgramsFileIsNeitherReplacedNorSavedOver) {
  const std::string newer = R"({"version": 4, "workspaces": [{"name": "Future"}], "future": true})";
  WriteFile(File(), newer);
  WriteFile(Backup(), R"({"version": 3, "workspaces": [{"name": "Old", "windows": [{"main": true,
      "layout": {"kind": "tabs", "panels": ["a"]}}]}]})");
  const std::string backupBefore = test::ReadFileBytes(Backup());

  store_.SetCurrentLayout(u"Edit", Tabs({u"changed"}));
  EXPECT_FALSE(store_.Load(File()));
  EXPECT_EQ(store_.LastLoad().outcome, JsonDocumentOutcome::TooNew);
  EXPECT_EQ(store_.Find(u"Old"), nullptr) << "the older backup is not read in its place";
  EXPECT_EQ(IdsOf(store_.Find(u"Edit")->currentWindows[0]), Ids{u"changed"}) << "the store is unchanged";

  const Status saved = store_.Save(File());
  EXPECT_EQ(saved.code(), ErrorCode::TooNew);
  EXPECT_EQ(test::ReadFileBytes(File()), newer);
  EXPECT_EQ(test::ReadFileBytes(Backup()), backupBefore);
  EXPECT_EQ(test::SortedEntryNames(dir_), (std::vector<std::string>{"workspaces.json", "workspaces.json.bak"}));

  // Another file is saved as usual.
  EXPECT_TRUE(store_.Save(dir_ / "other.json").ok());
}

TEST_F(WorkspaceStoreTest, BuiltInsCannotBeDeletedButCanBeRestored) {
  store_.SetCurrentLayout(u"Edit", Tabs({u"changed"}));
  store_.SetWorkspacePanelState(u"Edit", Json::Object().Set("k", 1));
  EXPECT_FALSE(store_.DeleteWorkspace(u"Edit"));
  EXPECT_FALSE(store_.DeleteWorkspace(u"Nowhere"));
  ASSERT_TRUE(store_.RestoreFactoryLayout(u"Edit"));
  const WorkspaceEntry* edit = store_.Find(u"Edit");
  EXPECT_TRUE(SameLayout(edit->currentWindows[0].layout.get(), EditLayout().get()));
  EXPECT_EQ(edit->panelState, nullptr);
  EXPECT_EQ(edit->currentPanelState, nullptr);

  store_.SetWorkspaceLayout(u"Mine", Tabs({u"a"}));
  EXPECT_FALSE(store_.RestoreFactoryLayout(u"Mine"));
  EXPECT_FALSE(store_.RestoreFactoryLayout(u"Nowhere"));
  ASSERT_TRUE(store_.DeleteWorkspace(u"Mine"));
  EXPECT_EQ(store_.Find(u"Mine"), nullptr);
}

TEST_F(WorkspaceStoreTest, CurrentArrangementAndRevert) {
  store_.SetWorkspacePanelState(u"Edit", Json::Object().Set("saved", 1));
  store_.SetCurrentLayout(u"Edit", Tabs({u"now"}));
  store_.SetCurrentPanelState(u"Edit", Json::Object().Set("current", 1));
  EXPECT_EQ(IdsOf(store_.CurrentWindows(u"Edit")[0]), Ids{u"now"});
  const Json current = store_.CurrentPanelState(u"Edit");
  EXPECT_TRUE(Json::Contains(&current, "current"));
  EXPECT_EQ(IdsOf(store_.SavedWindows(u"Edit")[0]), (Ids{u"media", u"viewer", u"inspector"}));

  ASSERT_TRUE(store_.RevertToSaved(u"Edit"));
  EXPECT_EQ(IdsOf(store_.CurrentWindows(u"Edit")[0]), (Ids{u"media", u"viewer", u"inspector"}));
  const Json reverted = store_.CurrentPanelState(u"Edit");
  EXPECT_TRUE(Json::Contains(&reverted, "saved"));
  EXPECT_FALSE(store_.RevertToSaved(u"Nowhere"));

  // An empty state clears both; a current layout for a new name makes a user
  // workspace with it saved and current.
  store_.SetWorkspacePanelState(u"Edit", Json::Object());
  EXPECT_TRUE(store_.CurrentPanelState(u"Edit").IsNull());
  store_.SetCurrentLayout(u"Fresh", Tabs({u"f"}));
  ASSERT_NE(store_.Find(u"Fresh"), nullptr);
  EXPECT_EQ(store_.Find(u"Fresh")->windows.size(), 1u);
}

TEST_F(WorkspaceStoreTest, EntriesWithoutWindowsAreNotWritten) {
  store_.SetBuiltInWorkspaces({{u"Edit", EditLayout}, {u"Nothing", [] { return DockNodePtr(); }}});
  store_.ResetToBuiltIns();
  ASSERT_NE(store_.Find(u"Nothing"), nullptr);
  EXPECT_TRUE(store_.Find(u"Nothing")->windows.empty());
  const Json doc = store_.ToJson();
  EXPECT_EQ(Json::Size(Json::Member(&doc, "workspaces")), 1u);
}

}  // namespace
}  // namespace qz::ui::dock
