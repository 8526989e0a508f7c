#pragma once
// The GPU back end of one window: it owns the window's drawing surface (an
// EGL window surface, or an offscreen target when there is no window), the
// instanced-quad pipeline that draws every display list (a program per
// instance shape, gpu_shaders.h), the table of image textures and the glyph
// and icon coverage provider. The paint context opens a frame (BeginFrame),
// paints into the returned display list and hands it back (RenderFrame),
// which draws it and presents.
//
// A frame is drawn only where it differs from the one before
// (frame_damage.h) when the surface's back buffer still holds an earlier
// frame: its buffer age says which (EGL_EXT_buffer_age), or the surface
// keeps its content across swaps (EGL_BUFFER_PRESERVED), or it is the
// offscreen target; otherwise, and for captures, the whole frame is drawn.
// Each frame's instances, matrices and constants go up once, into one
// persistently mapped buffer, and are drawn in as few draws as painting
// order allows (draw_plan.h).
//
// It is the Renderer's RenderBackend; InstallGpuBackend makes the Renderer
// create one for each window.
//
// UI thread of the window only (the thread that last initialised it; the
// frame, image and read-back calls check it); the device behind it is shared
// with every other window and worker (each back end has its own GL context).
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/check.h"
#include "gpu/draw_plan.h"
#include "gpu/frame_damage.h"
#include "gpu_device/graphics_device.h"
#include "ui/render/coverage_provider.h"
#include "ui/render/display_list.h"
#include "ui/render/instance_builder.h"
#include "ui/render/render_backend.h"

namespace qz::ui::render {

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
  [[nodiscard]] virtual bool Initialize(qz::ui::GraphicsDevice& device) = 0;
  virtual bool IsReady() = 0;
  virtual void BeginFrame() = 0;
  // Uploads the rectangles placed since the last upload; needs the back
  // end's context current. False when the coverage could not be drawn: the
  // frame that placed it must not be shown.
  [[nodiscard]] virtual bool UploadAtlas() = 0;
  // Raised whenever the atlas was reset.
  virtual std::uint32_t AtlasGeneration() = 0;
  // The GL texture holding the coverage (red channel), 0 when none.
  virtual unsigned int AtlasTexture() = 0;
};

struct GpuImageSlot {
  unsigned int texture = 0;  // GL name; owned unless registered
  std::shared_ptr<qz::ui::GraphicsTexture> registered;
  std::uint64_t version = 0;
  // Raised whenever the pixels may change (new slot, new version), so that
  // a frame that draws the slot again knows whether it drew the same.
  std::uint64_t contentStamp = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint8_t inUse = 0;
  std::uint8_t halfFloat = 0;
  std::uint8_t updatable = 0;
  std::vector<std::uint8_t> pendingPixels;
  std::uint64_t releaseFrame = 0;  // 0 while the slot is live
};

class GpuBackend final : public RenderBackend {
 public:
  static std::unique_ptr<GpuBackend> Create();
  ~GpuBackend() override;
  GpuBackend(const GpuBackend&) = delete;
  GpuBackend& operator=(const GpuBackend&) = delete;

  // Draws into X11 window `window` (0: an offscreen target of the same
  // size, for tests and captures) with `device`, or the shared device when
  // null. Sizes below 1 count as 1. False, and no device kept, on failure
  // (a device without shader storage buffers or direct state access among
  // them). A window surface takes the window's size.
  [[nodiscard]] bool Initialize(unsigned long window, std::shared_ptr<qz::ui::GraphicsDevice> device,
                                std::uint32_t width, std::uint32_t height);
  // The same with the device chosen by BindDevice (the shared device when
  // none was bound).
  [[nodiscard]] bool Initialize(unsigned long window, std::uint32_t width, std::uint32_t height) override;
  void BindDevice(std::shared_ptr<qz::ui::GraphicsDevice> device) { boundDevice_ = std::move(device); }
  void Destroy();

  // The process-wide device every window draws with, created on first use
  // and replaced once it reports loss.
  [[nodiscard]] static std::shared_ptr<qz::ui::GraphicsDevice> AcquireSharedDevice();
  // That device when it exists, without creating one.
  static std::shared_ptr<qz::ui::GraphicsDevice> SharedDeviceIfCreated();

  [[nodiscard]] bool Resize(std::uint32_t width, std::uint32_t height) override;
  // True when the subpixel text setting changed.
  bool RefreshSubpixelSetting() override;
  // The desktop asks for subpixel (RGB) text: the X resource Xft.rgba is rgb.
  static bool SystemWantsClearType(void* xDisplay);
  void SetSyncInterval(std::uint32_t interval) override { syncInterval_ = interval > 4 ? 4 : interval; }
  // The coverage provider (owned); initialised with the device when the back
  // end is (or at once when it already is).
  void SetCoverageProvider(std::unique_ptr<GpuCoverageProvider> provider);
  GpuCoverageProvider* CoverageProviderOrNull() { return coverage_.get(); }
  void ResetCoverageAtlas() override;

  // ---- Images: keys are the caller's; results are slot indices, -1 on
  // failure. 8-bit pixels are B, G, R, A; half-float pixels R, G, B, A
  // halves (linear light). Rows tightly packed, top row first.
  [[nodiscard]] std::int32_t UploadImage(const void* key, const void* pixels, std::int32_t width, std::int32_t height,
                                         std::uint64_t version, bool premultiplied, bool halfFloat) override;
  // The texture must be a 2D texture of this device's share group of exactly
  // width x height, BGRA8 or RGB10A2.
  [[nodiscard]] std::int32_t RegisterTexture(const void* key, std::shared_ptr<qz::ui::GraphicsTexture> texture,
                                             std::int32_t width, std::int32_t height, std::uint64_t version,
                                             bool halfFloat) override;
  void ReleaseImage(const void* key) override;
  void ReleaseTexture(const void* key) { ReleaseImage(key); }

  // ---- Frames.
  // The display list to paint into, or null when the back end is not ready,
  // a frame is open or the previous frame is still on the GPU after 50 ms
  // (the frame is skipped).
  [[nodiscard]] DisplayList* BeginFrame() override;
  void AbandonFrame(DisplayList* list) override;
  // Draws `list` and presents. False (the frame counted as failed, nothing
  // presented, nothing captured) when anything on the way failed.
  [[nodiscard]] bool RenderFrame(DisplayList* list, const std::array<float, 4>& clearColor, float scale) override;

  // The next frame is drawn whole: what the surface shows may not be the
  // last frame any more (an exposed window).
  void InvalidateContent() override { damage_.Invalidate(); }

  // ---- Capture and read-back (B, G, R, A rows, top row first). A capture
  // belongs to the frame that asked for it: the next frame drops it, and
  // the frame that takes one is drawn whole.
  void RequestCapture() override { captureRequested_ = true; }
  [[nodiscard]] bool TakeCapture(std::vector<std::uint8_t>* pixels, std::uint32_t* width,
                                 std::uint32_t* height) override;
  [[nodiscard]] bool ReadBack(std::vector<std::uint8_t>* pixels, std::uint32_t* width, std::uint32_t* height) override;

  // ---- Status.
  bool IsReady() const override;
  bool IsDeviceLost() const override { return deviceLost_; }
  std::uint32_t LastError() const override { return lastError_; }
  void MarkDeviceLost() override {
    deviceLost_ = true;
    lastError_ = kDeviceRemoved;
  }
  std::uint32_t DeviceRemovedReason() override;
  VideoMemoryStatus QueryVideoMemory() override;
  [[nodiscard]] bool BeginDeviceUse(std::int64_t timeoutMicroseconds) override;
  void EndDeviceUse() override;
  std::uint32_t MaxTextureDimension() const override;
  // Device-removal codes mark the back end lost (last error: the device's
  // removal reason, else `code`); other failures change nothing.
  void HandleDeviceError(std::uint32_t code);
  std::uint32_t Width() const override { return width_; }
  std::uint32_t Height() const override { return height_; }
  bool SubpixelTextEnabled() const { return subpixelEnabled_; }
  std::uint64_t FrameCounter() const override { return frameCounter_; }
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
  // Frames drawn only where they changed, and the pixels the last frame
  // drew (the sum of its damaged boxes, or the whole target).
  std::uint64_t PartialFrameCount() const { return partialFrames_; }
  std::uint64_t LastDrawnPixels() const { return lastDrawnPixels_; }
  // The damage of the last frame (empty when it was drawn whole).
  const PixelRegion& LastDamage() const { return lastRegion_; }
  // Instanced draws of the last frame.
  std::uint32_t LastDrawCount() const { return lastDrawCount_; }
  double LastPresentMs() const override { return lastPresentMs_; }
  RenderBackendStatistics Statistics() const override;
  TimingSummary BuildTimings() const override { return buildTimes_.Summary(); }
  TimingSummary UploadTimings() const override { return uploadTimes_.Summary(); }
  TimingSummary DrawTimings() const override { return drawTimes_.Summary(); }
  TimingSummary PresentTimings() const override { return presentTimes_.Summary(); }
  const std::vector<GpuImageSlot>& ImageSlots() const { return slots_; }
  // Textures made for images since creation (to tell uploads from copies).
  std::uint64_t ImageTexturesCreated() const { return texturesCreated_; }
  qz::ui::GraphicsDevice* Device() const { return device_.get(); }

  // Test hook: the next structured-buffer upload fails as if the GPU ran
  // out of memory.
  void FailNextBufferUploadForTesting() { failNextUpload_ = true; }
  // Test hook: draw every instance with the general program and blending,
  // the reference the shape programs must match pixel for pixel.
  void SetShapeProgramsForTesting(bool on) { shapePrograms_ = on; }
  // Test hook: fills the whole back buffer with one premultiplied colour
  // without telling the damage tracking, so that a test sees which pixels
  // the next frame draws.
  [[nodiscard]] bool FillBackBufferForTesting(const std::array<float, 4>& color);

 private:
  GpuBackend() = default;
  GpuBackend& operator=(GpuBackend&&) = default;
  [[nodiscard]] bool MakeContextCurrent();
  [[nodiscard]] bool CreatePipeline();
  [[nodiscard]] bool CreateOffscreenTarget();
  void BindBackBuffer();
  void ReleaseSlot(GpuImageSlot& slot);
  [[nodiscard]] std::int32_t AllocateImageSlot(const void* key, GpuImageSlot slot);
  void Housekeeping();
  void FlushImageUploads();
  // The snapshot of the frame just built, for the damage comparison.
  void TakeSnapshot(const std::array<float, 4>& clearColor, float scale);
  // How many presents ago the back buffer was drawn (1: the last frame), 0
  // when that is unknown.
  int BackBufferAge();
  // Room for `bytes` in the upload buffer and the instance index buffer for
  // `instances`; false when the GPU refuses.
  [[nodiscard]] bool EnsureUploadCapacity(std::size_t bytes, std::size_t instances);
  // Plans the frame and writes what it draws into the upload buffer.
  [[nodiscard]] bool UploadFrame(const PixelRegion* region, float scale);
  // Draws the planned frame, limited to `box` when given.
  void DrawPass(const PixelBox* box, const std::array<float, 4>& clearColor, float scale);
  // The GL program of a program number, compiled on first use; the
  // general program when that one cannot be had.
  unsigned int ProgramName(std::uint8_t program, bool subpixel);
  void SetScissor(const PixelBox& box);
  [[nodiscard]] bool Present(bool partial);
  [[nodiscard]] bool EnsureLayerResources(bool withBackdrop);
  void CompositeLayer(std::size_t layerIndex, float scale);
  [[nodiscard]] bool CheckGl();
  // The reset status of the current context; 0 when the context cannot tell.
  std::uint32_t ContextResetStatus() const;

  qz::ThreadAffinity thread_;  // the thread that made or last initialised it
  std::shared_ptr<qz::ui::GraphicsDevice> device_;
  std::shared_ptr<qz::ui::GraphicsDevice> boundDevice_;  // kept across Initialize
  unsigned long window_ = 0;
  void* surface_ = nullptr;  // EGLSurface; none when offscreen
  void* context_ = nullptr;  // EGLContext, owned
  std::uint32_t width_ = 1;
  std::uint32_t height_ = 1;
  // The offscreen back buffer (window 0).
  unsigned int offscreenFramebuffer_ = 0;
  unsigned int offscreenTexture_ = 0;

  std::shared_ptr<void> programs_;  // compiled once per device
  // The program names this back end has looked up (0: not yet).
  std::array<std::array<unsigned int, 2>, kProgramCount> programNames_{};
  unsigned int vertexArray_ = 0;
  unsigned int sampler_ = 0;
  unsigned int pointSampler_ = 0;
  unsigned int whiteTexel_ = 0;
  // The persistently mapped upload buffer: each frame's constants, layer
  // constants, instances, matrices and colour matrices, written in place
  // (the previous frame is finished before the next one is handed out).
  unsigned int uploadBuffer_ = 0;
  std::uint8_t* uploadMemory_ = nullptr;
  std::size_t uploadCapacity_ = 0;
  // Where this frame's parts lie in it.
  struct UploadLayout {
    std::size_t frame = 0, layers = 0, layerStride = 0, instances = 0, instancesSize = 0, matrices = 0,
                matricesSize = 0, colorMatrices = 0, colorMatricesSize = 0;
  } layout_;
  std::size_t uniformAlignment_ = 256;
  std::size_t storageAlignment_ = 256;
  // The index buffer that cuts every instance's four vertices into two
  // triangles, for `indexCapacity_` instances.
  unsigned int indexBuffer_ = 0;
  std::size_t indexCapacity_ = 0;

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
  DrawPlan plan_;
  FrameSnapshot snapshot_;
  FrameDamage damage_;
  PixelRegion lastRegion_;
  PixelBox passBox_;  // the pass being drawn
  bool shapePrograms_ = true;
  // Window surfaces: the back buffer's age can be asked, or the surface
  // keeps its content across swaps; damage can go with the swap, or be set
  // before drawing.
  bool bufferAgeQuery_ = false;
  bool preservedSwaps_ = false;
  int swapWithDamage_ = 0;  // 0 none, else which extension
  bool partialUpdate_ = false;
  // The back buffer holds the last presented frame (offscreen target and
  // preserved swaps).
  bool backBufferValid_ = false;
  std::uint64_t partialFrames_ = 0;
  std::uint64_t lastDrawnPixels_ = 0;
  std::uint32_t lastDrawCount_ = 0;
  std::uint64_t contentStamps_ = 0;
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

// What InstallGpuBackend builds the Renderer's back ends with.
struct GpuBackendOptions {
  // The application's device, which a device provider may hand to a
  // Renderer (the process's shared device is found without it).
  std::shared_ptr<qz::ui::GraphicsDevice> device;
  // Makes the glyph and icon coverage provider of each new back end; none
  // when empty.
  std::function<std::unique_ptr<GpuCoverageProvider>()> makeCoverage;
};

// Installs the Renderer's back-end factory, which makes a GpuBackend for the
// provider's device (one of the devices above) or for the shared device, and
// the PNG writer of frame captures (SavePngFile). Once at start-up (the
// window layer does it), any thread.
void InstallGpuBackend(GpuBackendOptions options = {});

}  // namespace qz::ui::render
