#pragma once
// The headless bench of the control tests: a fixed-advance text measurer
// (half the font size a character), a recording chrome painter, and one
// recorded frame read back as commands, texts and painter requests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/color.h"
#include "testing/element_fakes.h"
#include "testing/fixed_text_measurer.h"
#include "testing/test_window.h"
#include "ui/element.h"
#include "ui/render/display_list.h"
#include "ui/render/renderer.h"

namespace qz::ui::test {

struct DrawnText {
  std::u16string text;
  Rect box;
  std::uint32_t color = 0;
  float fontSize = 0.0f;
  std::uint16_t flags = 0;
};

inline PointerEvent PointerAt(float x, float y, std::int32_t button = 1, std::uint32_t modifiers = 0) {
  PointerEvent e;
  e.windowPosition = {x, y};
  e.localPosition = {x, y};
  e.button = button;
  e.modifiers = modifiers;
  return e;
}

// A character event: one typed UTF-16 unit.
inline KeyEvent Typed(char16_t unit) {
  KeyEvent e;
  e.character = unit;
  return e;
}

inline KeyEvent Key(std::int32_t virtualKey, std::uint32_t modifiers = 0) {
  KeyEvent e;
  e.virtualKey = virtualKey;
  e.modifiers = modifiers;
  return e;
}

class ControlTest : public ::testing::Test {
 protected:
  // Lays `element` out at `rect` (measured without limits first).
  void Place(Element& element, Rect rect) {
    element.Measure(SizeConstraints{});
    element.Arrange(rect);
  }

  // Records one frame of `element` and its subtree.
  void PaintFrame(Element& element) {
    list.Clear();
    painter.parts.clear();
    painter.states.clear();
    renderer.BeginRecording(&list);
    PaintElement(element, renderer);
    renderer.EndRecording();
  }

  std::vector<DrawnText> Texts() const {
    std::vector<DrawnText> out;
    for (const render::DrawCommand& c : list.Commands()) {
      if (c.kind != static_cast<std::uint8_t>(render::DrawKind::TextRun)) continue;
      const render::TextRun& run = list.TextRuns()[c.param];
      out.push_back(DrawnText{std::u16string(list.RunChars(run)), c.rect, c.color, run.fontSize, run.flags});
    }
    return out;
  }

  std::vector<render::DrawCommand> OfKind(render::DrawKind kind) const {
    std::vector<render::DrawCommand> out;
    for (const render::DrawCommand& c : list.Commands()) {
      if (c.kind == static_cast<std::uint8_t>(kind)) out.push_back(c);
    }
    return out;
  }

  // The painter requests of one part kind.
  std::vector<ChromeState> Parts(ChromePart part) const {
    std::vector<ChromeState> out;
    for (std::size_t i = 0; i < painter.parts.size(); ++i) {
      if (painter.parts[i] == part) out.push_back(painter.states[i]);
    }
    return out;
  }

  FixedTextMeasurer measurer;
  ScopedTextMeasurer installedMeasurer{&measurer};
  RecordingPainter painter;
  ScopedPainter installedPainter{&painter};
  render::DisplayList list;
  Renderer renderer;
};

}  // namespace qz::ui::test
