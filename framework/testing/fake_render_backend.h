#pragma once
// A headless stand-in for the GPU back end of the Renderer, with a device
// provider and a clock the tests drive. The back end's state lives in a
// shared record so that a test can steer and inspect it while the Renderer
// owns the back end.
#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ui/render/display_list.h"
#include "ui/render/graphics_device_provider.h"
#include "ui/render/render_backend.h"

namespace qz::ui::testing {

struct FakeUpload {
  const void* key = nullptr;
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::uint64_t version = 0;
  bool premultiplied = false;
};

struct FakeFrame {
  std::size_t commands = 0;
  std::array<float, 4> clearColor{};
  float scale = 0.0f;
  std::uint32_t width = 0;  // the target's size when it was drawn
  std::uint32_t height = 0;
  bool presented = false;
};

struct FakeBackendState {
  // ---- Steering.
  bool noDevice = false;           // the factory finds no device
  bool resizeFails = false;        // Resize refuses the new size
  bool initializeFails = false;    // Initialize fails ...
  std::uint32_t deviceReason = 0;  // ... and the device reports this (also while not lost)
  bool renderFails = false;        // RenderFrame fails (an upload or draw failed)
  bool uploadsFail = false;
  bool readBackFails = false;
  std::uint32_t maxTexture = 16384;
  // RegisterTexture refuses these (another device, format or size).
  std::vector<const void*> refusedTextures;
  // The device's gate is held by another thread.
  bool gateBusy = false;
  std::uint32_t windowWidth = 0;  // a window's size; 0: use what was asked
  std::uint32_t windowHeight = 0;

  // ---- Records.
  int created = 0;
  int destroyed = 0;
  void* lastNativeDevice = nullptr;
  unsigned long lastWindow = 0;
  std::uint32_t width = 1;
  std::uint32_t height = 1;
  bool lost = false;
  std::uint32_t lastError = 0;
  std::uint32_t syncInterval = 0;
  int coverageResets = 0;
  bool frameOpen = false;
  int abandoned = 0;
  std::vector<FakeFrame> frames;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> resizes;
  std::vector<std::string> events;  // "resize", "render" in order
  std::vector<FakeUpload> uploads;  // actual uploads (new key, size or version)
  int uploadCalls = 0;
  std::vector<const void*> registered;
  std::vector<const void*> released;
  std::map<const void*, std::int32_t> slots;
  std::map<const void*, std::uint64_t> versions;
  std::map<const void*, std::pair<std::int32_t, std::int32_t>> sizes;
  std::int32_t nextSlot = 0;
  bool captureRequested = false;
  bool captureReady = false;
  int readBacks = 0;
  int gateHolds = 0;
  int gateBegins = 0;
  std::uint64_t frameCounter = 0;
  render::DisplayList list;
};

class FakeRenderBackend final : public render::RenderBackend {
 public:
  explicit FakeRenderBackend(std::shared_ptr<FakeBackendState> state) : state_(std::move(state)) { ++state_->created; }
  ~FakeRenderBackend() override { ++state_->destroyed; }

  bool Initialize(unsigned long window, std::uint32_t width, std::uint32_t height) override {
    state_->lastWindow = window;
    if (state_->initializeFails) return false;
    initialized_ = true;
    state_->lost = false;
    state_->lastError = 0;
    state_->width = window != 0 && state_->windowWidth ? state_->windowWidth : std::max<std::uint32_t>(1, width);
    state_->height = window != 0 && state_->windowHeight ? state_->windowHeight : std::max<std::uint32_t>(1, height);
    return true;
  }
  std::uint32_t Width() const override { return state_->width; }
  std::uint32_t Height() const override { return state_->height; }
  std::uint32_t MaxTextureDimension() const override { return state_->maxTexture; }
  bool Resize(std::uint32_t width, std::uint32_t height) override {
    state_->resizes.emplace_back(width, height);
    state_->events.push_back("resize");
    if (state_->resizeFails) return false;
    state_->width = std::max<std::uint32_t>(1, width);
    state_->height = std::max<std::uint32_t>(1, height);
    return true;
  }
  bool RefreshSubpixelSetting() override { return false; }
  void SetSyncInterval(std::uint32_t interval) override { state_->syncInterval = std::min<std::uint32_t>(interval, 4); }
  void ResetCoverageAtlas() override { ++state_->coverageResets; }

  render::DisplayList* BeginFrame() override {
    if (!IsReady() || state_->frameOpen) return nullptr;
    state_->list.Clear();
    state_->frameOpen = true;
    return &state_->list;
  }
  void AbandonFrame(render::DisplayList* list) override {
    if (list == &state_->list && state_->frameOpen) {
      state_->frameOpen = false;
      ++state_->abandoned;
    }
  }
  bool RenderFrame(render::DisplayList* list, const std::array<float, 4>& clearColor, float scale) override {
    const bool capture = state_->captureRequested;
    state_->captureRequested = false;
    state_->captureReady = false;
    if (list != &state_->list) return false;
    state_->frameOpen = false;
    state_->events.push_back("render");
    FakeFrame frame{list->Commands().size(), clearColor, scale, state_->width, state_->height, false};
    if (!IsReady() || state_->renderFails) {
      state_->frames.push_back(frame);
      return false;
    }
    ++state_->frameCounter;
    frame.presented = true;
    state_->frames.push_back(frame);
    state_->captureReady = capture;
    return true;
  }

  void RequestCapture() override { state_->captureRequested = true; }
  bool TakeCapture(std::vector<std::uint8_t>* pixels, std::uint32_t* width, std::uint32_t* height) override {
    if (!state_->captureReady) return false;
    state_->captureReady = false;
    Fill(pixels, width, height);
    return true;
  }
  bool ReadBack(std::vector<std::uint8_t>* pixels, std::uint32_t* width, std::uint32_t* height) override {
    ++state_->readBacks;
    if (state_->readBackFails || !IsReady()) return false;
    Fill(pixels, width, height);
    return true;
  }

  std::int32_t UploadImage(const void* key, const void* pixels, std::int32_t width, std::int32_t height,
                           std::uint64_t version, bool premultiplied, bool) override {
    ++state_->uploadCalls;
    if (!IsReady() || !key || !pixels || width <= 0 || height <= 0 || state_->uploadsFail) return -1;
    if (static_cast<std::uint32_t>(width) > state_->maxTexture ||
        static_cast<std::uint32_t>(height) > state_->maxTexture) {
      return -1;
    }
    auto found = state_->slots.find(key);
    if (found != state_->slots.end() && state_->versions[key] == version &&
        state_->sizes[key] == std::pair(width, height)) {
      return found->second;
    }
    state_->sizes[key] = std::pair(width, height);
    const std::int32_t slot = found != state_->slots.end() ? found->second : state_->nextSlot++;
    state_->slots[key] = slot;
    state_->versions[key] = version;
    state_->uploads.push_back(FakeUpload{key, width, height, version, premultiplied});
    return slot;
  }
  std::int32_t RegisterTexture(const void* key, std::shared_ptr<GraphicsTexture> texture, std::int32_t width,
                               std::int32_t height, std::uint64_t, bool) override {
    if (!IsReady() || !key || !texture || width <= 0 || height <= 0) return -1;
    for (const void* refused : state_->refusedTextures) {
      if (refused == texture.get()) return -1;
    }
    state_->registered.push_back(key);
    const std::int32_t slot = state_->nextSlot++;
    state_->slots[key] = slot;
    return slot;
  }
  void ReleaseImage(const void* key) override {
    if (state_->slots.erase(key) == 0) return;
    state_->versions.erase(key);
    state_->released.push_back(key);
  }

  bool IsReady() const override { return initialized_ && !state_->lost; }
  bool IsDeviceLost() const override { return state_->lost; }
  std::uint32_t LastError() const override { return state_->lastError; }
  void MarkDeviceLost() override {
    state_->lost = true;
    state_->lastError = render::kDeviceRemoved;
  }
  std::uint32_t DeviceRemovedReason() override { return state_->lost ? state_->lastError : state_->deviceReason; }
  render::VideoMemoryStatus QueryVideoMemory() override { return {true, 1024, 4096}; }
  bool BeginDeviceUse(std::int64_t) override {
    ++state_->gateBegins;
    if (state_->gateBusy) return false;
    ++state_->gateHolds;
    return true;
  }
  void EndDeviceUse() override { --state_->gateHolds; }

  std::uint64_t FrameCounter() const override { return state_->frameCounter; }
  double LastPresentMs() const override { return 1.5; }
  render::RenderBackendStatistics Statistics() const override {
    render::RenderBackendStatistics statistics;
    for (const FakeFrame& frame : state_->frames) {
      if (frame.presented) {
        ++statistics.framesPresented;
      } else {
        ++statistics.framesRefused;
      }
    }
    return statistics;
  }
  render::TimingSummary DrawTimings() const override { return {2.0, 3.0, 4.0, 1}; }
  render::TimingSummary BuildTimings() const override { return {}; }
  render::TimingSummary UploadTimings() const override { return {}; }
  render::TimingSummary PresentTimings() const override { return {}; }

 private:
  // Pixel i holds the bytes (i, i >> 8, 7, 255) for recognisable captures.
  void Fill(std::vector<std::uint8_t>* pixels, std::uint32_t* width, std::uint32_t* height) const {
    const std::size_t count = std::size_t{state_->width} * state_->height;
    pixels->resize(count * 4);
    for (std::size_t i = 0; i < count; ++i) {
      (*pixels)[i * 4] = static_cast<std::uint8_t>(i);
      (*pixels)[i * 4 + 1] = static_cast<std::uint8_t>(i >> 8);
      (*pixels)[i * 4 + 2] = 7;
      (*pixels)[i * 4 + 3] = 255;
    }
    if (width) *width = state_->width;
    if (height) *height = state_->height;
  }

  std::shared_ptr<FakeBackendState> state_;
  bool initialized_ = false;
};

// Installs a factory of fake back ends sharing `state`, and a PNG writer that
// records its calls instead of writing; both are removed by the destructor.
struct FakeBackendInstall {
  struct PngCall {
    std::filesystem::path path;
    int width = 0;
    int height = 0;
    bool premultiplied = false;
    std::uint8_t firstByte = 0;
  };

  FakeBackendInstall()
      : state(std::make_shared<FakeBackendState>()), pngCalls(std::make_shared<std::vector<PngCall>>()) {
    auto shared = state;
    render::SetRenderBackendFactory([shared](void* native) -> std::unique_ptr<render::RenderBackend> {
      shared->lastNativeDevice = native;
      if (shared->noDevice) return nullptr;
      return std::make_unique<FakeRenderBackend>(shared);
    });
    auto calls = pngCalls;
    render::SetPngWriter([calls](const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
                                 bool premultiplied) {
      calls->push_back(PngCall{path, width, height, premultiplied, pixels ? pixels[0] : std::uint8_t{0}});
      return true;
    });
  }
  ~FakeBackendInstall() {
    render::SetRenderBackendFactory(nullptr);
    render::SetPngWriter(nullptr);
  }

  std::shared_ptr<FakeBackendState> state;
  std::shared_ptr<std::vector<PngCall>> pngCalls;
};

// A steady clock that moves only when told.
struct FakeClock {
  std::chrono::steady_clock::time_point now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
  void Advance(std::chrono::microseconds step) { now += step; }
};

// A provider whose gate may be busy and whose timed waits last as long as
// the test says (on the fake clock).
class FakeDeviceProvider final : public GraphicsDeviceProvider {
 public:
  explicit FakeDeviceProvider(FakeClock* clock) : clock_(clock) {}
  void* NativeDevice() override { return device; }
  bool TryBeginExclusiveUse(int timeoutMicroseconds) override {
    ++timedTries;
    lastTimeout = timeoutMicroseconds;
    if (clock_) clock_->Advance(std::chrono::microseconds(busy ? timeoutMicroseconds : waitMicros));
    if (busy) return false;
    ++holds;
    return true;
  }
  bool TryBeginExclusiveUseNow() override {
    ++immediateTries;
    if (busy) return false;
    ++holds;
    return true;
  }
  void EndExclusiveUse() override {
    --holds;
    ++ends;
  }

  void* device = reinterpret_cast<void*>(0x1000);
  bool busy = false;
  std::int64_t waitMicros = 0;
  int timedTries = 0;
  int immediateTries = 0;
  int lastTimeout = 0;
  int holds = 0;
  int ends = 0;

 private:
  FakeClock* clock_;
};

// A texture handle for the Renderer's cache, never looked into by the
// Renderer: the fake back end only compares addresses.
inline std::shared_ptr<GraphicsTexture> FakeTexture() {
  auto holder = std::make_shared<std::uint64_t>(0);
  return std::shared_ptr<GraphicsTexture>(holder, reinterpret_cast<GraphicsTexture*>(holder.get()));
}

}  // namespace qz::ui::testing
