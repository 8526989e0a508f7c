#pragma once
// How interface code reaches the application's graphics device without
// owning it: the device's native handle and its exclusive-use gate. The GPU
// layer implements it over the shared device (UiDeviceBridge); the Renderer
// uses it when a window hands one over.
//
// The gate operations are meant for the UI thread: it only tries, with a
// timeout in microseconds (0 or less: one try), and ends each success once.

namespace qz::ui {

class GraphicsDeviceProvider {
 public:
  virtual ~GraphicsDeviceProvider() = default;
  // The device's native handle (the EGL display); null when there is none.
  virtual void* NativeDevice() = 0;
  [[nodiscard]] virtual bool TryBeginExclusiveUse(int timeoutMicroseconds) = 0;
  [[nodiscard]] virtual bool TryBeginExclusiveUseNow() = 0;
  virtual void EndExclusiveUse() = 0;
};

}  // namespace qz::ui
