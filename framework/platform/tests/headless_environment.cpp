// The environment of the headless window tests: windows draw text through
// the glyph atlas (the first installation of the process wins, so it comes
// before any window).
#include <gtest/gtest.h>

#include <memory>

#include "gpu/gpu_text_coverage.h"
#include "platform/window_graphics.h"

namespace {

class HeadlessEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    [[maybe_unused]] const bool installed = qz::platform::InstallWindowGraphics(
        {nullptr, [] { return std::make_unique<qz::ui::render::GpuTextCoverage>(); }});
  }
};

[[maybe_unused]] testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new HeadlessEnvironment);

}  // namespace
