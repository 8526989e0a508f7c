// The dock manager's panels, panel state and remembered positions.
#include <gtest/gtest.h>

#include "docking/dock_manager.h"

namespace qz::ui::dock {
namespace {

using platform::Json;
using Ids = std::vector<std::u16string>;

// A panel that saves a number when it has one and records what it is told.
class StatePanel : public DockablePanel {
 public:
  explicit StatePanel(std::u16string id) : DockablePanel(id, id) {}
  Json SavePanelState() override { return value >= 0 ? Json::Object().Set("value", value) : Json(); }
  void RestorePanelState(const Json& state) override { restored.push_back(state); }
  void ResetPanelState() override { ++resets; }
  int value = -1;
  std::vector<Json> restored;
  int resets = 0;
};

class DockManagerTest : public ::testing::Test {
 protected:
  DockManagerTest() {
    registry.panels.push_back(Descriptor(u"media", {true, true, true, true}, false));
    registry.panels.push_back(Descriptor(u"viewer", {true, false, false, true}, true));
    registry.panels.push_back({u"broken", u"Broken", [] { return std::shared_ptr<DockablePanel>(); }, {}, false});
    registry.panels.push_back({u"empty", u"Empty", nullptr, {}, false});
    manager.SetRegistry(&registry);
  }
  PanelDescriptor Descriptor(std::u16string id, PanelOptions options, bool verbatim) {
    return {id, u"Title of " + id,
            [this, id] {
              ++made;
              return std::make_shared<StatePanel>(id);
            },
            options, verbatim};
  }
  StatePanel& Held(std::u16string_view id) { return static_cast<StatePanel&>(*manager.FindPanel(id)); }

  PanelRegistry registry;
  DockManager manager;
  int made = 0;
};

TEST_F(DockManagerTest, PanelsAreMadeOnceOnDemand) {
  EXPECT_EQ(manager.FindPanel(u"media"), nullptr) << "finding never makes";
  auto media = manager.EnsurePanel(u"media");
  ASSERT_NE(media, nullptr);
  EXPECT_EQ(manager.EnsurePanel(u"media"), media);
  EXPECT_EQ(manager.FindPanel(u"media"), media);
  EXPECT_EQ(made, 1);
  EXPECT_FALSE(media->VerbatimTitle());
  EXPECT_TRUE(manager.EnsurePanel(u"viewer")->VerbatimTitle()) << "the descriptor's flag is handed on";
  for (const char16_t* id : {u"broken", u"empty", u"unknown", u"Media"}) EXPECT_EQ(manager.EnsurePanel(id), nullptr);

  DockManager bare;
  EXPECT_EQ(bare.EnsurePanel(u"media"), nullptr) << "no registry, no panels";
}

TEST_F(DockManagerTest, OptionsAndTitles) {
  const PanelOptions viewer = manager.PanelOptionsFor(u"viewer");
  EXPECT_FALSE(viewer.floatable);
  EXPECT_FALSE(viewer.closable);
  const PanelOptions unknown = manager.PanelOptionsFor(u"unknown");
  EXPECT_TRUE(unknown.movable && unknown.floatable && unknown.closable && unknown.tabbable);
  EXPECT_EQ(registry.TitleFor(u"media"), u"Title of media");
  EXPECT_EQ(registry.TitleFor(u"unknown"), u"unknown");
}

TEST_F(DockManagerTest, PanelStatesRoundTrip) {
  ASSERT_NE(manager.EnsurePanel(u"media"), nullptr);
  ASSERT_NE(manager.EnsurePanel(u"viewer"), nullptr);
  Held(u"media").value = 7;
  const Json states = manager.CapturePanelStates();
  EXPECT_EQ(Json::Size(&states), 1u) << "a null state is left out";
  EXPECT_EQ(Json::Int64Or(Json::Member(Json::Member(&states, "media"), "value"), 0), 7);

  manager.RestorePanelStates(states);
  ASSERT_EQ(Held(u"media").restored.size(), 1u);
  EXPECT_EQ(Held(u"media").restored[0], *Json::Member(&states, "media"));
  ASSERT_EQ(Held(u"viewer").restored.size(), 1u);
  EXPECT_TRUE(Held(u"viewer").restored[0].IsNull()) << "no member: a null value";

  manager.RestorePanelStates(Json(5));
  EXPECT_TRUE(Held(u"media").restored.back().IsNull()) << "not an object: null for everyone";

  manager.ResetPanelStates();
  EXPECT_EQ(Held(u"media").resets, 1);
  EXPECT_EQ(Held(u"viewer").resets, 1);
}

TEST_F(DockManagerTest, RememberedPositions) {
  EXPECT_EQ(manager.RememberedAnchor(u"a"), u"");
  EXPECT_EQ(manager.RememberedZone(u"a"), DockZone::Center);
  EXPECT_EQ(manager.RememberedRatio(u"a"), 0.5f);
  EXPECT_FALSE(manager.RememberedBefore(u"a"));

  manager.RememberDockPosition(u"a", u"a", true, DockZone::Left, 0.3f);
  manager.RememberDockPosition(u"", u"b", true, DockZone::Left, 0.3f);
  manager.RememberDockPosition(u"a", u"", true, DockZone::Left, 0.3f);
  EXPECT_EQ(manager.RememberedAnchor(u"a"), u"") << "nothing recorded";

  manager.RememberDockPosition(u"a", u"b", true, DockZone::Left, 0.3f);
  manager.RememberDockPosition(u"c", u"b", false, DockZone::Bottom, 0.7f);
  manager.RememberDockPosition(u"b", u"d", false, DockZone::Right, 0.6f);
  EXPECT_EQ(manager.RememberedAnchor(u"a"), u"b");
  EXPECT_TRUE(manager.RememberedBefore(u"a"));
  EXPECT_EQ(manager.RememberedZone(u"c"), DockZone::Bottom);
  EXPECT_FLOAT_EQ(manager.RememberedRatio(u"c"), 0.7f);

  // Forgetting b drops its own position and every position anchored on it.
  manager.ForgetDockPosition(u"b");
  for (const char16_t* id : {u"a", u"b", u"c"}) EXPECT_EQ(manager.RememberedAnchor(id), u"");
}

TEST_F(DockManagerTest, PlaceTabNearAnchorKeepsTheShownPanel) {
  struct Case {
    bool before;
    Ids expected;
    int active;
  };
  // x was appended at the end; its anchor is b; c is shown.
  const Case cases[] = {{true, {u"a", u"x", u"b", u"c"}, 3}, {false, {u"a", u"b", u"x", u"c"}, 3}};
  for (const auto& c : cases) {
    auto group = MakeTabsNode({u"a", u"b", u"c", u"x"}, 2);
    group->cache.tabWidths = {1, 2, 3, 4};
    manager.RememberDockPosition(u"x", u"b", c.before, DockZone::Center, 0.5f);
    manager.PlaceTabNearAnchor(*group, u"x");
    EXPECT_EQ(group->panels, c.expected);
    EXPECT_EQ(group->ActivePanelId(), u"c");
    EXPECT_EQ(group->active, c.active);
    EXPECT_TRUE(group->cache.tabWidths.empty());
  }
  // Without the anchor in the group nothing moves.
  auto group = MakeTabsNode({u"a", u"x"}, 0);
  manager.RememberDockPosition(u"x", u"zz", true, DockZone::Center, 0.5f);
  manager.PlaceTabNearAnchor(*group, u"x");
  EXPECT_EQ(group->panels, (Ids{u"a", u"x"}));
}

TEST_F(DockManagerTest, FloatingWindowKeysGoToTheHandler) {
  EXPECT_FALSE(manager.HandleFloatingWindowKey({}, true)) << "no handler";
  std::vector<std::int32_t> keys;
  manager.keyHandler = [&](const KeyEvent& event, bool down) {
    keys.push_back(event.virtualKey);
    return down;
  };
  KeyEvent key;
  key.virtualKey = 65;
  EXPECT_TRUE(manager.HandleFloatingWindowKey(key, true));
  EXPECT_FALSE(manager.HandleFloatingWindowKey(key, false));
  EXPECT_EQ(keys, (std::vector<std::int32_t>{65, 65}));
}

}  // namespace
}  // namespace qz::ui::dock
