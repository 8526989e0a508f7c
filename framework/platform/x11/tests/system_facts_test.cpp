// The reports' system facts on the X server: the backend adds the monitors.
#include <gtest/gtest.h>

#include "platform/system/system_info.h"

namespace qz::platform {
namespace {

TEST(X11SystemFactsTest, TheMonitorsOfTheServerAreListed) {
  const SystemInfo info = CollectSystemInfo();
  ASSERT_FALSE(info.displays.empty()) << "the test's X server has a screen";
  int primaries = 0;
  for (const DisplayInfo& display : info.displays) {
    EXPECT_GT(display.width, 0);
    EXPECT_GT(display.height, 0);
    EXPECT_GE(display.scalePercent, 100);
    primaries += display.primary ? 1 : 0;
  }
  EXPECT_LE(primaries, 1);
  const std::u16string section = FormatSystemSection(info);
  EXPECT_NE(section.find(u"  Display 1: "), std::u16string::npos);
  // Only what the sources say: no displays.
  EXPECT_TRUE(CollectSystemInfo(SystemSources{}).displays.empty());
}

}  // namespace
}  // namespace qz::platform
