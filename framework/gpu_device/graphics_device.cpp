#include "gpu_device/graphics_device.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>
// Xlib last: it defines macros (None, Bool, Status) that the GL headers do not expect.
#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

#include "foundation/check.h"
#include "foundation/utf.h"

namespace qz::ui {

// GL objects released on threads that may have no context of the device.
struct GraphicsDeletionQueue {
  std::mutex mutex;
  bool alive = true;
  std::vector<GLuint> textures;
  std::vector<GLsync> fences;
};

namespace {

std::int64_t NowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// eglGetPlatformDisplay answers the same handle for the same native
// display (always, for surfaceless): two devices on one handle must not
// terminate it under each other.
std::mutex& DisplayUseMutex() {
  static std::mutex mutex;
  return mutex;
}
std::map<EGLDisplay, int>& DisplayUses() {
  static std::map<EGLDisplay, int> uses;
  return uses;
}

bool HasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t length = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
    const bool startOk = p == list || p[-1] == ' ';
    const bool endOk = p[length] == ' ' || p[length] == '\0';
    if (startOk && endOk) return true;
  }
  return false;
}

bool IsSoftwareRenderer(const char* renderer) {
  if (!renderer) return true;
  for (const char* word : {"llvmpipe", "softpipe", "lavapipe", "SWR", "Software Rasterizer"}) {
    if (std::strstr(renderer, word)) return true;
  }
  return false;
}

// Linear filtering with clamped edges: how every texture of the device is
// sampled unless the drawing code binds a sampler of its own.
void SetTextureSampling(GLuint name) {
  glTextureParameteri(name, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTextureParameteri(name, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTextureParameteri(name, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTextureParameteri(name, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

struct ThreadContextEntry {
  std::uint64_t serial = 0;
  EGLContext context = EGL_NO_CONTEXT;
};
thread_local std::vector<ThreadContextEntry> tThreadContexts;

std::atomic<std::uint64_t> gNextSerial{1};

}  // namespace

GraphicsTexture::~GraphicsTexture() {
  if (!deletions_) return;
  std::lock_guard lock(deletions_->mutex);
  if (!deletions_->alive) return;  // the share group is gone, and its objects with it
  if (texture) deletions_->textures.push_back(texture);
  if (readyFence_) deletions_->fences.push_back(static_cast<GLsync>(readyFence_));
}

void GraphicsTexture::WaitReady() {
  if (!readyFence_ || !eglGetCurrentContext()) return;
  glWaitSync(static_cast<GLsync>(readyFence_), 0, GL_TIMEOUT_IGNORED);
}

std::shared_ptr<GraphicsDevice> GraphicsDevice::Create(bool allowSoftwareFallback, bool requestVideoSupport,
                                                       std::uint64_t /*adapterId*/) {
  std::shared_ptr<GraphicsDevice> device(new GraphicsDevice());
  device->serial_ = gNextSerial.fetch_add(1);
  const char* forceSoftware = std::getenv("QZI_TEST_SOFTWARE_DEVICE");
  const bool skipHardware = forceSoftware && std::strcmp(forceSoftware, "1") == 0;
  bool made = !skipHardware && device->TryCreate(false, requestVideoSupport);
  if (!made && allowSoftwareFallback) made = device->TryCreate(true, requestVideoSupport);
  if (!made) return nullptr;
  return device;
}

bool GraphicsDevice::TryCreate(bool software, bool requestVideoSupport) {
  ReleaseNative();
  if (software) {
    // Mesa picks its software rasteriser when this is set as the display
    // is initialised. Only reached at start-up or in tests, before other
    // threads read the environment.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  }
  const char* displayName = std::getenv("DISPLAY");
  if (displayName && *displayName) {
    Display* x = XOpenDisplay(nullptr);
    if (x) {
      xDisplay_ = x;
      display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_KHR, x, nullptr);
    }
  }
  if (!display_ || display_ == EGL_NO_DISPLAY) {
    if (xDisplay_) {
      XCloseDisplay(static_cast<Display*>(xDisplay_));
      xDisplay_ = nullptr;
    }
    display_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  if (!display_ || display_ == EGL_NO_DISPLAY) {
    display_ = nullptr;
    return false;
  }
  EGLint major = 0, minor = 0;
  {
    std::lock_guard lock(DisplayUseMutex());
    if (!eglInitialize(display_, &major, &minor)) {
      display_ = nullptr;
      ReleaseNative();
      return false;
    }
    ++DisplayUses()[display_];
  }
  const bool onWindowSystem = xDisplay_ != nullptr;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    ReleaseNative();
    return false;
  }
  const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                     onWindowSystem ? EGL_WINDOW_BIT | EGL_PBUFFER_BIT : EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_ALPHA_SIZE,
                                     8,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (!eglChooseConfig(display_, configAttributes, &config, 1, &count) || count < 1) {
    // A surfaceless display may offer no pbuffer configs; contexts then
    // need none.
    config = nullptr;
    if (onWindowSystem) {
      ReleaseNative();
      return false;
    }
  }
  config_ = config;
  const char* displayExtensions = eglQueryString(display_, EGL_EXTENSIONS);
  const bool robust = HasExtension(displayExtensions, "EGL_EXT_create_context_robustness");
  struct Version {
    int major, minor;
  };
  const Version versions[] = {{4, 5}, {4, 3}, {3, 3}};
  for (const Version& v : versions) {
    for (int withRobustness = robust ? 1 : 0; withRobustness >= 0; --withRobustness) {
      std::vector<int> attributes = {EGL_CONTEXT_MAJOR_VERSION,       v.major,
                                     EGL_CONTEXT_MINOR_VERSION,       v.minor,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT};
      if (withRobustness) {
        attributes.insert(attributes.end(),
                          {EGL_CONTEXT_OPENGL_RESET_NOTIFICATION_STRATEGY_EXT, EGL_LOSE_CONTEXT_ON_RESET_EXT});
      }
      attributes.push_back(EGL_NONE);
      EGLContext context = eglCreateContext(display_, config_ ? static_cast<EGLConfig>(config_) : EGL_NO_CONFIG_KHR,
                                            EGL_NO_CONTEXT, attributes.data());
      if (context != EGL_NO_CONTEXT) {
        rootContext_ = context;
        contextAttributes_ = attributes;
        break;
      }
    }
    if (rootContext_) break;
  }
  if (!rootContext_) {
    ReleaseNative();
    return false;
  }
  // Read what the context offers with the root current for a moment; the
  // calling thread's previous binding is restored.
  const EGLDisplay previousDisplay = eglGetCurrentDisplay();
  const EGLContext previousContext = eglGetCurrentContext();
  const EGLSurface previousDraw = eglGetCurrentSurface(EGL_DRAW);
  const EGLSurface previousRead = eglGetCurrentSurface(EGL_READ);
  if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(rootContext_))) {
    ReleaseNative();
    return false;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  adapterName = renderer ? qz::Utf8ToWide(renderer) : std::u16string();
  hardware = !software && !IsSoftwareRenderer(renderer);
  ReadContextFacts();
  const bool dmaBuf = HasExtension(displayExtensions, "EGL_EXT_image_dma_buf_import");
  videoDevice = dmaBuf;
  (void)requestVideoSupport;
  if (previousContext != EGL_NO_CONTEXT && previousDisplay != EGL_NO_DISPLAY) {
    eglMakeCurrent(previousDisplay, previousDraw, previousRead, previousContext);
  } else {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  status = 0;
  deletions_ = std::make_shared<GraphicsDeletionQueue>();
  return true;
}

void GraphicsDevice::ReadContextFacts() {
  // The driver may grant more than was asked for: what counts is what the
  // context is.
  GLint major = 0, minor = 0;
  glGetIntegerv(GL_MAJOR_VERSION, &major);
  glGetIntegerv(GL_MINOR_VERSION, &minor);
  glMajorVersion = major;
  glMinorVersion = minor;
  const auto atLeast = [&](int wantMajor, int wantMinor) {
    return major > wantMajor || (major == wantMajor && minor >= wantMinor);
  };
  shaderStorageBuffers = atLeast(4, 3);
  directStateAccess = atLeast(4, 5) || epoxy_has_gl_extension("GL_ARB_direct_state_access");
  // GL_ARB_robustness offers the query only as glGetGraphicsResetStatusARB,
  // which is not the function called here.
  reportsContextLoss = atLeast(4, 5) || epoxy_has_gl_extension("GL_KHR_robustness");
  // One cap for every machine, so that what is too large does not depend on
  // the driver above it.
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  const std::uint32_t cap = shaderStorageBuffers ? 16384u : 8192u;
  maxTextureDimension = maxSize > 0 ? std::min<std::uint32_t>(cap, static_cast<std::uint32_t>(maxSize)) : 0;
}

void GraphicsDevice::ReleaseNative() {
  {
    // Their GL names die with the share group; the holders only free memory.
    std::lock_guard lock(sharedObjectsMutex_);
    sharedObjects_.clear();
  }
  if (deletions_) {
    std::lock_guard lock(deletions_->mutex);
    deletions_->alive = false;
    deletions_->textures.clear();
    deletions_->fences.clear();
  }
  deletions_.reset();
  if (display_) {
    auto& mine = tThreadContexts;
    for (auto it = mine.begin(); it != mine.end();) {
      if (it->serial == serial_) {
        if (eglGetCurrentContext() == it->context) {
          eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        it = mine.erase(it);
      } else {
        ++it;
      }
    }
    {
      std::lock_guard lock(contextsMutex_);
      // Contexts still current on other threads are freed by EGL when they
      // are released there.
      for (auto& [thread, context] : threadContexts_) {
        eglDestroyContext(display_, static_cast<EGLContext>(context));
        std::erase(sharedContexts_, context);
      }
      threadContexts_.clear();
      QZ_ASSERT(sharedContexts_.empty(), "every context made for a window is destroyed before its device");
      sharedContexts_.clear();
    }
    if (rootContext_) eglDestroyContext(display_, static_cast<EGLContext>(rootContext_));
    rootContext_ = nullptr;
    std::lock_guard lock(DisplayUseMutex());
    auto found = DisplayUses().find(display_);
    if (found != DisplayUses().end() && --found->second == 0) {
      DisplayUses().erase(found);
      eglTerminate(display_);
    }
  }
  display_ = nullptr;
  config_ = nullptr;
  if (xDisplay_) {
    XCloseDisplay(static_cast<Display*>(xDisplay_));
    xDisplay_ = nullptr;
  }
}

GraphicsDevice::~GraphicsDevice() {
  QZ_ASSERT(gateHolds_ == 0, "a device ends while a thread holds its gate");
  ReleaseNative();
}

void* GraphicsDevice::ContextForThisThread() {
  for (const ThreadContextEntry& entry : tThreadContexts) {
    if (entry.serial == serial_) return entry.context;
  }
  void* context = CreateSharedContext();
  if (!context) return nullptr;
  tThreadContexts.push_back({serial_, static_cast<EGLContext>(context)});
  std::lock_guard lock(contextsMutex_);
  threadContexts_.emplace_back(std::this_thread::get_id(), context);
  return context;
}

bool GraphicsDevice::MakeCurrent() {
  if (!display_) return false;
  void* context = ContextForThisThread();
  if (!context) return false;
  if (eglGetCurrentContext() == context) return true;
  return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, static_cast<EGLContext>(context)) == EGL_TRUE;
}

void* GraphicsDevice::CreateSharedContext() {
  if (!display_ || !rootContext_) return nullptr;
  eglBindAPI(EGL_OPENGL_API);
  EGLContext context = eglCreateContext(display_, config_ ? static_cast<EGLConfig>(config_) : EGL_NO_CONFIG_KHR,
                                        static_cast<EGLContext>(rootContext_), contextAttributes_.data());
  if (context == EGL_NO_CONTEXT) return nullptr;
  std::lock_guard lock(contextsMutex_);
  sharedContexts_.push_back(context);
  return context;
}

bool GraphicsDevice::OwnsCurrentContext() {
  const EGLContext current = eglGetCurrentContext();
  if (current == EGL_NO_CONTEXT || eglGetCurrentDisplay() != static_cast<EGLDisplay>(display_)) return false;
  if (current == static_cast<EGLContext>(rootContext_)) return true;
  std::lock_guard lock(contextsMutex_);
  return std::find(sharedContexts_.begin(), sharedContexts_.end(), current) != sharedContexts_.end();
}

void GraphicsDevice::DestroyContext(void* context) {
  if (!display_ || !context) return;
  {
    std::lock_guard lock(contextsMutex_);
    const auto found = std::find(sharedContexts_.begin(), sharedContexts_.end(), context);
    QZ_ASSERT(found != sharedContexts_.end(), "DestroyContext is given a context that CreateSharedContext made");
    if (found == sharedContexts_.end()) return;
    sharedContexts_.erase(found);
  }
  if (eglGetCurrentContext() == context) eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  eglDestroyContext(display_, static_cast<EGLContext>(context));
}

void GraphicsDevice::ReleaseThread() {
  if (!display_) return;
  for (auto it = tThreadContexts.begin(); it != tThreadContexts.end(); ++it) {
    if (it->serial != serial_) continue;
    EGLContext context = it->context;
    tThreadContexts.erase(it);
    {
      std::lock_guard lock(contextsMutex_);
      std::erase_if(threadContexts_, [&](const auto& entry) { return entry.second == context; });
    }
    DestroyContext(context);
    return;
  }
}

void GraphicsDevice::DrainDeletions() {
  QZ_ASSERT(OwnsCurrentContext(), "DrainDeletions needs a current context of this device");
  if (!deletions_ || !eglGetCurrentContext()) return;
  std::vector<GLuint> textures;
  std::vector<GLsync> fences;
  {
    std::lock_guard lock(deletions_->mutex);
    textures.swap(deletions_->textures);
    fences.swap(deletions_->fences);
  }
  if (!textures.empty()) glDeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
  for (GLsync fence : fences) glDeleteSync(fence);
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CreateTexture(const std::uint8_t* pixels, int width, int height) {
  if (!display_ || !directStateAccess || !pixels || width <= 0 || height <= 0) return nullptr;
  if (maxTextureDimension != 0 && (static_cast<std::uint32_t>(width) > maxTextureDimension ||
                                   static_cast<std::uint32_t>(height) > maxTextureDimension)) {
    return nullptr;
  }
  if (static_cast<std::uint64_t>(width) * 4u > 0xffffffffu) return nullptr;
  if (!MakeCurrent()) return nullptr;
  DrainDeletions();
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &name);
  if (!name) return nullptr;
  glTextureStorage2D(name, 1, GL_RGBA8, width, height);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTextureSubImage2D(name, 0, 0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
  SetTextureSampling(name);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &name);
    return nullptr;
  }
  GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();  // so that another context waiting on the fence sees it signalled
  return AdoptTexture(name, width, height, kTextureFormatBgra8, fence);
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::CopyTexture(unsigned int source, int width, int height) {
  if (!display_ || !directStateAccess || !source || width <= 0 || height <= 0) return nullptr;
  if (!MakeCurrent()) return nullptr;
  DrainDeletions();
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!glIsTexture(source)) return nullptr;
  GLint target = 0, sourceWidth = 0, sourceHeight = 0, internalFormat = 0, samples = 0, immutable = 0, levels = 0;
  glGetTextureParameteriv(source, GL_TEXTURE_TARGET, &target);
  if (target != GL_TEXTURE_2D || glGetError() != GL_NO_ERROR) return nullptr;
  glGetTextureLevelParameteriv(source, 0, GL_TEXTURE_WIDTH, &sourceWidth);
  glGetTextureLevelParameteriv(source, 0, GL_TEXTURE_HEIGHT, &sourceHeight);
  glGetTextureLevelParameteriv(source, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
  glGetTextureLevelParameteriv(source, 0, GL_TEXTURE_SAMPLES, &samples);
  glGetTextureParameteriv(source, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
  if (immutable) {
    glGetTextureParameteriv(source, GL_TEXTURE_IMMUTABLE_LEVELS, &levels);
  } else {
    GLint secondWidth = 0;
    glGetTextureLevelParameteriv(source, 1, GL_TEXTURE_WIDTH, &secondWidth);
    levels = secondWidth > 0 ? 2 : 1;
  }
  if (sourceWidth != width || sourceHeight != height || samples > 1 || levels != 1) return nullptr;
  if (internalFormat != GL_RGBA8 && internalFormat != GL_RGB10_A2) return nullptr;
  const std::uint32_t format = internalFormat == GL_RGB10_A2 ? kTextureFormatRgb10A2 : kTextureFormatBgra8;
  GLuint name = 0;
  glCreateTextures(GL_TEXTURE_2D, 1, &name);
  if (!name) return nullptr;
  glTextureStorage2D(name, 1, static_cast<GLenum>(internalFormat), width, height);
  SetTextureSampling(name);
  if (!BeginExclusiveUse()) {
    glDeleteTextures(1, &name);
    return nullptr;
  }
  glCopyImageSubData(source, GL_TEXTURE_2D, 0, 0, 0, 0, name, GL_TEXTURE_2D, 0, 0, 0, 0, width, height, 1);
  GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  EndExclusiveUse();
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &name);
    if (fence) glDeleteSync(fence);
    return nullptr;
  }
  return AdoptTexture(name, width, height, format, fence);
}

std::shared_ptr<GraphicsTexture> GraphicsDevice::AdoptTexture(unsigned int name, int width, int height,
                                                              std::uint32_t format, void* readyFence) {
  auto texture = std::make_shared<GraphicsTexture>();
  texture->texture = name;
  texture->width = width;
  texture->height = height;
  texture->format = format;
  texture->readyFence_ = readyFence;
  texture->deletions_ = deletions_;
  return texture;
}

bool GraphicsDevice::ReadbackTexture(unsigned int texture, int width, int height, std::vector<std::uint8_t>* out) {
  if (!display_ || !directStateAccess || !texture || !out || width <= 0 || height <= 0) return false;
  if (!MakeCurrent()) return false;
  DrainDeletions();
  while (glGetError() != GL_NO_ERROR) {
  }
  if (!glIsTexture(texture)) return false;
  GLint target = 0, textureWidth = 0, textureHeight = 0, internalFormat = 0, samples = 0;
  glGetTextureParameteriv(texture, GL_TEXTURE_TARGET, &target);
  if (target != GL_TEXTURE_2D || glGetError() != GL_NO_ERROR) return false;
  glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &textureWidth);
  glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &textureHeight);
  glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &internalFormat);
  glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_SAMPLES, &samples);
  if (textureWidth != width || textureHeight != height || internalFormat != GL_RGBA8 || samples > 1) return false;
  const std::uint64_t bytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4u;
  if (bytes > 0x7fffffffu) return false;
  std::lock_guard readbackLock(readbackMutex_);
  // Copy into a pack buffer and fence it while holding the gate; wait for
  // the fence without it; map and copy the rows out holding it again.
  GLuint buffer = 0;
  glCreateBuffers(1, &buffer);
  glNamedBufferStorage(buffer, static_cast<GLsizeiptr>(bytes), nullptr, GL_MAP_READ_BIT | GL_CLIENT_STORAGE_BIT);
  if (!BeginExclusiveUse()) {
    glDeleteBuffers(1, &buffer);
    return false;
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glGetTextureImage(texture, 0, GL_BGRA, GL_UNSIGNED_BYTE, static_cast<GLsizei>(bytes), nullptr);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  GLsync fence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  glFlush();
  EndExclusiveUse();
  if (fence) {
    // A timeout is not an error: mapping waits for the GPU as well.
    glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 5'000'000'000ull);
    glDeleteSync(fence);
  }
  if (!BeginExclusiveUse()) {
    glDeleteBuffers(1, &buffer);
    return false;
  }
  const void* mapped = glMapNamedBufferRange(buffer, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
  bool ok = mapped != nullptr && glGetError() == GL_NO_ERROR;
  if (ok) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bytes));
    std::memcpy(pixels.data(), mapped, pixels.size());
    glUnmapNamedBuffer(buffer);
    *out = std::move(pixels);
  }
  EndExclusiveUse();
  glDeleteBuffers(1, &buffer);
  return ok;
}

std::shared_ptr<void> GraphicsDevice::SharedObject(const std::string& key,
                                                   const std::function<std::shared_ptr<void>()>& make) {
  std::lock_guard lock(sharedObjectsMutex_);
  auto found = sharedObjects_.find(key);
  if (found != sharedObjects_.end()) return found->second;
  std::shared_ptr<void> made = make();
  if (made) sharedObjects_.emplace(key, made);
  return made;
}

VideoMemoryInfo GraphicsDevice::QueryVideoMemoryInfo() {
  VideoMemoryInfo info;
  if (!display_ || !MakeCurrent()) return info;
  if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
    GLint totalKb = 0, availableKb = 0;
    glGetIntegerv(0x9048 /* GPU_MEMORY_INFO_TOTAL_AVAILABLE_MEMORY_NVX */, &totalKb);
    glGetIntegerv(0x9049 /* GPU_MEMORY_INFO_CURRENT_AVAILABLE_VIDMEM_NVX */, &availableKb);
    if (totalKb > 0) {
      info.valid = true;
      info.budget = static_cast<std::uint64_t>(totalKb) * 1024u;
      info.currentUsage = static_cast<std::uint64_t>(std::max(0, totalKb - availableKb)) * 1024u;
    }
  } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
    GLint free[4] = {};
    glGetIntegerv(0x87FC /* TEXTURE_FREE_MEMORY_ATI */, free);
    if (free[0] > 0) {
      info.valid = true;
      info.budget = static_cast<std::uint64_t>(free[0]) * 1024u;  // only the free pool is known
    }
  }
  return info;
}

std::uint32_t GraphicsDevice::DeviceRemovedReason() {
  if (removalReason != 0) return removalReason;
  if (!display_ || !reportsContextLoss || !MakeCurrent()) return 0;
  const GLenum reset = glGetGraphicsResetStatus();
  return reset == GL_NO_ERROR ? 0u : static_cast<std::uint32_t>(reset);
}

bool GraphicsDevice::AcquireGate(bool wait, std::int64_t timeoutMicroseconds) {
  const auto self = std::this_thread::get_id();
  std::unique_lock lock(gateMutex_);
  if (gateHolds_ > 0 && gateOwner_ == self) {
    if (gateHolds_ == 0xffffffffu) {
      errno = EAGAIN;
      return false;
    }
    ++gateHolds_;
    return true;
  }
  const auto free = [&] { return gateHolds_ == 0; };
  if (!wait) {
    if (!free()) return false;
  } else if (timeoutMicroseconds < 0) {
    gateFree_.wait(lock, free);
  } else if (!gateFree_.wait_for(lock, std::chrono::microseconds(timeoutMicroseconds), free)) {
    return false;
  }
  gateOwner_ = self;
  gateHolds_ = 1;
  return true;
}

bool GraphicsDevice::BeginExclusiveUse() {
  if (contended_.load()) {
    std::unique_lock lock(yieldMutex_);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    if (!yieldSignal_.wait_until(lock, deadline, [&] { return !contended_.load(); })) {
      contended_.store(false);
      lock.unlock();
      yieldSignal_.notify_all();
    }
  }
  return AcquireGate(true, -1);
}

bool GraphicsDevice::TryBeginExclusiveUse(int timeoutMicroseconds) {
  lastUiRequestMicros_.store(NowMicros());
  const bool taken = AcquireGate(timeoutMicroseconds > 0, timeoutMicroseconds > 0 ? timeoutMicroseconds : 0);
  if (!taken) {
    contended_.store(true);
    return false;
  }
  if (contended_.load()) {
    {
      std::lock_guard lock(yieldMutex_);
      contended_.store(false);
    }
    yieldSignal_.notify_all();
  }
  return true;
}

void GraphicsDevice::EndExclusiveUse() {
  std::unique_lock lock(gateMutex_);
  const bool holder = gateHolds_ > 0 && gateOwner_ == std::this_thread::get_id();
  QZ_ASSERT(holder, "the gate is ended by the thread that holds it");
  if (!holder) return;
  if (--gateHolds_ == 0) {
    gateOwner_ = std::thread::id();
    lock.unlock();
    gateFree_.notify_one();
  }
}

bool GraphicsDevice::UiRequestedRecently() const {
  const std::int64_t last = lastUiRequestMicros_.load();
  if (last == 0) return false;
  const std::int64_t now = NowMicros();
  return last <= now && now - last <= 50'000;
}

}  // namespace qz::ui
