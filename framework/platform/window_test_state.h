#pragma once
// What UI tests change on a window through its WindowTestDriver and the
// window keeps: the viewport to restore, the scale a test pinned, and the
// paths of a simulated file drag. UI thread of the window.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/pixel_rect.h"

namespace qz::ui {

// What RestoreViewport puts back (WindowTestDriver::SetViewport).
struct TestViewportState {
  bool active = false;
  float scale = 1.0f;
  float scaleOverride = 0.0f;
  std::int32_t logicalWidth = 0;
  std::int32_t logicalHeight = 0;
  bool maximized = false;
  // The client area in screen pixels (zeros: unknown).
  PixelRect rect;
};

struct WindowTestState {
  TestViewportState viewport;
  // Set by UI tests to pin the scale; DPI changes are then ignored (0:
  // none).
  float scaleOverride = 0.0f;
  std::vector<std::u16string> filePaths;
};

}  // namespace qz::ui
