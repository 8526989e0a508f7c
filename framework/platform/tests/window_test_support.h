#pragma once
// What the window tests share, on any display: turning a loop until a
// condition holds (each turn waits at most 10 ms, so nothing depends on how
// fast frames come), taking the quit request a main window leaves, a
// temporary folder and whole-file reads, elements that fill themselves or
// count their layouts, frames read back, and shown or unshown windows with
// such content.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>

#include "foundation/color.h"
#include "platform/message_loop.h"
#include "platform/top_level_window.h"
#include "ui/element.h"
#include "ui/render/renderer.h"

namespace qz::ui {

inline bool PumpUntil(MessageLoop& loop, const std::function<bool()>& done, int turns = 500) {
  for (int i = 0; i < turns; ++i) {
    if (done()) return true;
    loop.Turn(10);
  }
  return done();
}

inline void Pump(MessageLoop& loop, int turns) {
  for (int i = 0; i < turns; ++i) loop.Turn(10);
}

// Takes the quit request a main window leaves when its native window goes,
// so that the next test's loop does not find it.
inline void TakeQuitRequest() {
  MessageLoop loop;
  loop.Turn(0);
}

// A fresh folder under the test temp folder, removed at the end.
class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix) {
    std::string pattern = testing::TempDir() + std::string(prefix) + "_XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code error;
    if (!path_.empty()) std::filesystem::remove_all(path_, error);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Fills its bounds with one colour and counts its focus changes.
class SolidElement : public Element {
 public:
  explicit SolidElement(Color color) : color_(color) {}
  void Paint(Renderer& renderer) override { renderer.FillRect(bounds, color_); }
  int gained = 0;
  int lost = 0;
  void OnFocusGained() override { ++gained; }
  void OnFocusLost() override { ++lost; }

 private:
  Color color_;
};

// Counts its layouts.
class Measured : public Element {
 public:
  Size MeasureContent(const SizeConstraints& constraints) override {
    ++measures;
    return Element::MeasureContent(constraints);
  }
  int measures = 0;
};

// Renders and presents one frame and reads it back from the renderer.
inline bool CapturePresentedFrame(TopLevelWindow& window, FrameCapture* capture) {
  return window.RenderFrameWithRetry(nullptr, capture) && capture->valid &&
         capture->pixels.size() >= std::size_t{capture->width} * capture->height * 4;
}

// 0xRRGGBB of a captured pixel (the colours of these tests are opaque).
inline std::uint32_t PixelAt(const FrameCapture& capture, std::uint32_t x, std::uint32_t y) {
  const std::uint8_t* p = capture.pixels.data() + (std::size_t{y} * capture.width + x) * 4;
  return (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

// Creates, fills with `color` and shows a window, and turns the loop until
// it has presented its first frame; null, with a failure, when it cannot be
// made.
inline std::unique_ptr<TopLevelWindow> ShowSolidWindow(MessageLoop& loop, Color color,
                                                       std::shared_ptr<SolidElement>* contentOut = nullptr,
                                                       WindowOptions options = {}) {
  auto window = std::make_unique<TopLevelWindow>();
  if (!window->Create(u"qz window test", 64, 48, options)) {
    ADD_FAILURE() << "Create failed";
    return nullptr;
  }
  auto content = std::make_shared<SolidElement>(color);
  window->SetContent(content);
  if (contentOut) *contentOut = content;
  window->ShowAndActivate();
  EXPECT_TRUE(PumpUntil(loop, [&] { return window->IsVisible() && window->PresentedFrameCount() > 0; }));
  return window;
}

// A secondary window (destroying it leaves no quit request for later
// tests) without a renderer, with a Measured content, created but not
// shown; null, with a failure, when it cannot be made.
inline std::unique_ptr<TopLevelWindow> MakeMeasuredWindow(std::shared_ptr<Measured>* contentOut, int width = 200,
                                                          int height = 150) {
  auto window = std::make_unique<TopLevelWindow>();
  WindowOptions options;
  options.noRenderer = true;
  options.secondary = true;
  if (!window->Create(u"qz show test", width, height, options)) {
    ADD_FAILURE() << "Create failed";
    return nullptr;
  }
  auto content = std::make_shared<Measured>();
  window->SetContent(content);
  *contentOut = content;
  return window;
}

inline bool HasClientSize(const TopLevelWindow& window, int width, int height) {
  return window.ClientWidth() == width && window.ClientHeight() == height;
}

}  // namespace qz::ui
