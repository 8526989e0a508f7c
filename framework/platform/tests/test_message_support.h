#pragma once
// What the test message tests share: standard output sent to a file, PNG
// files read back, an element that paints its halves red and blue and
// records the input it receives, and a popup window showing it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "platform/message_loop.h"
#include "platform/tests/window_test_support.h"
#include "platform/top_level_window.h"
#include "testing/png_image.h"
#include "ui/drag.h"
#include "ui/element.h"
#include "ui/render/renderer.h"

namespace qz::ui {

// Standard output goes to a file while it lives.
class StdoutToFile {
 public:
  explicit StdoutToFile(const std::filesystem::path& path) {
    std::fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
      dup2(fd, STDOUT_FILENO);
      close(fd);
    }
  }
  ~StdoutToFile() {
    std::fflush(stdout);
    if (saved_ >= 0) {
      dup2(saved_, STDOUT_FILENO);
      close(saved_);
    }
  }

 private:
  int saved_ = -1;
};

using ::qz::test::Image;
using ::qz::test::ReadPng;

// Paints its left half red and its right half blue, and records the input
// it receives.
class PaintedProbe : public Element {
 public:
  PaintedProbe() { focusable = true; }
  void Paint(Renderer& renderer) override {
    const float half = std::floor(bounds.width / 2.0f);
    renderer.FillRect(Rect{bounds.x, bounds.y, half, bounds.height}, Color{1.0f, 0.0f, 0.0f, 1.0f});
    renderer.FillRect(Rect{bounds.x + half, bounds.y, bounds.width - half, bounds.height},
                      Color{0.0f, 0.0f, 1.0f, 1.0f});
  }
  bool OnPointerDown(const PointerEvent& event) override {
    downs.push_back(event);
    return true;
  }
  bool OnPointerUp(const PointerEvent& event) override {
    ups.push_back(event);
    return true;
  }
  bool OnPointerMove(const PointerEvent& event) override {
    moves.push_back(event);
    return true;
  }
  bool OnPointerHover(const PointerEvent& event) override {
    moves.push_back(event);
    return true;
  }
  bool OnPointerWheel(const PointerEvent& event) override {
    wheels.push_back(event);
    return true;
  }
  bool OnKeyDown(const KeyEvent& event) override {
    keyDowns.push_back(event);
    return true;
  }
  bool OnKeyUp(const KeyEvent& event) override {
    keyUps.push_back(event);
    return true;
  }
  bool OnChar(const KeyEvent& event) override {
    chars.push_back(event);
    return true;
  }
  bool OnDragEnter(const DragEvent&) override { return true; }
  int OnDragOver(const DragEvent& event) override {
    dragPaths = event.payload ? event.payload->paths : std::vector<std::u16string>{};
    return 1;
  }
  bool OnDrop(const DragEvent& event) override {
    droppedPaths = event.payload ? event.payload->paths : std::vector<std::u16string>{};
    return true;
  }

  std::vector<PointerEvent> downs, ups, moves, wheels;
  std::vector<KeyEvent> keyDowns, keyUps, chars;
  std::vector<std::u16string> dragPaths, droppedPaths;

  std::size_t InputSeen() const {
    return downs.size() + ups.size() + moves.size() + wheels.size() + keyDowns.size() + keyUps.size() + chars.size();
  }
};

// The largest channel difference of a snapshot from what PaintedProbe
// draws: a red left half and a blue right half, opaque.
inline int WorstDifferenceFromHalves(const Image& image) {
  int worst = 0;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.pixels.data() + (std::size_t{y} * image.width + x) * 4;
      const bool left = x < image.width / 2;
      const int expected[4] = {left ? 0 : 255, 0, left ? 255 : 0, 255};  // B, G, R, A
      for (int c = 0; c < 4; ++c) worst = std::max(worst, std::abs(p[c] - expected[c]));
    }
  }
  return worst;
}

// A popup off the screen (tests beside this one can neither cover it nor
// take its focus) showing a PaintedProbe: shown, painted once and settled;
// null, with a failure, when it cannot be made.
inline std::unique_ptr<TopLevelWindow> ShowProbeWindow(MessageLoop& loop, std::shared_ptr<PaintedProbe>* probeOut) {
  auto window = std::make_unique<TopLevelWindow>();
  WindowOptions options;
  options.popup = true;
  options.x = -3000.0f;
  options.y = -3000.0f;
  if (!window->Create(u"qz test messages", 64, 48, options)) {
    ADD_FAILURE() << "Create failed";
    return nullptr;
  }
  auto probe = std::make_shared<PaintedProbe>();
  window->SetContent(probe);
  *probeOut = probe;
  window->ShowAndActivate();
  EXPECT_TRUE(PumpUntil(loop, [&] { return window->IsVisible() && window->PresentedFrameCount() > 0; }));
  EXPECT_TRUE(PumpUntil(loop, [&] { return !window->RepaintPending(); }));
  return window;
}

}  // namespace qz::ui
