#include "gpu/ui_device_bridge.h"

#include <gtest/gtest.h>

namespace qz::ui {
namespace {

TEST(UiDeviceBridgeTest, WithoutADeviceAnswersNothing) {
  UiDeviceBridge bridge(nullptr);
  EXPECT_EQ(bridge.NativeDevice(), nullptr);
  EXPECT_FALSE(bridge.TryBeginExclusiveUse(10));
  EXPECT_FALSE(bridge.TryBeginExclusiveUseNow());
  bridge.EndExclusiveUse();
}

}  // namespace
}  // namespace qz::ui
