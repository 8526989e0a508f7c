#include "gpu/gpu_backend.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
// Xlib last: its macros (None, Bool, Status) clash with other headers.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#include "gpu/gpu_shaders.h"
#include "gpu_device/gl_program.h"

namespace qz::ui::render {

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

GLuint CompileProgram(const std::string& vertexText, const std::string& fragmentText) {
  return CompileGlProgram(vertexText.c_str(), fragmentText.c_str());
}

// Programs are share-group objects: made once per device and used by the
// context of every window (of any thread, hence the lock). The general
// programs and the compositor are made at once; a shape's program when a
// frame first draws that shape, since a software rasteriser's compiler is
// slow. Their names die with the device.
struct Programs {
  std::mutex mutex;
  GLuint main = 0;
  GLuint subpixel = 0;  // 0 when the driver refused it (no subpixel text)
  GLuint layer = 0;
  // Per program number, plain and subpixel: the name, and whether it was
  // tried (a program that does not compile is not tried again).
  std::array<std::array<GLuint, 2>, kProgramCount> names{};
  std::array<std::array<bool, 2>, kProgramCount> tried{};

  // Needs a current context of the device. 0 only without a general
  // program for it (subpixel text refused).
  GLuint Get(std::uint8_t program, bool withSubpixel) {
    const int variant = withSubpixel ? 1 : 0;
    const GLuint general = withSubpixel ? subpixel : main;
    if (program >= kProgramCount || program == kGeneralProgram) return general;
    std::lock_guard lock(mutex);
    if (!tried[program][variant]) {
      tried[program][variant] = true;
      if (program == kSolidProgram) {
        names[program][variant] = CompileProgram(MainVertexShader(true), SolidFragmentShader());
      } else {
        const int shape = program - 1;
        names[program][variant] = CompileProgram(
            MainVertexShader(false), withSubpixel ? SubpixelFragmentShader(shape) : MainFragmentShader(shape));
      }
    }
    return names[program][variant] ? names[program][variant] : general;
  }
};

// A region as EGL rectangles (x, y from the bottom, width, height); their
// count.
using EglRects = std::array<EGLint, 4 * PixelRegion::kMaxBoxes>;
EGLint ToEglRects(const PixelRegion& region, std::uint32_t height, EglRects& rects) {
  EGLint count = 0;
  for (const PixelBox& box : region) {
    rects[4 * count + 0] = box.left;
    rects[4 * count + 1] = static_cast<EGLint>(height) - box.bottom;
    rects[4 * count + 2] = box.right - box.left;
    rects[4 * count + 3] = box.bottom - box.top;
    ++count;
  }
  return count;
}

// Which swap with damage the display offers.
constexpr int kSwapWithDamageKhr = 1;
constexpr int kSwapWithDamageExt = 2;

constexpr std::size_t AlignUp(std::size_t value, std::size_t alignment) {
  return (value + alignment - 1) / alignment * alignment;
}

bool IsRemovalCode(std::uint32_t code) {
  return code == kDeviceRemoved || code == kDeviceHung || code == kDeviceReset || code == kDriverInternalError ||
         code == GL_GUILTY_CONTEXT_RESET || code == GL_INNOCENT_CONTEXT_RESET || code == GL_UNKNOWN_CONTEXT_RESET;
}

std::mutex& SharedDeviceMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<qz::ui::GraphicsDevice>& SharedDeviceSlot() {
  // Never destroyed: at exit the device's own statics (its display table)
  // and the driver may already be gone, and tearing EGL down then corrupts
  // the heap. The end of the process releases it.
  static auto* device = new std::shared_ptr<qz::ui::GraphicsDevice>();
  return *device;
}

// 8-bit colour times alpha, rounded as integer maths: (c * a + 127) / 255.
void Premultiply(std::uint8_t* pixels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i, pixels += 4) {
    const unsigned alpha = pixels[3];
    for (int c = 0; c < 3; ++c) pixels[c] = static_cast<std::uint8_t>((pixels[c] * alpha + 127u) / 255u);
  }
}

// The frame's constants as the shaders read them (std140).
struct FrameConstants {
  float viewport[4];
  std::uint32_t pad2;
  float scale;
  std::uint32_t pad0, pad1;
};
static_assert(sizeof(FrameConstants) == 32);

struct LayerConstants {
  float opacity;
  std::uint32_t mode, pad0, pad1;
};
static_assert(sizeof(LayerConstants) == 16);

}  // namespace

// ---- Timing windows ------------------------------------------------------

void TimingWindow::Add(double milliseconds) {
  // Its whole storage at once: later frames add without allocating.
  if (values_.capacity() < kCapacity) values_.reserve(kCapacity);
  if (values_.size() < kCapacity) {
    values_.push_back(milliseconds);
    return;
  }
  values_[next_] = milliseconds;  // drops the oldest
  next_ = (next_ + 1) % kCapacity;
}

TimingSummary TimingWindow::Summary() const {
  TimingSummary summary;
  if (values_.empty()) return summary;
  std::vector<double> sorted = values_;
  std::sort(sorted.begin(), sorted.end());
  const std::size_t n = sorted.size();
  summary.p50 = sorted[std::min(static_cast<std::size_t>(std::floor(n * 0.5)), n - 1)];
  summary.p99 = sorted[std::min(static_cast<std::size_t>(std::floor(n * 0.99)), n - 1)];
  summary.max = sorted[n - 1];
  summary.count = n;
  return summary;
}

// ---- Creation and lifetime -------------------------------------------------

std::unique_ptr<GpuBackend> GpuBackend::Create() { return std::unique_ptr<GpuBackend>(new GpuBackend()); }

GpuBackend::~GpuBackend() { Destroy(); }

std::shared_ptr<qz::ui::GraphicsDevice> GpuBackend::AcquireSharedDevice() {
  std::lock_guard lock(SharedDeviceMutex());
  auto& device = SharedDeviceSlot();
  if (device && device->DeviceRemovedReason() != 0) device.reset();
  if (!device) device = qz::ui::GraphicsDevice::Create(true, false, 0);
  return device;
}

std::shared_ptr<qz::ui::GraphicsDevice> GpuBackend::SharedDeviceIfCreated() {
  std::lock_guard lock(SharedDeviceMutex());
  return SharedDeviceSlot();
}

bool GpuBackend::MakeContextCurrent() {
  if (!device_ || !context_) return false;
  auto display = static_cast<EGLDisplay>(device_->NativeDevice());
  auto surface = surface_ ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
  if (eglGetCurrentContext() == context_ && eglGetCurrentSurface(EGL_DRAW) == surface) return true;
  return eglMakeCurrent(display, surface, surface, static_cast<EGLContext>(context_)) == EGL_TRUE;
}

bool GpuBackend::Initialize(unsigned long window, std::shared_ptr<qz::ui::GraphicsDevice> device, std::uint32_t width,
                            std::uint32_t height) {
  // A fresh state; only the coverage provider and the bound device carry
  // over.
  std::unique_ptr<GpuCoverageProvider> coverage = std::move(coverage_);
  std::shared_ptr<qz::ui::GraphicsDevice> bound = std::move(boundDevice_);
  Destroy();
  *this = std::move(*Create());
  coverage_ = std::move(coverage);
  boundDevice_ = std::move(bound);
  window_ = window;
  width_ = std::max<std::uint32_t>(1, width);
  height_ = std::max<std::uint32_t>(1, height);
  device_ = device ? std::move(device) : AcquireSharedDevice();
  // The pipeline reads shader storage buffers and is built with direct
  // state access.
  if (!device_ || !device_->shaderStorageBuffers || !device_->directStateAccess) {
    device_.reset();
    return false;
  }
  if (window_ == 0 && (width_ > device_->maxTextureDimension || height_ > device_->maxTextureDimension)) {
    device_.reset();
    return false;
  }
  context_ = device_->CreateSharedContext();
  if (!context_) {
    device_.reset();
    return false;
  }
  auto display = static_cast<EGLDisplay>(device_->NativeDevice());
  if (window_ != 0) {
    if (!device_->NativeXDisplay() || !device_->NativeConfig()) {
      Destroy();
      return false;
    }
    EGLSurface surface = eglCreateWindowSurface(display, static_cast<EGLConfig>(device_->NativeConfig()),
                                                static_cast<EGLNativeWindowType>(window_), nullptr);
    if (surface == EGL_NO_SURFACE) {
      Destroy();
      return false;
    }
    surface_ = surface;
    // The surface has its window's size, whatever the caller thought it was.
    EGLint surfaceWidth = 0, surfaceHeight = 0;
    if (eglQuerySurface(display, surface, EGL_WIDTH, &surfaceWidth) == EGL_TRUE &&
        eglQuerySurface(display, surface, EGL_HEIGHT, &surfaceHeight) == EGL_TRUE && surfaceWidth > 0 &&
        surfaceHeight > 0) {
      width_ = static_cast<std::uint32_t>(surfaceWidth);
      height_ = static_cast<std::uint32_t>(surfaceHeight);
    }
    if (width_ > device_->maxTextureDimension || height_ > device_->maxTextureDimension) {
      Destroy();
      return false;
    }
  }
  if (!MakeContextCurrent() || !CreatePipeline() || (window_ == 0 && !CreateOffscreenTarget())) {
    Destroy();
    return false;
  }
  if (surface_) {
    // How much of the back buffer a frame can keep: its age, when the
    // surface tells it; else a surface that keeps its content across swaps
    // when the configuration allows it.
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    const auto has = [extensions](const char* name) {
      if (!extensions) return false;
      const std::size_t length = std::strlen(name);
      for (const char* p = extensions; (p = std::strstr(p, name)) != nullptr; p += length) {
        if ((p == extensions || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0')) return true;
      }
      return false;
    };
    partialUpdate_ = has("EGL_KHR_partial_update");
    bufferAgeQuery_ = partialUpdate_ || has("EGL_EXT_buffer_age");
    swapWithDamage_ = has("EGL_KHR_swap_buffers_with_damage")   ? kSwapWithDamageKhr
                      : has("EGL_EXT_swap_buffers_with_damage") ? kSwapWithDamageExt
                                                                : 0;
    EGLint surfaceType = 0;
    if (!bufferAgeQuery_ &&
        eglGetConfigAttrib(display, static_cast<EGLConfig>(device_->NativeConfig()), EGL_SURFACE_TYPE, &surfaceType) ==
            EGL_TRUE &&
        (surfaceType & EGL_SWAP_BEHAVIOR_PRESERVED_BIT) != 0) {
      preservedSwaps_ = eglSurfaceAttrib(display, static_cast<EGLSurface>(surface_), EGL_SWAP_BEHAVIOR,
                                         EGL_BUFFER_PRESERVED) == EGL_TRUE;
    }
  }
  if (coverage_ && !coverageInitialized_) coverageInitialized_ = coverage_->Initialize(*device_);
  subpixelEnabled_ =
      static_cast<Programs*>(programs_.get())->subpixel != 0 && SystemWantsClearType(device_->NativeXDisplay());
  return true;
}

bool GpuBackend::Initialize(unsigned long window, std::uint32_t width, std::uint32_t height) {
  return Initialize(window, boundDevice_, width, height);
}

void GpuBackend::Destroy() {
  if (device_ && context_ && MakeContextCurrent()) {
    for (GpuImageSlot& slot : slots_) ReleaseSlot(slot);
    GLuint buffers[] = {uploadBuffer_, indexBuffer_};
    glDeleteBuffers(2, buffers);
    GLuint textures[] = {whiteTexel_, offscreenTexture_, layerTexture_, backdropTexture_};
    glDeleteTextures(4, textures);
    GLuint framebuffers[] = {offscreenFramebuffer_, layerFramebuffer_, backdropFramebuffer_};
    glDeleteFramebuffers(3, framebuffers);
    if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    GLuint samplers[] = {sampler_, pointSampler_};
    glDeleteSamplers(2, samplers);
    if (frameFence_) glDeleteSync(static_cast<GLsync>(frameFence_));
    device_->DrainDeletions();
  }
  coverage_.reset();
  coverageInitialized_ = false;
  if (device_) {
    auto display = static_cast<EGLDisplay>(device_->NativeDevice());
    if (eglGetCurrentContext() == context_) eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (surface_) eglDestroySurface(display, static_cast<EGLSurface>(surface_));
    if (context_) device_->DestroyContext(context_);
  }
  surface_ = nullptr;
  context_ = nullptr;
  frameFence_ = nullptr;
  programs_.reset();
  device_.reset();
  slots_.clear();
  freeSlots_.clear();
  slotOfKey_.clear();
  programNames_ = {};
  uploadBuffer_ = indexBuffer_ = 0;
  uploadMemory_ = nullptr;
  uploadCapacity_ = indexCapacity_ = 0;
  vertexArray_ = sampler_ = pointSampler_ = whiteTexel_ = 0;
  damage_.Invalidate();
  backBufferValid_ = false;
  offscreenFramebuffer_ = offscreenTexture_ = 0;
  layerFramebuffer_ = layerTexture_ = backdropFramebuffer_ = backdropTexture_ = 0;
  layerWidth_ = layerHeight_ = 0;
  inFrame_ = false;
}

bool GpuBackend::CreatePipeline() {
  programs_ = device_->SharedObject("qz.gpu.backend.programs", [] {
    auto programs = std::make_shared<Programs>();
    programs->main = CompileProgram(MainVertexShader(false), MainFragmentShader(kAnyShape));
    if (!programs->main) return std::shared_ptr<void>();
    programs->subpixel = CompileProgram(MainVertexShader(false), SubpixelFragmentShader(kAnyShape));
    programs->layer = CompileProgram(kLayerVertexShader, kLayerFragmentShader);
    if (!programs->layer) return std::shared_ptr<void>();
    return std::shared_ptr<void>(programs);
  });
  if (!programs_) return false;
  glCreateVertexArrays(1, &vertexArray_);
  glCreateSamplers(1, &sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  for (GLenum axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
    glSamplerParameteri(sampler_, axis, GL_CLAMP_TO_EDGE);
  }
  glSamplerParameterf(sampler_, GL_TEXTURE_MAX_LOD, std::numeric_limits<float>::max());
  glCreateSamplers(1, &pointSampler_);
  glSamplerParameteri(pointSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glSamplerParameteri(pointSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  GLint alignment = 0;
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &alignment);
  uniformAlignment_ = alignment > 0 ? static_cast<std::size_t>(alignment) : 256;
  glGetIntegerv(GL_SHADER_STORAGE_BUFFER_OFFSET_ALIGNMENT, &alignment);
  storageAlignment_ = alignment > 0 ? static_cast<std::size_t>(alignment) : 256;
  glCreateTextures(GL_TEXTURE_2D, 1, &whiteTexel_);
  glTextureStorage2D(whiteTexel_, 1, GL_RGBA8, 1, 1);
  const std::uint32_t white = 0xffffffffu;
  glTextureSubImage2D(whiteTexel_, 0, 0, 0, 1, 1, GL_BGRA, GL_UNSIGNED_BYTE, &white);
  return CheckGl();
}

bool GpuBackend::CreateOffscreenTarget() {
  GLuint texture = 0, framebuffer = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &texture);
  glTextureStorage2D(texture, 1, GL_RGBA8, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
  glCreateFramebuffers(1, &framebuffer);
  glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
  if (glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || !CheckGl()) {
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(1, &texture);
    return false;
  }
  if (offscreenFramebuffer_) glDeleteFramebuffers(1, &offscreenFramebuffer_);
  if (offscreenTexture_) glDeleteTextures(1, &offscreenTexture_);
  offscreenFramebuffer_ = framebuffer;
  offscreenTexture_ = texture;
  // A new target holds nothing yet.
  backBufferValid_ = false;
  damage_.Invalidate();
  return true;
}

void GpuBackend::BindBackBuffer() { glBindFramebuffer(GL_FRAMEBUFFER, offscreenFramebuffer_); }

bool GpuBackend::CheckGl() {
  bool ok = true;
  for (GLenum error; (error = glGetError()) != GL_NO_ERROR;) {
    ok = false;
    if (error == GL_CONTEXT_LOST) HandleDeviceError(kDeviceRemoved);
  }
  return ok;
}

std::uint32_t GpuBackend::ContextResetStatus() const {
  return device_ && device_->reportsContextLoss ? static_cast<std::uint32_t>(glGetGraphicsResetStatus()) : 0u;
}

bool GpuBackend::IsReady() const { return device_ && context_ && !deviceLost_ && (surface_ || offscreenFramebuffer_); }

void GpuBackend::HandleDeviceError(std::uint32_t code) {
  if (!IsRemovalCode(code)) return;
  deviceLost_ = true;
  const std::uint32_t reason = device_ ? device_->DeviceRemovedReason() : 0;
  lastError_ = reason != 0 ? reason : code;
}

bool GpuBackend::Resize(std::uint32_t width, std::uint32_t height) {
  QZ_ASSERT_THREAD(thread_);
  width = std::max<std::uint32_t>(1, width);
  height = std::max<std::uint32_t>(1, height);
  if (width == width_ && height == height_) return true;
  if (!IsReady() || !MakeContextCurrent()) return false;
  if (width > device_->maxTextureDimension || height > device_->maxTextureDimension) return false;
  const std::uint32_t oldWidth = width_, oldHeight = height_;
  width_ = width;
  height_ = height;
  // A window surface follows its window by itself; the offscreen target is
  // made again.
  if (!surface_ && !CreateOffscreenTarget()) {
    width_ = oldWidth;
    height_ = oldHeight;
    return false;
  }
  damage_.Invalidate();
  return true;
}

bool GpuBackend::SystemWantsClearType(void* xDisplay) {
  if (!xDisplay) return false;
  const char* resources = XResourceManagerString(static_cast<Display*>(xDisplay));
  if (!resources) return false;
  XrmInitialize();
  XrmDatabase database = XrmGetStringDatabase(resources);
  if (!database) return false;
  char* type = nullptr;
  XrmValue value{};
  bool rgb = false;
  if (XrmGetResource(database, "Xft.rgba", "Xft.Rgba", &type, &value) && value.addr) {
    rgb = std::strncmp(value.addr, "rgb", 3) == 0 && (value.size <= 3 || value.addr[3] == '\0');
  }
  XrmDestroyDatabase(database);
  return rgb;
}

bool GpuBackend::RefreshSubpixelSetting() {
  if (!device_ || !programs_) return false;
  const bool enabled =
      static_cast<Programs*>(programs_.get())->subpixel != 0 && SystemWantsClearType(device_->NativeXDisplay());
  const bool changed = enabled != subpixelEnabled_;
  subpixelEnabled_ = enabled;
  return changed;
}

void GpuBackend::SetCoverageProvider(std::unique_ptr<GpuCoverageProvider> provider) {
  // The old provider frees its GL objects as it goes: with this back end's
  // context current, so they are not leaked. When the context cannot be made
  // current they are left alone (the provider deletes nothing from a context
  // not of its device), so the failure needs no handling here.
  if (device_) static_cast<void>(MakeContextCurrent());
  coverage_ = std::move(provider);
  coverageInitialized_ = false;
  if (coverage_ && device_ && MakeContextCurrent()) coverageInitialized_ = coverage_->Initialize(*device_);
}

void GpuBackend::ResetCoverageAtlas() {
  if (coverage_ && coverageInitialized_ && coverage_->IsReady()) coverage_->ResetAtlas();
}

// ---- Images ------------------------------------------------------------------

void GpuBackend::ReleaseSlot(GpuImageSlot& slot) {
  if (slot.texture && !slot.registered) glDeleteTextures(1, &slot.texture);
  slot = GpuImageSlot{};
}

std::int32_t GpuBackend::AllocateImageSlot(const void* key, GpuImageSlot slot) {
  std::uint32_t index;
  if (!freeSlots_.empty()) {
    index = freeSlots_.back();
    freeSlots_.pop_back();
    slots_[index] = std::move(slot);
  } else {
    if (slots_.size() > 4'294'967'293ull) return -1;
    index = static_cast<std::uint32_t>(slots_.size());
    slots_.push_back(std::move(slot));
  }
  slotOfKey_[key] = index;
  return static_cast<std::int32_t>(index);
}

std::int32_t GpuBackend::UploadImage(const void* key, const void* pixels, std::int32_t width, std::int32_t height,
                                     std::uint64_t version, bool premultiplied, bool halfFloat) {
  QZ_ASSERT_THREAD(thread_);
  if (!IsReady() || !key || !pixels || width <= 0 || height <= 0) return -1;
  // Sizes in 64 bits, checked against the device before anything is
  // allocated.
  if (static_cast<std::uint64_t>(width) > device_->maxTextureDimension ||
      static_cast<std::uint64_t>(height) > device_->maxTextureDimension) {
    return -1;
  }
  const std::uint64_t bytesPerPixel = halfFloat ? 8 : 4;
  const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * bytesPerPixel;
  if (!MakeContextCurrent()) return -1;
  std::vector<std::uint8_t> converted;
  const void* data = pixels;
  if (!halfFloat && !premultiplied) {
    try {
      converted.assign(static_cast<const std::uint8_t*>(pixels), static_cast<const std::uint8_t*>(pixels) + bytes);
    } catch (const std::bad_alloc&) {
      return -1;
    }
    Premultiply(converted.data(), static_cast<std::size_t>(bytes / 4));
    data = converted.data();
  }
  const GLenum internalFormat = halfFloat ? GL_RGBA16F : GL_RGBA8;
  const GLenum format = halfFloat ? GL_RGBA : GL_BGRA;
  const GLenum type = halfFloat ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;
  auto makeTexture = [&]() -> GLuint {
    GLuint name = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &name);
    glTextureStorage2D(name, 1, internalFormat, width, height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTextureSubImage2D(name, 0, 0, 0, width, height, format, type, data);
    if (!CheckGl()) {
      glDeleteTextures(1, &name);
      return 0;
    }
    ++texturesCreated_;
    return name;
  };
  auto found = slotOfKey_.find(key);
  if (found != slotOfKey_.end()) {
    GpuImageSlot& slot = slots_[found->second];
    const bool matches = slot.texture && !slot.registered && slot.width == width && slot.height == height &&
                         slot.halfFloat == (halfFloat ? 1 : 0);
    if (matches) {
      if (slot.version == version) return static_cast<std::int32_t>(found->second);
      if (slot.updatable) {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        slot.pendingPixels.assign(begin, begin + bytes);
      } else {
        GLuint fresh = makeTexture();
        if (!fresh) return -1;
        glDeleteTextures(1, &slot.texture);
        slot.texture = fresh;
        slot.updatable = 1;
      }
      slot.version = version;
      slot.contentStamp = ++contentStamps_;
      return static_cast<std::int32_t>(found->second);
    }
    ReleaseImage(key);
  }
  GLuint name = makeTexture();
  if (!name) return -1;
  GpuImageSlot slot;
  slot.texture = name;
  slot.version = version;
  slot.contentStamp = ++contentStamps_;
  slot.width = width;
  slot.height = height;
  slot.inUse = 1;
  slot.halfFloat = halfFloat ? 1 : 0;
  const std::int32_t index = AllocateImageSlot(key, std::move(slot));
  if (index < 0) glDeleteTextures(1, &name);
  return index;
}

std::int32_t GpuBackend::RegisterTexture(const void* key, std::shared_ptr<qz::ui::GraphicsTexture> texture,
                                         std::int32_t width, std::int32_t height, std::uint64_t version,
                                         bool halfFloat) {
  QZ_ASSERT_THREAD(thread_);
  if (!IsReady() || !key || !texture || !texture->texture || width <= 0 || height <= 0) return -1;
  if (texture->width != width || texture->height != height ||
      (texture->format != qz::ui::kTextureFormatBgra8 && texture->format != qz::ui::kTextureFormatRgb10A2)) {
    return -1;
  }
  if (static_cast<std::uint64_t>(width) > device_->maxTextureDimension ||
      static_cast<std::uint64_t>(height) > device_->maxTextureDimension || !MakeContextCurrent()) {
    return -1;
  }
  // The name must stand for a texture of this device's share group with the
  // size and format the caller claims: a texture of another device is either
  // no texture here or some other one.
  texture->WaitReady();
  const GLuint name = texture->texture;
  if (glIsTexture(name) != GL_TRUE) return -1;
  GLint target = 0, levelWidth = 0, levelHeight = 0, internalFormat = 0;
  glGetTextureParameteriv(name, GL_TEXTURE_TARGET, &target);
  glGetTextureLevelParameteriv(name, 0, GL_TEXTURE_WIDTH, &levelWidth);
  glGetTextureLevelParameteriv(name, 0, GL_TEXTURE_HEIGHT, &levelHeight);
  glGetTextureLevelParameteriv(name, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
  if (!CheckGl() || target != GL_TEXTURE_2D || levelWidth != width || levelHeight != height ||
      (internalFormat != GL_RGBA8 && internalFormat != GL_RGB10_A2)) {
    return -1;
  }
  auto found = slotOfKey_.find(key);
  if (found != slotOfKey_.end()) {
    GpuImageSlot& slot = slots_[found->second];
    if (slot.registered == texture && slot.width == width && slot.height == height) {
      slot.version = version;
      return static_cast<std::int32_t>(found->second);
    }
    ReleaseImage(key);
  }
  GpuImageSlot slot;
  slot.texture = texture->texture;
  slot.registered = std::move(texture);
  slot.version = version;
  slot.contentStamp = ++contentStamps_;
  slot.width = width;
  slot.height = height;
  slot.inUse = 1;
  slot.halfFloat = halfFloat ? 1 : 0;
  return AllocateImageSlot(key, std::move(slot));
}

void GpuBackend::ReleaseImage(const void* key) {
  auto found = slotOfKey_.find(key);
  if (found == slotOfKey_.end()) return;
  // Destroyed by a later frame's housekeeping, never under the frame that
  // may still draw it.
  slots_[found->second].releaseFrame = frameCounter_ + 1;
  slotOfKey_.erase(found);
}

void GpuBackend::Housekeeping() {
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    GpuImageSlot& slot = slots_[i];
    if (slot.releaseFrame == 0 || slot.releaseFrame > frameCounter_) continue;
    ReleaseSlot(slot);
    freeSlots_.push_back(static_cast<std::uint32_t>(i));
    ++releasedSlots_;
  }
}

void GpuBackend::FlushImageUploads() {
  for (GpuImageSlot& slot : slots_) {
    if (slot.pendingPixels.empty() || !slot.texture) continue;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTextureSubImage2D(slot.texture, 0, 0, 0, slot.width, slot.height, slot.halfFloat ? GL_RGBA : GL_BGRA,
                        slot.halfFloat ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE, slot.pendingPixels.data());
    slot.pendingPixels.clear();
    slot.pendingPixels.shrink_to_fit();
  }
}

// ---- Frames ------------------------------------------------------------------

DisplayList* GpuBackend::BeginFrame() {
  QZ_ASSERT_THREAD(thread_);
  if (!IsReady() || inFrame_ || !MakeContextCurrent()) return nullptr;
  if (frameFence_) {
    // At most one frame in flight: wait for the last one, but not for ever.
    const GLenum waited = glClientWaitSync(static_cast<GLsync>(frameFence_), GL_SYNC_FLUSH_COMMANDS_BIT, 50'000'000);
    if (waited == GL_TIMEOUT_EXPIRED) {
      ++skippedFrames_;
      return nullptr;
    }
    glDeleteSync(static_cast<GLsync>(frameFence_));
    frameFence_ = nullptr;
  }
  list_.Clear();
  inFrame_ = true;
  return &list_;
}

void GpuBackend::AbandonFrame(DisplayList* list) {
  if (list == &list_) inFrame_ = false;
}

bool GpuBackend::EnsureUploadCapacity(std::size_t bytes, std::size_t instances) {
  if (bytes > uploadCapacity_) {
    std::size_t capacity = std::max<std::size_t>(65536, uploadCapacity_);
    while (capacity < bytes) capacity *= 2;
    constexpr GLbitfield kFlags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferStorage(buffer, static_cast<GLsizeiptr>(capacity), nullptr, kFlags);
    void* memory = CheckGl() ? glMapNamedBufferRange(buffer, 0, static_cast<GLsizeiptr>(capacity), kFlags) : nullptr;
    if (!memory || !CheckGl()) {
      glDeleteBuffers(1, &buffer);
      return false;
    }
    if (uploadBuffer_) glDeleteBuffers(1, &uploadBuffer_);
    uploadBuffer_ = buffer;
    uploadMemory_ = static_cast<std::uint8_t*>(memory);
    uploadCapacity_ = capacity;
  }
  if (instances > indexCapacity_) {
    std::size_t capacity = std::max<std::size_t>(1024, indexCapacity_);
    while (capacity < instances) capacity *= 2;
    // Instance i is vertices 4i to 4i + 3: the triangles (0, 1, 2) and
    // (2, 1, 3) of its corners, as a strip of them would be drawn.
    constexpr std::uint32_t kCorners[6] = {0, 1, 2, 2, 1, 3};
    std::vector<std::uint32_t> indices(capacity * 6);
    for (std::size_t i = 0; i < indices.size(); ++i) {
      indices[i] = static_cast<std::uint32_t>(i / 6 * 4) + kCorners[i % 6];
    }
    GLuint buffer = 0;
    glCreateBuffers(1, &buffer);
    glNamedBufferStorage(buffer, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(), 0);
    if (!CheckGl()) {
      glDeleteBuffers(1, &buffer);
      return false;
    }
    if (indexBuffer_) glDeleteBuffers(1, &indexBuffer_);
    indexBuffer_ = buffer;
    indexCapacity_ = capacity;
    glVertexArrayElementBuffer(vertexArray_, indexBuffer_);
  }
  return true;
}

void GpuBackend::TakeSnapshot(const std::array<float, 4>& clearColor, float scale) {
  FrameSnapshot& snapshot = snapshot_;
  const auto& instances = builder_.Instances();
  snapshot.instances.assign(instances.begin(), instances.end());
  snapshot.matrices.assign(builder_.Matrices().begin(), builder_.Matrices().end());
  snapshot.colorMatrices.assign(builder_.ColorMatrices().begin(), builder_.ColorMatrices().end());
  snapshot.layers.assign(list_.Layers().begin(), list_.Layers().end());
  snapshot.clearColor = clearColor;
  snapshot.scale = scale;
  snapshot.width = width_;
  snapshot.height = height_;
  snapshot.atlasGeneration = coverage_ && coverageInitialized_ ? coverage_->AtlasGeneration() : 0;
  snapshot.subpixel = subpixelEnabled_;
  snapshot.keys.assign(instances.size(), InstanceDrawKey{});
  for (const DrawRange& range : builder_.Ranges()) {
    if (range.instanceCount <= 0 || range.firstInstance < 0) continue;
    InstanceDrawKey key;
    key.texture = range.texture;
    key.subpixel = range.subpixel && subpixelEnabled_ ? 1 : 0;
    key.layer = range.layer;
    if (range.texture >= 0 && static_cast<std::size_t>(range.texture) < slots_.size()) {
      const GpuImageSlot& slot = slots_[static_cast<std::size_t>(range.texture)];
      // What another context draws into a registered texture is not seen
      // here: it counts as new in every frame.
      key.content = slot.registered ? ++contentStamps_ : slot.contentStamp;
    }
    const std::size_t first = static_cast<std::size_t>(range.firstInstance);
    const std::size_t end = std::min(instances.size(), first + static_cast<std::size_t>(range.instanceCount));
    for (std::size_t i = first; i < end; ++i) snapshot.keys[i] = key;
  }
  const PixelBox surface{0, 0, static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_)};
  snapshot.bounds.resize(instances.size());
  for (std::size_t i = 0; i < instances.size(); ++i) {
    snapshot.bounds[i] = InstanceBounds(instances[i], snapshot.matrices, scale, surface);
  }
}

int GpuBackend::BackBufferAge() {
  if (!surface_ || preservedSwaps_) return backBufferValid_ ? 1 : 0;
  if (!bufferAgeQuery_) return 0;
  EGLint age = 0;
  if (eglQuerySurface(static_cast<EGLDisplay>(device_->NativeDevice()), static_cast<EGLSurface>(surface_),
                      EGL_BUFFER_AGE_EXT, &age) != EGL_TRUE) {
    return 0;
  }
  return age;
}

bool GpuBackend::UploadFrame(const PixelRegion* region, float scale) {
  if (failNextUpload_) {
    failNextUpload_ = false;
    return false;
  }
  const auto& instances = builder_.Instances();
  const auto& matrices = builder_.Matrices();
  const auto& colorMatrices = builder_.ColorMatrices();
  const std::size_t layers = list_.Layers().size();
  // Every table has at least one element: a buffer range is never empty.
  UploadLayout layout;
  layout.frame = 0;
  layout.layerStride = AlignUp(sizeof(LayerConstants), uniformAlignment_);
  layout.layers = AlignUp(sizeof(FrameConstants), uniformAlignment_);
  layout.instances = AlignUp(layout.layers + layers * layout.layerStride, storageAlignment_);
  // Room for an interior per instance (large rounded rectangles).
  layout.instancesSize = std::max<std::size_t>(1, 2 * instances.size()) * sizeof(InstanceRecord);
  layout.matrices = AlignUp(layout.instances + layout.instancesSize, storageAlignment_);
  layout.matricesSize = std::max<std::size_t>(1, matrices.size()) * sizeof(MatrixRecord);
  layout.colorMatrices = AlignUp(layout.matrices + layout.matricesSize, storageAlignment_);
  layout.colorMatricesSize = std::max<std::size_t>(1, colorMatrices.size()) * sizeof(ColorMatrix);
  const std::size_t total = layout.colorMatrices + layout.colorMatricesSize;
  if (!EnsureUploadCapacity(total, std::max<std::size_t>(1, 2 * instances.size()))) return false;
  layout_ = layout;
  std::uint8_t* memory = uploadMemory_;

  const FrameConstants frame = {
      {2.0f / static_cast<float>(width_), 2.0f / static_cast<float>(height_), -1.0f, -1.0f}, 0, scale, 0, 0};
  std::memcpy(memory + layout.frame, &frame, sizeof frame);
  for (std::size_t i = 0; i < layers; ++i) {
    const LayerRange& layer = list_.Layers()[i];
    const LayerConstants constants = {layer.opacity, layer.blendMode, 0, 0};
    std::memcpy(memory + layout.layers + i * layout.layerStride, &constants, sizeof constants);
  }
  auto* planned = reinterpret_cast<InstanceRecord*>(memory + layout.instances);
  plan_.Build(builder_, snapshot_.bounds, region, scale, subpixelEnabled_, shapePrograms_, planned);
  if (plan_.InstanceCount() == 0) planned[0] = InstanceRecord{};
  if (matrices.empty()) {
    std::memset(memory + layout.matrices, 0, sizeof(MatrixRecord));
  } else {
    std::memcpy(memory + layout.matrices, matrices.data(), matrices.size() * sizeof(MatrixRecord));
  }
  if (colorMatrices.empty()) {
    std::memset(memory + layout.colorMatrices, 0, sizeof(ColorMatrix));
  } else {
    std::memcpy(memory + layout.colorMatrices, colorMatrices.data(), colorMatrices.size() * sizeof(ColorMatrix));
  }
  return true;
}

unsigned int GpuBackend::ProgramName(std::uint8_t program, bool subpixel) {
  if (program >= kProgramCount) program = kGeneralProgram;
  unsigned int& name = programNames_[program][subpixel ? 1 : 0];
  if (!name) name = static_cast<Programs*>(programs_.get())->Get(program, subpixel);
  return name;
}

void GpuBackend::SetScissor(const PixelBox& box) {
  // GL rows count from the bottom.
  glScissor(box.left, static_cast<GLint>(height_) - box.bottom, box.right - box.left, box.bottom - box.top);
}

bool GpuBackend::EnsureLayerResources(bool withBackdrop) {
  if (!layerTexture_ || layerWidth_ != width_ || layerHeight_ != height_) {
    GLuint texture = 0, framebuffer = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA16F, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    if (glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || !CheckGl()) {
      glDeleteFramebuffers(1, &framebuffer);
      glDeleteTextures(1, &texture);
      return false;
    }
    if (layerFramebuffer_) glDeleteFramebuffers(1, &layerFramebuffer_);
    if (layerTexture_) glDeleteTextures(1, &layerTexture_);
    if (backdropFramebuffer_) glDeleteFramebuffers(1, &backdropFramebuffer_);
    if (backdropTexture_) glDeleteTextures(1, &backdropTexture_);
    backdropFramebuffer_ = backdropTexture_ = 0;
    layerFramebuffer_ = framebuffer;
    layerTexture_ = texture;
    layerWidth_ = width_;
    layerHeight_ = height_;
  }
  if (withBackdrop && !backdropTexture_) {
    GLuint texture = 0, framebuffer = 0;
    glCreateTextures(GL_TEXTURE_2D, 1, &texture);
    glTextureStorage2D(texture, 1, GL_RGBA8, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
    glCreateFramebuffers(1, &framebuffer);
    glNamedFramebufferTexture(framebuffer, GL_COLOR_ATTACHMENT0, texture, 0);
    if (glCheckNamedFramebufferStatus(framebuffer, GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE || !CheckGl()) {
      glDeleteFramebuffers(1, &framebuffer);
      glDeleteTextures(1, &texture);
      return false;
    }
    backdropFramebuffer_ = framebuffer;
    backdropTexture_ = texture;
  }
  return CheckGl();
}

void GpuBackend::CompositeLayer(std::size_t layerIndex, float scale) {
  const LayerRange& layer = list_.Layers()[layerIndex];
  const PixelBox surface{0, 0, static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_)};
  const auto clampTo = [](double v, std::uint32_t limit) {
    return static_cast<std::int32_t>(std::clamp(v, 0.0, static_cast<double>(limit)));
  };
  const PixelBox area =
      PixelBox{clampTo(std::floor(layer.area.x * scale), width_), clampTo(std::floor(layer.area.y * scale), height_),
               clampTo(std::ceil((layer.area.x + layer.area.width) * scale), width_),
               clampTo(std::ceil((layer.area.y + layer.area.height) * scale), height_)}
          .Intersection(passBox_)
          .Intersection(surface);
  BindBackBuffer();
  if (area.Empty()) {
    SetScissor(passBox_);
    return;
  }
  // The scissor limits the backdrop copy, the composite and nothing else:
  // the pass's own box comes back afterwards.
  SetScissor(area);
  if (layer.blendMode != 0 && backdropFramebuffer_) {
    // GL rows count from the bottom.
    const GLint glBottom = static_cast<GLint>(height_) - area.bottom;
    const GLint glTop = static_cast<GLint>(height_) - area.top;
    glBlitNamedFramebuffer(offscreenFramebuffer_, backdropFramebuffer_, area.left, glBottom, area.right, glTop,
                           area.left, glBottom, area.right, glTop, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
  const auto* programs = static_cast<Programs*>(programs_.get());
  glUseProgram(programs->layer);
  glBindBufferRange(GL_UNIFORM_BUFFER, 1, uploadBuffer_,
                    static_cast<GLintptr>(layout_.layers + layerIndex * layout_.layerStride), sizeof(LayerConstants));
  glBindTextureUnit(0, layerTexture_);
  glBindSampler(0, pointSampler_);
  glBindTextureUnit(1, backdropTexture_ ? backdropTexture_ : whiteTexel_);
  glBindSampler(1, pointSampler_);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  glBindTextureUnit(0, 0);
  glBindTextureUnit(1, 0);
  SetScissor(passBox_);
}

void GpuBackend::DrawPass(const PixelBox* box, const std::array<float, 4>& clearColor, float scale) {
  passBox_ = box ? *box : PixelBox{0, 0, static_cast<std::int32_t>(width_), static_cast<std::int32_t>(height_)};
  BindBackBuffer();
  glViewport(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_));
  glEnable(GL_SCISSOR_TEST);
  SetScissor(passBox_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
  glClear(GL_COLOR_BUFFER_BIT);

  const auto& items = plan_.Items();
  const auto& layers = list_.Layers();
  if (!items.empty()) {
    glBindVertexArray(vertexArray_);
    const GLuint atlas =
        coverage_ && coverageInitialized_ && coverage_->AtlasTexture() ? coverage_->AtlasTexture() : whiteTexel_;
    const auto bindFrame = [&] {
      glBindBufferRange(GL_UNIFORM_BUFFER, 0, uploadBuffer_, static_cast<GLintptr>(layout_.frame),
                        sizeof(FrameConstants));
      glBindBufferRange(GL_SHADER_STORAGE_BUFFER, 0, uploadBuffer_, static_cast<GLintptr>(layout_.instances),
                        static_cast<GLsizeiptr>(layout_.instancesSize));
      glBindBufferRange(GL_SHADER_STORAGE_BUFFER, 1, uploadBuffer_, static_cast<GLintptr>(layout_.matrices),
                        static_cast<GLsizeiptr>(layout_.matricesSize));
      glBindBufferRange(GL_SHADER_STORAGE_BUFFER, 4, uploadBuffer_, static_cast<GLintptr>(layout_.colorMatrices),
                        static_cast<GLsizeiptr>(layout_.colorMatricesSize));
      glBindTextureUnit(2, atlas);
      glBindSampler(2, sampler_);
      glBindSampler(3, sampler_);
      glBindTextureUnit(3, whiteTexel_);
    };
    bindFrame();
    // What is bound: a program (0 none), the blending (0 off, 1 over, 2
    // subpixel) and an image slot (-1 the white texel).
    GLuint boundProgram = 0;
    int boundBlend = -1;
    std::int32_t boundTexture = -1;
    std::int32_t currentLayer = 0;
    for (const DrawItem& item : items) {
      if (item.layer != currentLayer) {
        if (currentLayer != 0 && static_cast<std::size_t>(currentLayer) <= layers.size()) {
          CompositeLayer(static_cast<std::size_t>(currentLayer) - 1, scale);
          bindFrame();
          boundProgram = 0;
          boundBlend = -1;
          boundTexture = -1;
        }
        currentLayer = item.layer;
        if (currentLayer != 0) {
          glBindFramebuffer(GL_FRAMEBUFFER, layerFramebuffer_);
          const float transparent[4] = {0, 0, 0, 0};
          glClearBufferfv(GL_COLOR, 0, transparent);
        }
      }
      const GLuint program = ProgramName(item.program, item.subpixel != 0);
      if (program != boundProgram) {
        glUseProgram(program);
        boundProgram = program;
      }
      const int blend = item.program == kSolidProgram ? 0 : (item.subpixel ? 2 : 1);
      if (blend != boundBlend) {
        if (blend == 0) {
          glDisable(GL_BLEND);
        } else {
          glEnable(GL_BLEND);
          if (blend == 2) {
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC1_COLOR, GL_ONE, GL_ONE_MINUS_SRC1_ALPHA);
          } else {
            glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
          }
        }
        boundBlend = blend;
      }
      if (item.texture != boundTexture) {
        GLuint image = whiteTexel_;
        if (item.texture >= 0 && static_cast<std::size_t>(item.texture) < slots_.size() &&
            slots_[static_cast<std::size_t>(item.texture)].texture) {
          GpuImageSlot& slot = slots_[static_cast<std::size_t>(item.texture)];
          if (slot.registered) slot.registered->WaitReady();
          image = slot.texture;
        }
        glBindTextureUnit(3, image);
        boundTexture = item.texture;
      }
      const auto* indices = reinterpret_cast<const void*>(static_cast<std::uintptr_t>(item.first) * 6 * sizeof(GLuint));
      if (item.bandCount == 0) {
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.count * 6), GL_UNSIGNED_INT, indices);
        continue;
      }
      for (std::uint8_t b = 0; b < item.bandCount; ++b) {
        const PixelBox band = item.bands[b].Intersection(passBox_);
        if (band.Empty()) continue;
        SetScissor(band);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(item.count * 6), GL_UNSIGNED_INT, indices);
      }
      SetScissor(passBox_);
    }
    if (currentLayer != 0 && static_cast<std::size_t>(currentLayer) <= layers.size()) {
      CompositeLayer(static_cast<std::size_t>(currentLayer) - 1, scale);
    }
    for (GLuint unit = 0; unit < 4; ++unit) glBindTextureUnit(unit, 0);
    for (GLuint binding : {0u, 1u, 4u}) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, 0);
    glBindVertexArray(0);
  }
  glDisable(GL_BLEND);
  glDisable(GL_SCISSOR_TEST);
}

bool GpuBackend::Present(bool partial) {
  if (!surface_) {
    glFlush();
    return true;
  }
  auto display = static_cast<EGLDisplay>(device_->NativeDevice());
  auto surface = static_cast<EGLSurface>(surface_);
  if (appliedSyncInterval_ != syncInterval_) {
    eglSwapInterval(display, static_cast<EGLint>(syncInterval_));
    appliedSyncInterval_ = syncInterval_;
  }
  if (partial && swapWithDamage_ != 0 && !lastRegion_.Empty()) {
    EglRects rects;
    const EGLint count = ToEglRects(lastRegion_, height_, rects);
    if (swapWithDamage_ == kSwapWithDamageKhr) {
      return eglSwapBuffersWithDamageKHR(display, surface, rects.data(), count) == EGL_TRUE;
    }
    return eglSwapBuffersWithDamageEXT(display, surface, rects.data(), count) == EGL_TRUE;
  }
  return eglSwapBuffers(display, surface) == EGL_TRUE;
}

bool GpuBackend::FillBackBufferForTesting(const std::array<float, 4>& color) {
  QZ_ASSERT_THREAD(thread_);
  if (!IsReady() || !MakeContextCurrent()) return false;
  BindBackBuffer();
  glDisable(GL_SCISSOR_TEST);
  glClearColor(color[0], color[1], color[2], color[3]);
  glClear(GL_COLOR_BUFFER_BIT);
  glFinish();
  return CheckGl();
}

bool GpuBackend::RenderFrame(DisplayList* list, const std::array<float, 4>& clearColor, float scale) {
  QZ_ASSERT_THREAD(thread_);
  // A capture belongs to this frame alone: an earlier one not taken is gone,
  // and a failed frame leaves none behind.
  const bool captureWanted = captureRequested_;
  captureRequested_ = false;
  captureReady_ = false;
  capturePixels_.clear();
  if (list != &list_) return false;
  inFrame_ = false;
  const auto failFrame = [&] {
    ++failedFrames_;
    // What the back buffer holds is not known any more.
    damage_.Invalidate();
    backBufferValid_ = false;
    return false;
  };
  if (!IsReady() || !MakeContextCurrent()) return failFrame();
  const auto drawStart = Clock::now();
  device_->DrainDeletions();
  Housekeeping();
  list_.BuildBatches();
  if (!(scale > 0.0f) || !std::isfinite(scale)) scale = 1.0f;
  const bool coverageReady = coverage_ && coverageInitialized_ && coverage_->IsReady();
  const auto buildStart = Clock::now();
  if (coverageReady) coverage_->BeginFrame();
  builder_.Build(list_, coverageReady ? coverage_.get() : nullptr, scale, subpixelEnabled_);
  buildTimes_.Add(MillisecondsSince(buildStart));
  ++frameCounter_;
  lastDropped_ = builder_.DroppedCount();
  droppedSum_ += lastDropped_;
  droppedDrawSum_ += list_.DroppedDrawCount();
  FlushImageUploads();
  if (coverageReady) {
    const std::uint32_t generation = coverage_->AtlasGeneration();
    const bool uploaded = coverage_->UploadAtlas();
    if (coverage_->AtlasGeneration() != generation) ++atlasResets_;
    if (!uploaded) return failFrame();
  }
  const auto& layers = list_.Layers();
  if (!layers.empty()) {
    const bool backdrop = std::any_of(layers.begin(), layers.end(), [](const LayerRange& l) { return l.blendMode; });
    if (!EnsureLayerResources(backdrop)) return failFrame();
  }

  // Only what changed is drawn when the back buffer holds a frame the
  // damage history reaches back to; a capture is always of a whole frame.
  TakeSnapshot(clearColor, scale);
  damage_.Compare(snapshot_);
  const int age = BackBufferAge();
  const bool partial = !captureWanted && damage_.RegionForAge(age, lastRegion_);
  if (!partial) lastRegion_.Clear();
  if (partial && partialUpdate_ && !lastRegion_.Empty()) {
    EglRects rects;
    const EGLint count = ToEglRects(lastRegion_, height_, rects);
    eglSetDamageRegionKHR(static_cast<EGLDisplay>(device_->NativeDevice()), static_cast<EGLSurface>(surface_),
                          rects.data(), count);
  }

  const auto uploadStart = Clock::now();
  const bool uploaded = UploadFrame(partial ? &lastRegion_ : nullptr, scale);
  uploadTimes_.Add(MillisecondsSince(uploadStart));
  // A frame that cannot be drawn is never shown as if it were: nothing is
  // cleared, presented or captured.
  if (!uploaded) return failFrame();

  if (partial) {
    for (const PixelBox& box : lastRegion_) DrawPass(&box, clearColor, scale);
  } else {
    DrawPass(nullptr, clearColor, scale);
  }
  lastDrawCount_ = static_cast<std::uint32_t>(plan_.Items().size() * (partial ? lastRegion_.Count() : 1));
  if (!CheckGl()) {
    HandleDeviceError(ContextResetStatus());
    return failFrame();
  }
  if (captureWanted) {
    captureReady_ = ReadBack(&capturePixels_, &captureWidth_, &captureHeight_);
    if (!captureReady_) ++captureFailures_;
  }
  drawTimes_.Add(MillisecondsSince(drawStart));

  const auto presentStart = Clock::now();
  const bool presented = Present(partial);
  frameFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  lastPresentMs_ = MillisecondsSince(presentStart);
  presentTimes_.Add(lastPresentMs_);
  if (!presented) {
    captureReady_ = false;
    capturePixels_.clear();
    const EGLint error = eglGetError();
    HandleDeviceError(error == EGL_CONTEXT_LOST ? kDeviceRemoved : static_cast<std::uint32_t>(error));
    return failFrame();
  }
  if (lastPresentMs_ > 4.0) ++slowPresents_;
  ++presentedFrames_;
  if (partial) ++partialFrames_;
  lastDrawnPixels_ = partial ? static_cast<std::uint64_t>(lastRegion_.Area()) : std::uint64_t{width_} * height_;
  damage_.Commit(snapshot_);
  backBufferValid_ = true;
  return true;
}

// ---- Capture and read-back --------------------------------------------------

bool GpuBackend::TakeCapture(std::vector<std::uint8_t>* pixels, std::uint32_t* width, std::uint32_t* height) {
  if (!captureReady_ || !pixels) return false;
  *pixels = std::move(capturePixels_);
  capturePixels_.clear();
  if (width) *width = captureWidth_;
  if (height) *height = captureHeight_;
  captureReady_ = false;
  return true;
}

bool GpuBackend::ReadBack(std::vector<std::uint8_t>* pixels, std::uint32_t* width, std::uint32_t* height) {
  QZ_ASSERT_THREAD(thread_);
  if (!pixels || !IsReady() || !MakeContextCurrent()) return false;
  const std::size_t stride = static_cast<std::size_t>(width_) * 4u;
  std::vector<std::uint8_t> rows(stride * height_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, offscreenFramebuffer_);
  if (surface_) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_BGRA, GL_UNSIGNED_BYTE,
               rows.data());
  if (!CheckGl()) {
    HandleDeviceError(ContextResetStatus());
    return false;
  }
  // GL reads bottom row first; callers get the top row first.
  pixels->resize(rows.size());
  for (std::uint32_t y = 0; y < height_; ++y) {
    std::memcpy(pixels->data() + static_cast<std::size_t>(y) * stride,
                rows.data() + static_cast<std::size_t>(height_ - 1 - y) * stride, stride);
  }
  if (width) *width = width_;
  if (height) *height = height_;
  return true;
}

}  // namespace qz::ui::render
