#include "ui/render/render_backend.h"

#include <mutex>

namespace qz::ui::render {

namespace {

// Installed once at start-up and read at each Renderer initialisation; the
// lock only keeps a replacement by a test from tearing a read.
std::mutex& HooksMutex() {
  static std::mutex mutex;
  return mutex;
}
RenderBackendFactory& FactorySlot() {
  static RenderBackendFactory factory;
  return factory;
}
PngWriter& PngWriterSlot() {
  static PngWriter writer;
  return writer;
}

}  // namespace

void SetRenderBackendFactory(RenderBackendFactory factory) {
  std::lock_guard lock(HooksMutex());
  FactorySlot() = std::move(factory);
}

std::unique_ptr<RenderBackend> CreateRenderBackend(void* nativeDevice) {
  RenderBackendFactory factory;
  {
    std::lock_guard lock(HooksMutex());
    factory = FactorySlot();
  }
  if (!factory) return nullptr;
  return factory(nativeDevice);
}

void SetPngWriter(PngWriter writer) {
  std::lock_guard lock(HooksMutex());
  PngWriterSlot() = std::move(writer);
}

bool WritePngFile(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
                  bool premultiplied) {
  PngWriter writer;
  {
    std::lock_guard lock(HooksMutex());
    writer = PngWriterSlot();
  }
  return writer && writer(path, pixels, width, height, premultiplied);
}

}  // namespace qz::ui::render
