#pragma once
// The GPU back end of one window: it owns the window's drawing surface (an
// EGL window surface, or an offscreen target when there is no window), the
// one instanced-quad pipeline that draws every display list, the table of
// image textures and the glyph and icon coverage provider. The paint
// context opens a frame (BeginFrame), paints into the returned display list
// and hands it back (RenderFrame), which draws it and presents.
//
// UI thread of the window only; the device behind it is shared with every
// other window and worker (each back end has its own GL context).
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "gpu/graphics_device.h"
#include "ui/render/coverage_provider.h"
#include "ui/render/display_list.h"
#include "ui/render/instance_builder.h"

namespace qz::ui::render {

// Device-error codes kept as the back end's last error. Besides these, a
// lost GL context reports its reset status (0x8253..0x8255).
inline constexpr std::uint32_t kDeviceRemoved = 0x887A0005;
inline constexpr std::uint32_t kDeviceHung = 0x887A0006;
inline constexpr std::uint32_t kDeviceReset = 0x887A0007;
inline constexpr std::uint32_t kDriverInternalError = 0x887A0020;
inline constexpr std::uint32_t kOutOfMemory = 0x8007000E;

struct TimingSummary {
  double p50 = 0.0;
  double p99 = 0.0;
  double max = 0.0;
  std::uint64_t count = 0;
};

// A bounded window of durations in milliseconds (the newest 4,096).
class TimingWindow {
 public:
  static constexpr std::size_t kCapacity = 4096;
  void Add(double milliseconds);
  TimingSummary Summary() const;

 private:
  std::vector<double> values_;
  std::size_t next_ = 0;  // oldest entry once full
};

// The coverage provider as the back end drives it: it keeps its atlas in a
// GL texture of the device and uploads what the frame placed.
class GpuCoverageProvider : public CoverageProvider {
 public:
  virtual bool Initialize(qz::ui::GraphicsDevice& device) = 0;
  virtual bool IsReady() = 0;
  virtual void BeginFrame() = 0;
  // Uploads the rectangles placed since the last upload; needs the back
  // end's context current.
  virtual void UploadAtlas() = 0;
  // Raised whenever the atlas was reset.
  virtual std::uint32_t AtlasGeneration() = 0;
  // The GL texture holding the coverage (red channel), 0 when none.
  virtual unsigned int AtlasTexture() = 0;
};

struct GpuImageSlot {
  unsigned int texture = 0;  // GL name; owned unless registered
  std::shared_ptr<qz::ui::GraphicsTexture> registered;
  std::uint64_t version = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint8_t inUse = 0;
  std::uint8_t halfFloat = 0;
  std::uint8_t updatable = 0;
  std::vector<std::uint8_t> pendingPixels;
  std::uint64_t releaseFrame = 0;  // 0 while the slot is live
};

class GpuBackend {
 public:
  static std::unique_ptr<GpuBackend> Create();
  ~GpuBackend();
  GpuBackend(const GpuBackend&) = delete;
  GpuBackend& operator=(const GpuBackend&) = delete;

  // Draws into X11 window `window` (0: an offscreen target of the same
  // size, for tests and captures) with `device`, or the shared device when
  // null. Sizes below 1 count as 1. False, and no device kept, on failure.
  bool Initialize(unsigned long window, std::shared_ptr<qz::ui::GraphicsDevice> device, std::uint32_t width,
                  std::uint32_t height);
  void Destroy();

  // The process-wide device every window draws with, created on first use
  // and replaced once it reports loss.
  static std::shared_ptr<qz::ui::GraphicsDevice> AcquireSharedDevice();

  bool Resize(std::uint32_t width, std::uint32_t height);
  // True when the subpixel text setting changed.
  bool RefreshSubpixelSetting();
  // The desktop asks for subpixel (RGB) text: the X resource Xft.rgba is rgb.
  static bool SystemWantsClearType(void* xDisplay);
  void SetSyncInterval(std::uint32_t interval) { syncInterval_ = interval > 4 ? 4 : interval; }
  // The coverage provider (owned); initialised with the device when the back
  // end is (or at once when it already is).
  void SetCoverageProvider(std::unique_ptr<GpuCoverageProvider> provider);
  GpuCoverageProvider* CoverageProviderOrNull() { return coverage_.get(); }
  void ResetCoverageAtlas();

  // ---- Images: keys are the caller's; results are slot indices, -1 on
  // failure. 8-bit pixels are B, G, R, A; half-float pixels R, G, B, A
  // halves (linear light). Rows tightly packed, top row first.
  std::int32_t UploadImage(const void* key, const void* pixels, std::int32_t width, std::int32_t height,
                           std::uint64_t version, bool premultiplied, bool halfFloat);
  std::int32_t RegisterTexture(const void* key, std::shared_ptr<qz::ui::GraphicsTexture> texture,
                               std::int32_t width, std::int32_t height, std::uint64_t version, bool halfFloat);
  void ReleaseImage(const void* key);
  void ReleaseTexture(const void* key) { ReleaseImage(key); }

  // ---- Frames.
  // The display list to paint into, or null when the back end is not ready,
  // a frame is open or the previous frame is still on the GPU after 50 ms
  // (the frame is skipped).
  DisplayList* BeginFrame();
  void AbandonFrame(DisplayList* list);
  // Draws `list` and presents. False (the frame counted as failed, nothing
  // presented, nothing captured) when anything on the way failed.
  bool RenderFrame(DisplayList* list, const std::array<float, 4>& clearColor, float scale);

  // ---- Capture and read-back (B, G, R, A rows, top row first).
  void RequestCapture() { captureRequested_ = true; }
  bool TakeCapture(std::vector<std::uint8_t>* pixels, std::uint32_t* width, std::uint32_t* height);
  bool ReadBack(std::vector<std::uint8_t>* pixels, std::uint32_t* width, std::uint32_t* height);

  // ---- Status.
  bool IsReady() const;
  bool IsDeviceLost() const { return deviceLost_; }
  std::uint32_t LastError() const { return lastError_; }
  void MarkDeviceLost() {
    deviceLost_ = true;
    lastError_ = kDeviceRemoved;
  }
  // Device-removal codes mark the back end lost (last error: the device's
  // removal reason, else `code`); other failures change nothing.
  void HandleDeviceError(std::uint32_t code);
  std::uint32_t Width() const { return width_; }
  std::uint32_t Height() const { return height_; }
  bool SubpixelTextEnabled() const { return subpixelEnabled_; }
  std::uint64_t FrameCounter() const { return frameCounter_; }
  std::uint32_t SkippedFrameCount() const { return skippedFrames_; }
  std::uint32_t PresentedFrameCount() const { return presentedFrames_; }
  std::uint32_t FailedFrameCount() const { return failedFrames_; }
  std::uint32_t CaptureFailureCount() const { return captureFailures_; }
  std::uint32_t SlowPresentCount() const { return slowPresents_; }
  std::uint32_t AtlasResetCount() const { return atlasResets_; }
  std::uint64_t ReleasedSlotCount() const { return releasedSlots_; }
  std::uint32_t LastDroppedInstances() const { return lastDropped_; }
  std::uint64_t DroppedInstanceSum() const { return droppedSum_; }
  std::uint64_t DroppedDrawSum() const { return droppedDrawSum_; }
  double LastPresentMs() const { return lastPresentMs_; }
  TimingSummary BuildTimings() const { return buildTimes_.Summary(); }
  TimingSummary UploadTimings() const { return uploadTimes_.Summary(); }
  TimingSummary DrawTimings() const { return drawTimes_.Summary(); }
  TimingSummary PresentTimings() const { return presentTimes_.Summary(); }
  const std::vector<GpuImageSlot>& ImageSlots() const { return slots_; }
  // Textures made for images since creation (to tell uploads from copies).
  std::uint64_t ImageTexturesCreated() const { return texturesCreated_; }
  qz::ui::GraphicsDevice* Device() const { return device_.get(); }

  // Test hook: the next structured-buffer upload fails as if the GPU ran
  // out of memory.
  void FailNextBufferUploadForTesting() { failNextUpload_ = true; }

 private:
  GpuBackend() = default;
  GpuBackend& operator=(GpuBackend&&) = default;
  bool MakeContextCurrent();
  bool CreatePipeline();
  bool CreateOffscreenTarget();
  void BindBackBuffer();
  void ReleaseSlot(GpuImageSlot& slot);
  std::int32_t AllocateImageSlot(const void* key, GpuImageSlot slot);
  void Housekeeping();
  void FlushImageUploads();
  bool UploadStructuredBuffer(int which, const void* data, std::size_t count, std::size_t stride);
  bool EnsureLayerResources(bool withBackdrop);
  void CompositeLayer(const LayerRange& layer, float scale);
  bool CheckGl();

  std::shared_ptr<qz::ui::GraphicsDevice> device_;
  unsigned long window_ = 0;
  void* surface_ = nullptr;  // EGLSurface; none when offscreen
  void* context_ = nullptr;  // EGLContext, owned
  std::uint32_t width_ = 1;
  std::uint32_t height_ = 1;
  // The offscreen back buffer (window 0).
  unsigned int offscreenFramebuffer_ = 0;
  unsigned int offscreenTexture_ = 0;

  std::shared_ptr<void> programs_;  // compiled once per device
  unsigned int vertexArray_ = 0;
  unsigned int sampler_ = 0;
  unsigned int pointSampler_ = 0;
  unsigned int frameUniforms_ = 0;
  unsigned int layerUniforms_ = 0;
  unsigned int whiteTexel_ = 0;
  struct StructuredBuffer {
    unsigned int buffer = 0;
    std::size_t capacity = 0;  // elements
  };
  std::array<StructuredBuffer, 3> buffers_{};  // instances, matrices, colour matrices

  // Layer compositing.
  unsigned int layerFramebuffer_ = 0;
  unsigned int layerTexture_ = 0;
  unsigned int backdropFramebuffer_ = 0;
  unsigned int backdropTexture_ = 0;
  std::uint32_t layerWidth_ = 0;
  std::uint32_t layerHeight_ = 0;

  bool subpixelEnabled_ = false;
  std::uint32_t syncInterval_ = 1;
  std::uint32_t appliedSyncInterval_ = 0xffffffffu;
  double lastPresentMs_ = 0.0;

  std::unique_ptr<GpuCoverageProvider> coverage_;
  bool coverageInitialized_ = false;
  std::uint32_t atlasResets_ = 0;

  std::vector<GpuImageSlot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  std::unordered_map<const void*, std::uint32_t> slotOfKey_;
  std::uint64_t releasedSlots_ = 0;
  std::uint64_t texturesCreated_ = 0;

  DisplayList list_;
  InstanceBuilder builder_;
  bool inFrame_ = false;
  void* frameFence_ = nullptr;  // GLsync of the last presented frame
  std::uint64_t frameCounter_ = 0;
  bool deviceLost_ = false;
  std::uint32_t lastError_ = 0;
  std::uint32_t presentedFrames_ = 0;
  std::uint32_t skippedFrames_ = 0;
  std::uint32_t failedFrames_ = 0;
  std::uint32_t captureFailures_ = 0;
  std::uint32_t slowPresents_ = 0;
  std::uint32_t lastDropped_ = 0;
  std::uint64_t droppedSum_ = 0;
  std::uint64_t droppedDrawSum_ = 0;
  bool captureRequested_ = false;
  bool captureReady_ = false;
  std::vector<std::uint8_t> capturePixels_;
  std::uint32_t captureWidth_ = 0;
  std::uint32_t captureHeight_ = 0;
  TimingWindow drawTimes_, buildTimes_, uploadTimes_, presentTimes_;
  bool failNextUpload_ = false;
};

}  // namespace qz::ui::render
