#pragma once
// The interface's way to the application's graphics device: the UI core's
// GraphicsDeviceProvider over a GraphicsDevice, so that the device layer
// itself knows nothing of the interface.
//
// Threads: those of GraphicsDeviceProvider (the UI thread).
#include "gpu_device/graphics_device.h"
#include "ui/render/graphics_device_provider.h"

namespace qz::ui {

// Forwards to a device the application owns (a plain pointer); with no
// device it answers null or false.
class UiDeviceBridge final : public GraphicsDeviceProvider {
 public:
  explicit UiDeviceBridge(GraphicsDevice* device) : device_(device) {}
  void* NativeDevice() override { return device_ ? device_->NativeDevice() : nullptr; }
  [[nodiscard]] bool TryBeginExclusiveUse(int timeoutMicroseconds) override {
    return device_ && device_->TryBeginExclusiveUse(timeoutMicroseconds);
  }
  [[nodiscard]] bool TryBeginExclusiveUseNow() override { return device_ && device_->TryBeginExclusiveUseNow(); }
  void EndExclusiveUse() override {
    if (device_) device_->EndExclusiveUse();
  }

 private:
  GraphicsDevice* device_;
};

}  // namespace qz::ui
