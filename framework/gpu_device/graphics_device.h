#pragma once
// The one graphics device of the program: an EGL display with a root OpenGL
// 4.5 core context whose objects every window and every engine thread shares
// through a context of its own. It creates, copies and reads back textures,
// reports memory use and device loss, and keeps the exclusive-use gate that
// lets the UI thread go first when it and a worker want the GPU at once.
//
// Threads: any. GL work on a thread runs in that thread's own context
// (MakeCurrent); textures handed between threads carry a fence. GL objects
// released on a thread without a context are deleted later by one that has
// it (DrainDeletions).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qz::ui {

class GraphicsDevice;
struct GraphicsDeletionQueue;

// Texture formats of GraphicsTexture::format.
inline constexpr std::uint32_t kTextureFormatBgra8 = 0;
inline constexpr std::uint32_t kTextureFormatRgb10A2 = 1;

// A 2D texture of the device's share group. The GL name is owned: it is
// deleted (through the device's queue) when the last holder lets go.
struct GraphicsTexture {
  GraphicsTexture() = default;
  GraphicsTexture(const GraphicsTexture&) = delete;
  GraphicsTexture& operator=(const GraphicsTexture&) = delete;
  ~GraphicsTexture();

  // Makes the current context wait (on the GPU) for the commands that
  // filled the texture on another context. Cheap once waited for.
  void WaitReady();

  unsigned int texture = 0;  // GL texture name
  int width = 0;
  int height = 0;
  std::uint32_t format = kTextureFormatBgra8;

 private:
  friend class GraphicsDevice;
  void* readyFence_ = nullptr;  // GLsync, owned
  std::shared_ptr<GraphicsDeletionQueue> deletions_;
};

struct VideoMemoryInfo {
  bool valid = false;
  std::uint64_t currentUsage = 0;  // bytes
  std::uint64_t budget = 0;        // bytes
};

class GraphicsDevice {
 public:
  // Creates the device: on the X server named by DISPLAY when there is one
  // (so windows can draw with it), else surfaceless. The hardware attempt
  // comes first; with `allowSoftwareFallback` the software rasteriser
  // follows. QZI_TEST_SOFTWARE_DEVICE=1 skips the hardware attempt. An
  // `adapterId` other than 0 is accepted and ignored (the adapter is chosen
  // at launch through DRI_PRIME). Empty when every attempt failed.
  [[nodiscard]] static std::shared_ptr<GraphicsDevice> Create(bool allowSoftwareFallback, bool requestVideoSupport,
                                                              std::uint64_t adapterId);
  ~GraphicsDevice();
  GraphicsDevice(const GraphicsDevice&) = delete;
  GraphicsDevice& operator=(const GraphicsDevice&) = delete;

  // ---- Public description.
  std::int32_t status = 0;
  bool hardware = false;
  // Frames from the hardware video decoder can be imported (dma-buf).
  bool videoDevice = false;
  // The OpenGL core version of the root context, and so of every context
  // the device makes, as the context reports it: 4.5 is asked for first,
  // then 4.3, then 3.3, and a driver may grant more than was asked.
  int glMajorVersion = 0;
  int glMinorVersion = 0;
  // Shader storage buffers and compute shaders (OpenGL 4.3).
  bool shaderStorageBuffers = false;
  // Objects made and changed by name without binding them (OpenGL 4.5, or
  // GL_ARB_direct_state_access): the texture work below needs it.
  bool directStateAccess = false;
  // The context can tell that it was lost (glGetGraphicsResetStatus:
  // OpenGL 4.5 or GL_KHR_robustness).
  bool reportsContextLoss = false;
  std::u16string adapterName;  // the GL renderer string
  // The largest width or height a texture may have: the driver's limit, at
  // most 16384 (8192 below OpenGL 4.3).
  std::uint32_t maxTextureDimension = 0;
  // When not 0, DeviceRemovedReason answers it without asking the driver.
  std::uint32_t removalReason = 0;

  // EGLDisplay, the root EGLContext and the EGLConfig that window surfaces
  // use; the device keeps ownership.
  void* NativeDevice() const { return display_; }
  void* NativeContext() const { return rootContext_; }
  void* NativeConfig() const { return config_; }
  // The X11 Display the EGL display was made on, or null when surfaceless.
  void* NativeXDisplay() const { return xDisplay_; }

  // Makes this thread's context (created on first use, sharing with the
  // root) current without a surface. False when no context can be made.
  [[nodiscard]] bool MakeCurrent();
  // A new context sharing the root's objects, for a window's own surface;
  // the caller destroys it with DestroyContext. Null on failure.
  [[nodiscard]] void* CreateSharedContext();
  // `context` is one that CreateSharedContext made (checked).
  void DestroyContext(void* context);
  // Destroys this thread's context; threads that used MakeCurrent call it
  // before they end.
  void ReleaseThread();
  // Deletes the GL objects that holders released; needs a current context
  // of this device on the calling thread (checked).
  void DrainDeletions();

  // ---- Textures. Pixels are B, G, R, A bytes, rows of width x 4, top row
  // first; the texture's row 0 is the top row. Without directStateAccess
  // every texture function fails.
  [[nodiscard]] std::shared_ptr<GraphicsTexture> CreateTexture(const std::uint8_t* pixels, int width, int height);
  // A GPU copy of GL texture `source`, which must be exactly width x height,
  // BGRA8 or RGB10A2, one level, one sample.
  [[nodiscard]] std::shared_ptr<GraphicsTexture> CopyTexture(unsigned int source, int width, int height);
  // The width x height x 4 bytes of a BGRA8 texture, packed rows, top row
  // first.
  [[nodiscard]] bool ReadbackTexture(unsigned int texture, int width, int height, std::vector<std::uint8_t>* out);

  // Objects of the share group that every context uses alike (compiled
  // shader programs, slow to build on a software rasteriser): made once per
  // device by `make`, on the first caller's thread with its context current,
  // and kept until the device ends.
  [[nodiscard]] std::shared_ptr<void> SharedObject(const std::string& key,
                                                   const std::function<std::shared_ptr<void>()>& make);

  [[nodiscard]] VideoMemoryInfo QueryVideoMemoryInfo();
  // removalReason when set; else the GL reset status of this thread's
  // context when the context was lost (and the context can tell); else 0.
  [[nodiscard]] std::uint32_t DeviceRemovedReason();

  // ---- Exclusive use. Every successful begin is ended once on the same
  // thread (ending it on another is checked), and before the device ends;
  // the gate is recursive. Workers block (after yielding up to 50 ms to a UI
  // thread whose last try failed); the UI thread only tries. False only
  // when one thread holds the gate 2^32 - 1 times.
  [[nodiscard]] bool BeginExclusiveUse();
  [[nodiscard]] bool TryBeginExclusiveUse(int timeoutMicroseconds);
  [[nodiscard]] bool TryBeginExclusiveUseNow() { return TryBeginExclusiveUse(0); }
  void EndExclusiveUse();
  // A UI request for the gate was made at most 50 ms ago.
  [[nodiscard]] bool UiRequestedRecently() const;

 private:
  GraphicsDevice() = default;
  [[nodiscard]] bool TryCreate(bool software, bool requestVideoSupport);
  // Fills the public description from the root context, which is current.
  void ReadContextFacts();
  void ReleaseNative();
  [[nodiscard]] bool AcquireGate(bool wait, std::int64_t timeoutMicroseconds);
  [[nodiscard]] void* ContextForThisThread();
  // A texture holder for GL texture `name` (owned from now on) that waits
  // for `readyFence` (a GLsync, owned; may be null).
  std::shared_ptr<GraphicsTexture> AdoptTexture(unsigned int name, int width, int height, std::uint32_t format,
                                                void* readyFence);
  // The calling thread's current context is the root or one made here.
  [[nodiscard]] bool OwnsCurrentContext();

  void* xDisplay_ = nullptr;  // Display*, owned when not null
  void* display_ = nullptr;   // EGLDisplay
  void* config_ = nullptr;    // EGLConfig
  void* rootContext_ = nullptr;
  std::vector<int> contextAttributes_;
  std::uint64_t serial_ = 0;
  std::shared_ptr<GraphicsDeletionQueue> deletions_;

  std::mutex contextsMutex_;
  std::vector<std::pair<std::thread::id, void*>> threadContexts_;
  // Every context CreateSharedContext made and DestroyContext did not end
  // yet (the threads' among them), for the checks of the thread rules.
  std::vector<void*> sharedContexts_;

  // The gate.
  std::mutex gateMutex_;
  std::condition_variable gateFree_;
  std::thread::id gateOwner_;
  std::uint32_t gateHolds_ = 0;
  // A UI try failed and was not served yet; workers yield to it.
  std::atomic<bool> contended_{false};
  std::mutex yieldMutex_;
  std::condition_variable yieldSignal_;
  std::atomic<std::int64_t> lastUiRequestMicros_{0};

  std::mutex readbackMutex_;
  std::mutex sharedObjectsMutex_;
  std::map<std::string, std::shared_ptr<void>> sharedObjects_;
};

}  // namespace qz::ui
