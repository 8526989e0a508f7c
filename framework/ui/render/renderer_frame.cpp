// The Renderer's device and frame lifecycle: initialisation through the
// installed back end, frames with their saved copy, the device's
// exclusive-use gate, device-loss recovery, read-back and the render
// statistics; also the process settings the Renderer reads when it is made.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/theme_state.h"
#include "ui/render/renderer.h"

namespace qz::ui {

namespace {

constexpr auto kRecoveryInterval = std::chrono::milliseconds(500);
constexpr std::int64_t kReadPixelsWaitMicros = 250'000;
constexpr std::size_t kWriteChunk = 1'073'741'824;  // 1 GiB
// A frame that waited this share of its budget makes the next ones only try.
constexpr std::uint32_t kBackoffFrames = 8;

std::atomic<std::int64_t>& BudgetSetting() {
  static std::atomic<std::int64_t> budget{2000};
  return budget;
}

std::array<float, 4> Premultiplied(const Color& color) {
  const auto clamp = [](float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; };  // also not-a-number
  const float alpha = clamp(color.a);
  return {clamp(color.r) * alpha, clamp(color.g) * alpha, clamp(color.b) * alpha, alpha};
}

}  // namespace

// ---- Process settings ------------------------------------------------------

void SetSubmissionWaitBudget(std::int64_t microseconds) { BudgetSetting().store(microseconds < 1 ? 0 : microseconds); }

std::int64_t SubmissionWaitBudget() { return BudgetSetting().load(); }

bool TextCostTimingValue(const char* value) {
  // The value must fit a buffer of eight characters with its terminator.
  return value && value[0] == '1' && std::strlen(value) <= 7;
}

bool TextCostTimingEnabled() {
  static const bool enabled = TextCostTimingValue(std::getenv("QZI_TEXT_COST_TIMING"));
  return enabled;
}

std::int32_t PixelWriteErrorFromErrno(int error) {
  if (error == 0) return kPixelsWritten;
  return static_cast<std::int32_t>(0x80070000u | (static_cast<std::uint32_t>(error) & 0xFFFFu));
}

// ---- Lifetime and device -----------------------------------------------------

Renderer::~Renderer() { Shutdown(); }

bool Renderer::Initialize(unsigned long nativeWindow) {
  Shutdown();
  deviceError_ = 0;
  window_ = nativeWindow;
  initialized_ = true;

  // The provider's device when it has one, else one of our own.
  void* native = provider_ ? provider_->NativeDevice() : nullptr;
  backend_ = render::CreateRenderBackend(native);
  if (!backend_) return false;
  sharedDevice_ = native != nullptr;
  ownDevice_ = native == nullptr;

  if (!backend_->Initialize(nativeWindow, width_, height_)) {
    RecordRemovalReason();
    return false;
  }
  backendLive_ = true;
  // A window's surface has the window's client size.
  width_ = std::max<std::uint32_t>(1, backend_->Width());
  height_ = std::max<std::uint32_t>(1, backend_->Height());
  backend_->SetSyncInterval(syncInterval_);
  return true;
}

void Renderer::Shutdown() {
  if (deviceHeld_) {
    deviceHeld_ = false;
    ReleaseDevice();
  }
  ClearDpiDependentCaches();
  heatMaps_.clear();
  images_.clear();
  resourceImages_.clear();
  textureCache_.clear();
  savedList_.reset();
  savedWidth_ = savedHeight_ = 0;
  list_ = nullptr;
  frameList_ = nullptr;
  resizePending_ = false;
  backend_.reset();
  backendLive_ = false;
  sharedDevice_ = false;
  ownDevice_ = false;
}

bool Renderer::IsReady() const { return backendLive_ && backend_->IsReady(); }

void Renderer::RecordRemovalReason() {
  if (!backend_) return;
  const std::uint32_t reason = backend_->DeviceRemovedReason();
  if (reason != 0) deviceError_ = reason;
}

void Renderer::ClearDpiDependentCaches() {
  // Fonts, laid paragraphs and measurements are made for one scale.
  textFormats_.clear();
  paragraphCache_.Clear();
  measureCache_.Clear();
}

void Renderer::SetDpi(float dpi) {
  // Not a number counts as 96; a bound keeps the scale finite.
  dpi_ = dpi >= 96.0f ? std::min(dpi, 9'600'000.0f) : 96.0f;
  dpiScale_ = dpi_ / 96.0f;
  ClearDpiDependentCaches();
  if (render::RenderBackend* backend = LiveBackend()) backend->ResetCoverageAtlas();
}

bool Renderer::CheckDeviceLost() {
  if (deviceError_ != 0) return true;
  if (!backend_) return false;
  RecordRemovalReason();
  return deviceError_ != 0;
}

bool Renderer::MarkDeviceLost() {
  render::RenderBackend* backend = LiveBackend();
  if (!backend) return false;
  backend->MarkDeviceLost();
  return true;
}

void Renderer::InvalidateContent() {
  if (render::RenderBackend* backend = LiveBackend()) backend->InvalidateContent();
}

bool Renderer::RefreshTextSmoothing(bool check) {
  if (!check) return false;
  render::RenderBackend* backend = LiveBackend();
  return backend && backend->RefreshSubpixelSetting();
}

// ---- Frames ------------------------------------------------------------------

bool Renderer::BeginFrame() {
  if (render::RenderBackend* backend = LiveBackend(); backend && !backend->IsReady() && deviceError_ == 0) {
    RecordRemovalReason();
  }
  if (deviceError_ != 0) {
    // A provider's device is brought back by its owner; without a window
    // there is nothing to bring back.
    if (provider_ || !initialized_) return false;
    const auto now = Now();
    if (now < nextRecovery_) return false;
    nextRecovery_ = now + kRecoveryInterval;
    const std::uint32_t earlier = deviceError_;
    if (!Initialize(window_)) {
      if (deviceError_ == 0) deviceError_ = earlier;
      return false;
    }
    ++recoveries_;
  }
  render::RenderBackend* backend = LiveBackend();
  if (!backend) return false;
  render::DisplayList* list = backend->BeginFrame();
  if (!list) return false;
  list_ = list;
  frameList_ = list;
  frameHasClear_ = false;
  transforms_.assign(1, Matrix3x2{});
  opacities_.assign(1, 1.0f);
  clipDepth_ = 0;
  return true;
}

void Renderer::Clear(const Color& color) {
  if (!list_) return;
  if (list_->Commands().empty()) {
    frameClear_ = color;
    frameHasClear_ = true;
    return;
  }
  list_->PushTransform(Matrix3x2{});
  list_->AddFillRect(Rect{0.0f, 0.0f, static_cast<float>(width_) / dpiScale_, static_cast<float>(height_) / dpiScale_},
                     PackColor(color));
  list_->PopTransform();
}

bool Renderer::SaveFrame() {
  if (!list_ || !frameList_) return false;
  if (!savedList_) savedList_ = std::make_shared<render::DisplayList>();
  *savedList_ = *frameList_;
  savedClear_ = frameClear_;
  savedHasClear_ = frameHasClear_;
  savedWidth_ = width_;
  savedHeight_ = height_;
  // The textures the saved frame draws must outlive trimming.
  std::vector<std::int32_t> slots;
  slots.reserve(savedList_->Images().size());
  for (const render::ImageRecord& image : savedList_->Images()) slots.push_back(image.imageId);
  std::sort(slots.begin(), slots.end());
  for (auto& [texture, entry] : textureCache_) {
    entry.pinned = std::binary_search(slots.begin(), slots.end(), entry.slot);
  }
  return true;
}

bool Renderer::CanReuseSavedFrame() const { return savedList_ && savedWidth_ == width_ && savedHeight_ == height_; }

bool Renderer::ReuseSavedFrame() {
  if (!list_ || !CanReuseSavedFrame()) return false;
  *list_ = *savedList_;
  frameClear_ = savedClear_;
  frameHasClear_ = savedHasClear_;
  return true;
}

void Renderer::DiscardSavedFrame() {
  const std::uint64_t frame = backend_ ? backend_->FrameCounter() : 0;
  for (auto& [texture, entry] : textureCache_) {
    entry.pinned = false;
    entry.lastUse = frame;
  }
  savedList_.reset();
  savedWidth_ = savedHeight_ = 0;
}

bool Renderer::EndFrame(const std::filesystem::path* capturePath, FrameCapture* capture) {
  while (clipDepth_ > 0) {
    if (frameList_) frameList_->PopClip();
    --clipDepth_;
    ++clipImbalance_;
  }
  render::DisplayList* list = frameList_;
  list_ = nullptr;
  frameList_ = nullptr;
  lastGpuMs_ = 0.0;
  render::RenderBackend* backend = LiveBackend();
  if (!backend || !list) return false;

  if (!AcquireDevice()) {
    backend->AbandonFrame(list);
    return false;
  }
  // A refused resize is asked again before the next frame.
  if (resizePending_) resizePending_ = !backend->Resize(width_, height_);
  const bool wantCapture = capturePath || capture;
  if (wantCapture) backend->RequestCapture();
  backend->SetSyncInterval(syncInterval_);
  const Color clear = frameHasClear_ ? frameClear_ : CurrentTheme().background;
  const bool presented = backend->RenderFrame(list, Premultiplied(clear), dpiScale_);

  if (deviceHeld_) {
    deviceHeld_ = false;
    ReleaseDevice();
  }
  if (presented) lastGpuMs_ = backend->LastPresentMs();
  if (backend->IsDeviceLost()) CheckDeviceLost();
  if (!presented || deviceError_ != 0) return false;
  if (!wantCapture) return true;

  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0, height = 0;
  if (!backend->TakeCapture(&pixels, &width, &height)) return false;
  const std::uint64_t needed = std::uint64_t{width} * height * 4u;
  const bool valid = width > 0 && height > 0 && pixels.size() >= needed;
  if (capture) {
    capture->hasPixels = true;
    capture->width = width;
    capture->height = height;
    capture->valid = valid;
    if (capturePath) {
      capture->pixels = pixels;
    } else {
      capture->pixels = std::move(pixels);
    }
  }
  if (!capturePath) return true;
  // A short buffer is never handed to the writer.
  if (!valid || width > static_cast<std::uint32_t>(INT32_MAX) || height > static_cast<std::uint32_t>(INT32_MAX)) {
    return false;
  }
  // With a path the record got a copy, so `pixels` still holds the frame.
  return render::WritePngFile(*capturePath, pixels.data(), static_cast<int>(width), static_cast<int>(height), true);
}

void Renderer::Resize(std::uint32_t width, std::uint32_t height) {
  width_ = width < 2 ? 1 : width;
  height_ = height < 2 ? 1 : height;
  render::RenderBackend* backend = LiveBackend();
  if (!backend) return;
  if ((!sharedDevice_ && !ownDevice_) || deviceHeld_) {
    resizePending_ = !backend->Resize(width_, height_);
  } else if (!AcquireDeviceTimed(0)) {
    // Applied by EndFrame, before the next frame is drawn.
    resizePending_ = true;
    return;
  } else {
    resizePending_ = !backend->Resize(width_, height_);
    ReleaseDevice();
  }
  if (backend->IsDeviceLost() && deviceError_ == 0) RecordRemovalReason();
}

// ---- Exclusive use of the device ------------------------------------------

bool Renderer::AcquireDevice() {
  if (deviceHeld_) return true;
  if (ownDevice_) {
    // Blocks: the own gate is only held around short device work.
    if (!backend_ || !backend_->BeginDeviceUse(-1)) {
      ++deviceBusyFrames_;
      return false;
    }
    deviceHeld_ = true;
    return true;
  }
  if (!sharedDevice_ || !provider_) return true;  // nothing to take

  if (submissionBackoff_ >= 2 || submissionBudget_ <= 0) {
    if (!provider_->TryBeginExclusiveUseNow()) {
      ++deviceBusyFrames_;
      return false;
    }
    if (submissionBackoff_ > 0) --submissionBackoff_;
    deviceHeld_ = true;
    return true;
  }
  const auto start = Now();
  const int budget = static_cast<int>(std::min<std::int64_t>(submissionBudget_, INT32_MAX));
  const bool taken = provider_->TryBeginExclusiveUse(budget);
  const std::int64_t waited =
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::microseconds>(Now() - start).count());
  ++submissionWaits_;
  submissionWaitMicros_ += static_cast<std::uint64_t>(waited);
  if (!taken || waited * 4 >= submissionBudget_) {
    // A long wait means the device is busy: the next frames only try.
    submissionBackoff_ = kBackoffFrames;
    if (!taken) {
      ++deviceBusyFrames_;
      return false;
    }
  } else if (submissionBackoff_ > 0) {
    --submissionBackoff_;
  }
  deviceHeld_ = true;
  return true;
}

bool Renderer::AcquireDeviceTimed(std::int64_t timeoutMicroseconds) {
  if (ownDevice_) return backend_ && backend_->BeginDeviceUse(timeoutMicroseconds < 1 ? 0 : timeoutMicroseconds);
  if (sharedDevice_ && provider_) {
    if (timeoutMicroseconds < 1) return provider_->TryBeginExclusiveUseNow();
    return provider_->TryBeginExclusiveUse(static_cast<int>(std::min<std::int64_t>(timeoutMicroseconds, INT32_MAX)));
  }
  return false;
}

void Renderer::ReleaseDevice() {
  if (ownDevice_) {
    if (backend_) backend_->EndDeviceUse();
  } else if (sharedDevice_ && provider_) {
    provider_->EndExclusiveUse();
  }
}

// ---- Read-back -------------------------------------------------------------

bool Renderer::ReadPixels(std::vector<std::uint8_t>* pixels, std::uint32_t* width, std::uint32_t* height) {
  render::RenderBackend* backend = LiveBackend();
  if (!backend || !pixels) return false;
  if ((!sharedDevice_ && !ownDevice_) || deviceHeld_) return backend->ReadBack(pixels, width, height);
  if (!AcquireDeviceTimed(kReadPixelsWaitMicros)) return false;
  const bool read = backend->ReadBack(pixels, width, height);
  ReleaseDevice();
  return read;
}

std::int32_t Renderer::WritePixels(int fd) {
  if (fd < 0 || fcntl(fd, F_GETFD) == -1) return kPixelsWriteFailed;
  std::vector<std::uint8_t> pixels;
  std::uint32_t width = 0, height = 0;
  if (!ReadPixels(&pixels, &width, &height)) return kPixelsWriteFailed;
  const std::uint64_t total = std::uint64_t{width} * height * 4u;
  if (pixels.size() < total) return kPixelsWriteFailed;
  std::uint64_t written = 0;
  while (written < total) {
    const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(total - written, kWriteChunk));
    const ssize_t result = ::write(fd, pixels.data() + written, chunk);
    if (result < 0 && errno == EINTR) continue;
    if (result <= 0) {
      // A write that wrote nothing without an error is still a failure.
      const int error = result < 0 ? errno : 0;
      return error != 0 ? PixelWriteErrorFromErrno(error) : kPixelsWriteFailed;
    }
    written += static_cast<std::uint64_t>(result);
  }
  return kPixelsWritten;
}

render::VideoMemoryStatus Renderer::QueryVideoMemory() {
  if (!backend_) return {};
  return backend_->QueryVideoMemory();
}

// ---- Statistics --------------------------------------------------------------

double Renderer::GpuSubmitP50Ms() const { return backendLive_ ? backend_->DrawTimings().p50 : 0.0; }
double Renderer::GpuSubmitP99Ms() const { return backendLive_ ? backend_->DrawTimings().p99 : 0.0; }
double Renderer::GpuBatchP99Ms() const { return backendLive_ ? backend_->BuildTimings().p99 : 0.0; }
double Renderer::GpuUploadP99Ms() const { return backendLive_ ? backend_->UploadTimings().p99 : 0.0; }
double Renderer::GpuPresentP99Ms() const { return backendLive_ ? backend_->PresentTimings().p99 : 0.0; }
std::uint64_t Renderer::GpuAtlasUploads() const { return backendLive_ ? backend_->Statistics().atlasUploads : 0; }
std::uint64_t Renderer::GpuFramesPresented() const { return backendLive_ ? backend_->Statistics().framesPresented : 0; }
std::uint64_t Renderer::GpuFramesDropped() const { return backendLive_ ? backend_->Statistics().framesDropped : 0; }
std::uint64_t Renderer::GpuFramesRefused() const { return backendLive_ ? backend_->Statistics().framesRefused : 0; }
std::uint64_t Renderer::GpuCommandsDeferred() const {
  return backendLive_ ? backend_->Statistics().commandsDeferred : 0;
}
std::uint64_t Renderer::GpuFramesPartial() const { return backendLive_ ? backend_->Statistics().framesPartial : 0; }
std::uint64_t Renderer::GpuPixelsDrawnLastFrame() const {
  return backendLive_ ? backend_->Statistics().pixelsDrawnLastFrame : 0;
}
std::uint64_t Renderer::GpuCommandsUnsupported() const {
  return backendLive_ ? backend_->Statistics().commandsUnsupported : 0;
}

}  // namespace qz::ui
