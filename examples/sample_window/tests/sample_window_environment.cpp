// The environment of the sample window's tests, as the program sets itself
// up: X11 is every thread's display, windows draw text through the glyph
// atlas, and this thread measures text with its own layout service. UI
// test mode is on for the whole run (the test viewport and captures need
// it).
#include <gtest/gtest.h>

#include <memory>

#include "gpu/gpu_text_coverage.h"
#include "platform/native_display.h"
#include "platform/window_graphics.h"
#include "platform/window_statistics.h"
#include "platform/x11/x11_backend.h"
#include "text/text_layout.h"
#include "ui/text_measurer.h"

namespace {

class SampleWindowEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    qz::platform::InstallX11Backend();
    [[maybe_unused]] const bool installed = qz::platform::InstallWindowGraphics(
        {nullptr, [] { return std::make_unique<qz::ui::render::GpuTextCoverage>(); }});
    service_ = std::make_unique<qz::text::TextLayoutService>();
    qz::ui::SetTextMeasurer(service_.get());
    qz::ui::SetUiTestMode(true);
  }
  void TearDown() override {
    qz::ui::SetUiTestMode(false);
    qz::ui::SetTextMeasurer(nullptr);
    service_.reset();
    qz::platform::InstallNativeDisplayFactory(nullptr);
  }

 private:
  std::unique_ptr<qz::text::TextLayoutService> service_;
};

[[maybe_unused]] testing::Environment* const kEnvironment =
    testing::AddGlobalTestEnvironment(new SampleWindowEnvironment);

}  // namespace
