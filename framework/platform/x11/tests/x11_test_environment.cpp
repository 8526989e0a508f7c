// The environment of the X11 backend's tests: X11 is every thread's
// display, and windows draw text through the glyph atlas (the first
// installation of the process wins, so it comes before any window).
#include <gtest/gtest.h>

#include <memory>

#include "gpu/gpu_text_coverage.h"
#include "platform/clipboard.h"
#include "platform/native_display.h"
#include "platform/system/system_info.h"
#include "platform/window_graphics.h"
#include "platform/x11/x11_backend.h"

namespace {

class X11Environment : public testing::Environment {
 public:
  void SetUp() override {
    qz::platform::InstallX11Backend();
    [[maybe_unused]] const bool installed = qz::platform::InstallWindowGraphics(
        {nullptr, [] { return std::make_unique<qz::ui::render::GpuTextCoverage>(); }});
  }
  void TearDown() override {
    qz::platform::InstallNativeDisplayFactory(nullptr);
    qz::platform::InstallClipboardService(nullptr);
    qz::platform::SetSystemFactsExtender(nullptr);
  }
};

[[maybe_unused]] testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new X11Environment);

}  // namespace
