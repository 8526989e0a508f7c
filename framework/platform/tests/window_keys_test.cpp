// The classification of key numbers and the placement record: pure
// functions and a window without a native window.
#include "ui/virtual_keys.h"

#include <gtest/gtest.h>

#include "platform/taskbar_progress.h"
#include "platform/top_level_window.h"

namespace qz::ui {
namespace {

TEST(WindowKeyTableTest, ClassifiesModifierAndNavigationKeys) {
  for (const std::int32_t key : {0x10, 0x11, 0x12, 0x5B, 0x5C, 0xA0, 0xA1, 0xA2, 0xA3}) {
    EXPECT_TRUE(IsModifierKey(key)) << key;
  }
  for (const std::int32_t key : {0xA4, 0xA5, 0x41, 0x09, 0x14}) EXPECT_FALSE(IsModifierKey(key)) << key;
  for (const std::int32_t key : {0x09, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28, 0x75}) {
    EXPECT_TRUE(IsNavigationKey(key)) << key;
  }
  for (const std::int32_t key : {0x20, 0x2D, 0x2E, 0x74, 0x76, 0x1B, 0x0D}) EXPECT_FALSE(IsNavigationKey(key)) << key;
}

TEST(WindowPlacementRecordTest, NeedsAPositionAndASize) {
  EXPECT_FALSE(MakeWindowPlacement(0, 0, 800, 600, false).valid);
  EXPECT_TRUE(MakeWindowPlacement(0, 10, 800, 600, false).valid);
  EXPECT_TRUE(MakeWindowPlacement(-20, 0, 800, 600, true).valid);
  EXPECT_FALSE(MakeWindowPlacement(10, 10, 0, 600, false).valid);
  EXPECT_FALSE(MakeWindowPlacement(10, 10, 800, -1, false).valid);
  const WindowPlacement placement = MakeWindowPlacement(10, 20, 800, 600, true);
  EXPECT_EQ(placement.rect.x, 10);
  EXPECT_EQ(placement.rect.y, 20);
  EXPECT_EQ(placement.rect.width, 800);
  EXPECT_EQ(placement.rect.height, 600);
  EXPECT_TRUE(placement.maximized);
}

TEST(WindowPlacementRecordTest, WindowsWithoutANativeWindowAnswerEmpty) {
  TopLevelWindow window;
  EXPECT_EQ(window.OuterSize(), (Size{1400.0f, 900.0f}));
  EXPECT_FALSE(window.Placement().valid);
  EXPECT_EQ(window.ClientRectToScreen(Rect{1, 2, 3, 4}), PixelRect{});
  EXPECT_FALSE(window.IsHidden());
  EXPECT_FALSE(window.IsForeground());
  // Taskbar progress is kept (the launcher's side: taskbar_progress_test).
  class Ignore : public platform::LauncherEntry {
    void Update(const platform::LauncherProgress&) override {}
  };
  const std::shared_ptr<platform::LauncherEntry> previous = platform::InstallLauncherEntry(std::make_shared<Ignore>());
  window.SetTaskbarProgress(1, 0.5f);
  EXPECT_EQ(window.TaskbarProgressState(), 1);
  EXPECT_FLOAT_EQ(window.TaskbarProgressValue(), 0.5f);
  window.SetTaskbarProgress(1, 0.5002f);
  EXPECT_FLOAT_EQ(window.TaskbarProgressValue(), 0.5f) << "a change below 0.0005 is no change";
  window.SetTaskbarProgress(1, 0.501f);
  EXPECT_FLOAT_EQ(window.TaskbarProgressValue(), 0.501f);
  window.SetTaskbarProgress(2, 7.0f);
  EXPECT_FLOAT_EQ(window.TaskbarProgressValue(), 1.0f);
  platform::InstallLauncherEntry(previous);
}

}  // namespace
}  // namespace qz::ui
