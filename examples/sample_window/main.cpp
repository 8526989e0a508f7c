// A top-level window showing an element tree of filled and rounded shapes.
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
#include <string_view>

#include "platform/top_level_window.h"
#include "sample_content.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: qz_sample_window [--exit-after-frames N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  qz::platform::InitializeXThreads();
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

  qz::ui::TopLevelWindow window;
  if (!window.Create(u"qz sample window", 720, 420)) {
    std::fprintf(stderr, "qz_sample_window: the window could not be created (is DISPLAY set?)\n");
    return 1;
  }
  window.SetContent(qz::sample::BuildSampleContent());
  // The menu bar and the content's context menu join here once menus exist.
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
