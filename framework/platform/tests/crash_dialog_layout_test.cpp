#include "platform/crash_dialog_layout.h"

#include <gtest/gtest.h>

namespace qz::platform {
namespace {

constexpr std::array<float, kCrashDialogButtons> kLabels = {70.0f, 100.0f, 110.0f, 120.0f, 50.0f};

TEST(CrashDialogLayoutTest, OneRowOnALargeScreen) {
  const CrashDialogLayout layout = LayoutCrashDialog(kLabels, 40.0f, false, Rect{0, 0, 1920, 1080});
  EXPECT_EQ(layout.window.width, 960.0f);
  EXPECT_EQ(layout.window.height, 680.0f);
  EXPECT_EQ(layout.window.x, 480.0f);
  EXPECT_EQ(layout.window.y, 200.0f);
  EXPECT_EQ(layout.rows, 1);
  // 98, 128, 138, 148 and 96 wide, 8 apart from x 16.
  const float xs[] = {16, 122, 258, 404, 560};
  for (int i = 0; i < kCrashDialogButtons; ++i) {
    EXPECT_EQ(layout.buttons[i].x, xs[i]) << i;
    EXPECT_EQ(layout.buttons[i].y, 680.0f - 16.0f - 30.0f) << i;
  }
  EXPECT_EQ(layout.close.x, 960.0f - 16.0f - 96.0f);
  EXPECT_EQ(layout.close.y, 680.0f - 46.0f);
  EXPECT_EQ(layout.report.y, 96.0f);
  EXPECT_EQ(layout.report.height, 634.0f - 8.0f - 96.0f);
  EXPECT_EQ(layout.heading.width, 880.0f);
}

TEST(CrashDialogLayoutTest, NarrowScreensWrapTheButtonsAndShortenTheReport) {
  const CrashDialogLayout wide = LayoutCrashDialog(kLabels, 40.0f, false, Rect{0, 0, 1920, 1080});
  // 540 wide: 540 - 32 - 96 - 8 = 404 for the buttons of a row.
  const CrashDialogLayout narrow = LayoutCrashDialog(kLabels, 40.0f, false, Rect{0, 0, 600, 800});
  EXPECT_EQ(narrow.window.width, 540.0f);
  EXPECT_EQ(narrow.window.height, 680.0f);
  EXPECT_EQ(narrow.rows, 2);
  EXPECT_EQ(narrow.buttons[kOpenReportFolder].x, 16.0f);  // 98 + 128 + 138 + 16 fit; the fourth wraps
  EXPECT_EQ(narrow.buttons[kOpenReportFolder].y, narrow.buttons[kCopyDetails].y + 38.0f);
  EXPECT_EQ(narrow.buttons[kGetHelp].y, narrow.buttons[kOpenReportFolder].y);
  EXPECT_EQ(narrow.report.height, wide.report.height - 38.0f);
  EXPECT_EQ(narrow.close.y, 680.0f - 46.0f);
  EXPECT_EQ(narrow.close.x, 540.0f - 16.0f - 96.0f);
}

TEST(CrashDialogLayoutTest, AHiddenHelpButtonTakesNoPlace) {
  const CrashDialogLayout layout = LayoutCrashDialog(kLabels, 40.0f, true, std::nullopt);
  EXPECT_EQ(layout.buttons[kGetHelp].width, 0.0f);
  EXPECT_EQ(layout.window.width, 960.0f);  // 1280 by 800 stands in for the work area
  EXPECT_EQ(layout.window.height, 680.0f);
  // 720 wide: 584 for a row, which holds the four (536) but not the five (640).
  const CrashDialogLayout withHelp = LayoutCrashDialog(kLabels, 40.0f, false, Rect{0, 0, 800, 900});
  const CrashDialogLayout withoutHelp = LayoutCrashDialog(kLabels, 40.0f, true, Rect{0, 0, 800, 900});
  EXPECT_EQ(withHelp.rows, 2);
  EXPECT_EQ(withoutHelp.rows, 1);
  EXPECT_EQ(withoutHelp.report.height, withHelp.report.height + 38.0f);
}

}  // namespace
}  // namespace qz::platform
