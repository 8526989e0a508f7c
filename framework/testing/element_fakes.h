#pragma once
// Small elements and stand-ins shared by the element tests.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/chrome_painter.h"
#include "ui/element.h"
#include "ui/element_tree_host.h"
#include "ui/render/renderer.h"

namespace qz::ui::test {

// An element with a fixed content size that logs what happens to it.
class ProbeElement : public Element {
 public:
  static std::shared_ptr<ProbeElement> Make(Size content = {}, std::u16string id = {}) {
    auto e = std::make_shared<ProbeElement>();
    e->content = content;
    e->automationId = std::move(id);
    return e;
  }

  Size MeasureContent(const SizeConstraints& constraints) override {
    ++measureCount;
    lastConstraints = constraints;
    if (useDefaultMeasure) return Element::MeasureContent(constraints);
    return content;
  }
  void OnArrange(const Rect& rect) override {
    arrangedContent = rect;
    Element::OnArrange(rect);
  }
  void OnWindowChanged(Window* previous) override {
    windowChanges.push_back(previous);
    if (log) log->push_back(automationId);
    if (onWindowChanged) onWindowChanged();
  }
  void OnHoverChanged(bool value) override {
    hoverChanges.push_back(value);
    if (onHover) onHover();
  }
  void Paint(Renderer& renderer) override {
    if (paintColor.a > 0.0f) renderer.FillRect(bounds, paintColor);
  }
  void PaintOverlay(Renderer& renderer) override {
    if (overlayColor.a > 0.0f) renderer.DrawLine({bounds.x, bounds.y}, {bounds.Right(), bounds.y}, overlayColor, 1);
  }

  Size content;
  bool useDefaultMeasure = false;
  int measureCount = 0;
  SizeConstraints lastConstraints;
  Rect arrangedContent;
  std::vector<Window*> windowChanges;
  std::vector<std::u16string>* log = nullptr;
  std::vector<bool> hoverChanges;
  std::function<void()> onHover;
  std::function<void()> onWindowChanged;
  Color paintColor;
  Color overlayColor;
};

// A presentation effect with values set by the test.
class FakeEffect : public PresentationEffect {
 public:
  float PresentationOpacity() const override { return opacity; }
  float PresentationSlide() const override { return slide; }
  bool IsHiding() const override { return hiding; }
  void VisibilityChanged(bool visible) override { changes.push_back(visible); }

  float opacity = 1.0f;
  float slide = 0.0f;
  bool hiding = false;
  std::vector<bool> changes;
};

// Paints surfaces as rounded rectangles in their fill colour and keeps the
// requests.
class RecordingPainter : public ChromePainter {
 public:
  Rect Paint(Renderer& renderer, ChromePart part, const ChromeState& state) override {
    parts.push_back(part);
    states.push_back(state);
    renderer.FillRoundedRect(state.rect, state.cornerRadius, state.fill);
    return state.rect;
  }

  std::vector<ChromePart> parts;
  std::vector<ChromeState> states;
};

// Installs a painter for the life of the object.
class ScopedPainter {
 public:
  explicit ScopedPainter(ChromePainter* painter) : previous_(CurrentChromePainter()) {
    SetCurrentChromePainter(painter);
  }
  ~ScopedPainter() { SetCurrentChromePainter(previous_); }

 private:
  ChromePainter* previous_;
};

class FakeHost : public ElementTreeHost {
 public:
  Renderer* HostRenderer() override { return &renderer; }
  Renderer renderer;
};

}  // namespace qz::ui::test
