// GpuBackend as the Renderer's back end: device state, the device gate, the
// statistics record, and the factory that the window layer installs.
#include <algorithm>
#include <climits>

#include "gpu/gpu_backend.h"
#include "gpu/png_file.h"

namespace qz::ui::render {

std::uint32_t GpuBackend::DeviceRemovedReason() {
  if (deviceLost_) return lastError_;
  return device_ ? device_->DeviceRemovedReason() : 0;
}

VideoMemoryStatus GpuBackend::QueryVideoMemory() {
  VideoMemoryStatus status;
  if (!device_) return status;
  const qz::ui::VideoMemoryInfo info = device_->QueryVideoMemoryInfo();
  if (!info.valid) return status;
  status.valid = true;
  status.currentUsage = info.currentUsage;
  status.budget = info.budget;
  return status;
}

bool GpuBackend::BeginDeviceUse(std::int64_t timeoutMicroseconds) {
  qz::ui::GraphicsDevice* device = device_ ? device_.get() : boundDevice_.get();
  if (!device) return false;
  // The UI thread's way in: it never yields to workers, and a failed try
  // makes them yield to it.
  if (timeoutMicroseconds == 0) return device->TryBeginExclusiveUseNow();
  const std::int64_t limit = timeoutMicroseconds < 0 ? INT_MAX : std::min<std::int64_t>(timeoutMicroseconds, INT_MAX);
  return device->TryBeginExclusiveUse(static_cast<int>(limit));
}

void GpuBackend::EndDeviceUse() {
  qz::ui::GraphicsDevice* device = device_ ? device_.get() : boundDevice_.get();
  if (device) device->EndExclusiveUse();
}

std::uint32_t GpuBackend::MaxTextureDimension() const {
  if (device_) return device_->maxTextureDimension;
  return boundDevice_ ? boundDevice_->maxTextureDimension : 0;
}

RenderBackendStatistics GpuBackend::Statistics() const {
  RenderBackendStatistics statistics;
  statistics.framesPresented = presentedFrames_;
  statistics.framesDropped = skippedFrames_;
  statistics.framesRefused = failedFrames_;
  // The atlas goes up whole after each reset; placements between resets go
  // up with the frame that made them.
  statistics.atlasUploads = atlasResets_;
  // Nothing is deferred here: every command is drawn in its own frame or
  // dropped by the instance builder.
  statistics.commandsDeferred = 0;
  statistics.commandsUnsupported = droppedSum_;
  statistics.framesPartial = partialFrames_;
  statistics.pixelsDrawnLastFrame = lastDrawnPixels_;
  return statistics;
}

void InstallGpuBackend(GpuBackendOptions options) {
  auto shared = std::make_shared<const GpuBackendOptions>(std::move(options));
  SetRenderBackendFactory([shared](void* nativeDevice) -> std::unique_ptr<RenderBackend> {
    std::shared_ptr<qz::ui::GraphicsDevice> device;
    if (nativeDevice) {
      // A provider's device: the application's or the shared one. A device
      // this layer does not know cannot be drawn with.
      if (shared->device && shared->device->NativeDevice() == nativeDevice) {
        device = shared->device;
      } else if (auto current = GpuBackend::SharedDeviceIfCreated();
                 current && current->NativeDevice() == nativeDevice) {
        device = std::move(current);
      }
    } else {
      device = GpuBackend::AcquireSharedDevice();
    }
    if (!device) return nullptr;
    std::unique_ptr<GpuBackend> backend = GpuBackend::Create();
    backend->BindDevice(std::move(device));
    if (shared->makeCoverage) backend->SetCoverageProvider(shared->makeCoverage());
    return backend;
  });
  SetPngWriter(&qz::ui::SavePngFile);
}

}  // namespace qz::ui::render
