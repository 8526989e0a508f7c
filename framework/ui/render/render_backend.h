#pragma once
// The GPU back end as the Renderer sees it: one window's drawing surface (or
// an offscreen target for window 0), the display list it hands out for each
// frame and draws afterwards, image textures by key, read-back, device-loss
// state, the device's exclusive-use gate and the frame statistics. The GPU
// layer implements it (GpuBackend) and installs a factory once per process;
// headless tests install a stand-in.
//
// UI thread of the window only, except where a function says otherwise.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

namespace qz::ui {
struct GraphicsTexture;
}  // namespace qz::ui

namespace qz::ui::render {

class DisplayList;

// Device-error codes a back end reports as its last error. Besides these, a
// lost GL context reports its reset status (0x8253..0x8255). Any code other
// than 0 is a failure.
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

// Frame counters of a back end since it was created.
struct RenderBackendStatistics {
  std::uint64_t framesPresented = 0;
  // Frames not begun because the previous one was still on the GPU after
  // 50 ms.
  std::uint64_t framesDropped = 0;
  // Frames that failed on the way: nothing presented, nothing captured.
  std::uint64_t framesRefused = 0;
  std::uint64_t atlasUploads = 0;
  std::uint64_t commandsDeferred = 0;
  // Commands the back end could not turn into GPU work.
  std::uint64_t commandsUnsupported = 0;
  // Frames drawn only where they differ from the frame before, and the
  // pixels the last frame drew (the whole target for a full frame).
  std::uint64_t framesPartial = 0;
  std::uint64_t pixelsDrawnLastFrame = 0;
};

struct VideoMemoryStatus {
  bool valid = false;
  std::uint64_t currentUsage = 0;  // bytes
  std::uint64_t budget = 0;        // bytes
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;

  // Creates the surface and pipeline for X11 window `window` (0: an
  // offscreen target of width x height) on the device the back end was made
  // for. A window surface takes the window's size. False on failure.
  [[nodiscard]] virtual bool Initialize(unsigned long window, std::uint32_t width, std::uint32_t height) = 0;
  virtual std::uint32_t Width() const = 0;
  virtual std::uint32_t Height() const = 0;
  // The device's largest texture side in pixels; 0 without a device.
  virtual std::uint32_t MaxTextureDimension() const = 0;
  // Sizes below 1 count as 1; the same size changes nothing.
  [[nodiscard]] virtual bool Resize(std::uint32_t width, std::uint32_t height) = 0;
  // True when the system's subpixel text setting changed.
  virtual bool RefreshSubpixelSetting() = 0;
  // Capped at 4.
  virtual void SetSyncInterval(std::uint32_t interval) = 0;
  // Drops the glyph and icon coverage (after a DPI change).
  virtual void ResetCoverageAtlas() = 0;
  // What the surface shows may not be the last frame any more (an exposed
  // window): the next frame is drawn whole. A back end that always draws
  // whole frames has nothing to do.
  virtual void InvalidateContent() {}

  // ---- Frames. BeginFrame gives the cleared list to paint into, or null
  // (not ready, a frame already open, the previous frame still busy).
  // AbandonFrame closes it without drawing. RenderFrame draws and presents
  // it: false means the frame was counted as failed and nothing was
  // presented or captured. `clearColor` is premultiplied RGBA.
  virtual DisplayList* BeginFrame() = 0;
  virtual void AbandonFrame(DisplayList* list) = 0;
  [[nodiscard]] virtual bool RenderFrame(DisplayList* list, const std::array<float, 4>& clearColor, float scale) = 0;

  // ---- Read-back (B, G, R, A rows, top row first). RequestCapture asks the
  // next RenderFrame to keep its pixels; TakeCapture hands them over once.
  virtual void RequestCapture() = 0;
  [[nodiscard]] virtual bool TakeCapture(std::vector<std::uint8_t>* pixels, std::uint32_t* width,
                                         std::uint32_t* height) = 0;
  // The last drawn frame.
  [[nodiscard]] virtual bool ReadBack(std::vector<std::uint8_t>* pixels, std::uint32_t* width,
                                      std::uint32_t* height) = 0;

  // ---- Images by the caller's key; the answer is a texture slot for image
  // commands, -1 on failure. 8-bit pixels are B, G, R, A, rows tightly
  // packed, top row first; a known key of the same size reuses its texture
  // and uploads again only for a new version. RegisterTexture adopts a
  // texture of the device (refused when it belongs to another device, or
  // its size or format do not fit). Released slots are freed after the
  // frame that may still draw them.
  [[nodiscard]] virtual std::int32_t UploadImage(const void* key, const void* pixels, std::int32_t width,
                                                 std::int32_t height, std::uint64_t version, bool premultiplied,
                                                 bool halfFloat) = 0;
  [[nodiscard]] virtual std::int32_t RegisterTexture(const void* key, std::shared_ptr<qz::ui::GraphicsTexture> texture,
                                                     std::int32_t width, std::int32_t height, std::uint64_t version,
                                                     bool halfFloat) = 0;
  virtual void ReleaseImage(const void* key) = 0;

  // ---- Device state.
  // Device present, not lost, surface present.
  virtual bool IsReady() const = 0;
  virtual bool IsDeviceLost() const = 0;
  virtual std::uint32_t LastError() const = 0;
  // Test hook: behave as if the device had been removed (kDeviceRemoved).
  virtual void MarkDeviceLost() = 0;
  // The last error when the back end marked the device lost, else what the
  // device reports (0: usable).
  virtual std::uint32_t DeviceRemovedReason() = 0;
  virtual VideoMemoryStatus QueryVideoMemory() = 0;
  // The exclusive-use gate of the device: recursive for the thread that
  // holds it. `timeoutMicroseconds` below 0 waits as long as it takes, 0
  // tries once. Every success is ended once on the same thread.
  [[nodiscard]] virtual bool BeginDeviceUse(std::int64_t timeoutMicroseconds) = 0;
  virtual void EndDeviceUse() = 0;

  // ---- Statistics.
  // Frames drawn so far (also the stamp of texture use).
  virtual std::uint64_t FrameCounter() const = 0;
  // Duration of the last present in milliseconds.
  virtual double LastPresentMs() const = 0;
  virtual RenderBackendStatistics Statistics() const = 0;
  // Whole frame submission, batch building, buffer uploads and present.
  virtual TimingSummary DrawTimings() const = 0;
  virtual TimingSummary BuildTimings() const = 0;
  virtual TimingSummary UploadTimings() const = 0;
  virtual TimingSummary PresentTimings() const = 0;

 protected:
  RenderBackend() = default;
  RenderBackend(const RenderBackend&) = default;
  RenderBackend& operator=(const RenderBackend&) = default;
};

// Makes a back end for the device whose native handle is `nativeDevice`
// (given by a device provider), or, for null, for the process's own device.
// Null when that device cannot be had.
using RenderBackendFactory = std::function<std::unique_ptr<RenderBackend>(void* nativeDevice)>;

// Installed once at start-up by the layer that has a GPU back end (the
// window's start-up calls InstallGpuBackend); tests may replace it. Any
// thread.
void SetRenderBackendFactory(RenderBackendFactory factory);
// Null without a factory.
std::unique_ptr<RenderBackend> CreateRenderBackend(void* nativeDevice);

// Writes 32-bit B, G, R, A pixels (rows top to bottom) as a PNG file
// published whole; `premultiplied` pixels are divided out first. Installed
// beside the back end factory (SavePngFile of the GPU layer). Any thread.
using PngWriter = std::function<bool(const std::filesystem::path& path, const std::uint8_t* pixels, int width,
                                     int height, bool premultiplied)>;
void SetPngWriter(PngWriter writer);
// False without a writer.
[[nodiscard]] bool WritePngFile(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
                                bool premultiplied);

}  // namespace qz::ui::render
