// A top-level window showing an element tree of filled and rounded shapes,
// with a menu bar (File > Quit, View > Show footer) and a context menu on
// the footer strip.
//
//   qz_sample_window [--exit-after-frames N]
//
// With --exit-after-frames the window asks for a frame after each one and
// closes itself once N frames were presented (a smoke test under a virtual
// X server); the exit status is 0 when they were. Without it the window
// stays until it is closed, and draws only when something changes.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "gpu/gpu_text_coverage.h"
#include "platform/top_level_window.h"
#include "platform/window_graphics.h"
#include "platform/x11/x11_backend.h"
#include "sample_content.h"
#include "text/text_layout.h"
#include "ui/text_measurer.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: qz_sample_window [--exit-after-frames N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The one place the program picks its desktop: X11.
  qz::platform::InstallX11Backend();
  long exitAfterFrames = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--exit-after-frames" && i + 1 < argc) {
      const std::string_view value = argv[++i];
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), exitAfterFrames);
      if (ec != std::errc() || end != value.data() + value.size() || exitAfterFrames < 1 ||
          exitAfterFrames > 1'000'000) {
        return Usage();
      }
    } else {
      return Usage();
    }
  }

  // Text (menus, labels) through the text layout service and the glyph
  // atlas.
  qz::platform::InstallWindowGraphics({nullptr, [] { return std::make_unique<qz::ui::render::GpuTextCoverage>(); }});
  qz::text::TextLayoutService textService;
  qz::ui::SetTextMeasurer(&textService);

  qz::ui::TopLevelWindow window;
  if (!window.Create(u"qz sample window", 720, 420)) {
    std::fprintf(stderr, "qz_sample_window: the window could not be created (is DISPLAY set?)\n");
    return 1;
  }
  qz::sample::SetUpSampleWindow(window);
  if (exitAfterFrames > 0) {
    window.SetFrameCallback([&window, exitAfterFrames](double) {
      if (window.PresentedFrameCount() >= static_cast<std::uint64_t>(exitAfterFrames)) {
        window.Close();
      } else {
        window.RequestRedraw(nullptr);
      }
    });
  }
  window.ShowAndActivate();
  const int code = qz::ui::TopLevelWindow::RunMessageLoop();
  if (exitAfterFrames > 0 && window.PresentedFrameCount() < static_cast<std::uint64_t>(exitAfterFrames)) {
    std::fprintf(stderr, "qz_sample_window: %llu of %ld frames presented\n",
                 static_cast<unsigned long long>(window.PresentedFrameCount()), exitAfterFrames);
    return 1;
  }
  return code;
}
