#pragma once
// The headless stage of the element-tree benchmarks: a window stand-in that
// only counts redraw requests, a surface painter that draws rounded
// rectangles, a fixed-advance text measurer that allocates nothing (so the
// allocation counter sees only the element tree, the renderer and the
// display list), the recording of a frame and a translated UI for the life
// of an object.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "allocation_counter.h"
#include "foundation/i18n.h"
#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "ui/chrome_painter.h"
#include "ui/element.h"
#include "ui/render/display_list.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"
#include "ui/window.h"

namespace qz::bench {

using namespace qz::ui;

// Counts redraw requests; a real window coalesces them into one frame.
class BenchWindow : public Window {
 public:
  void RequestRedraw(Element* /*origin*/) override { ++redrawRequests; }
  std::uint64_t redrawRequests = 0;
};

// Element surfaces as rounded rectangles with an optional outline.
class SurfacePainter : public ChromePainter {
 public:
  Rect Paint(Renderer& renderer, ChromePart /*part*/, const ChromeState& state) override {
    if (state.fill.a > 0.001f) renderer.FillRoundedRect(state.rect, state.cornerRadius, state.fill);
    if (state.strokeWidth > 0.0f && state.stroke.a > 0.001f) {
      renderer.StrokeRoundedRect(state.rect, state.cornerRadius, state.stroke, state.strokeWidth);
    }
    return state.rect;
  }
};

// Every code point advances by 0.55 of the font size; one line per text.
// Reuses the caller's vectors, so measuring allocates nothing once they
// have grown.
class MonospaceMeasurer : public TextMeasurer {
 public:
  static float Advance(const TextStyle& font) { return font.size * 0.55f; }
  static float LineHeight(const TextStyle& font) { return std::ceil(font.size * 1.3f); }

  Size Measure(std::u16string_view text, const TextStyle& font, float /*wrapWidth*/) override {
    if (text.empty()) return {};
    return {static_cast<float>(text.size()) * Advance(font), LineHeight(font)};
  }
  bool MeasureClusters(std::u16string_view text, const TextStyle& font, ClusterStops& out) override {
    out.stops.clear();
    if (text.empty()) return false;
    float x = 0.0f;
    for (std::uint32_t i = 0; i < text.size(); ++i) {
      x += Advance(font);
      out.stops.push_back(ClusterStop{x, i + 1});
    }
    out.totalWidth = x;
    out.ellipsisWidth = Advance(font);
    return true;
  }
  bool BreakLines(std::u16string_view text, const TextStyle& font, float /*wrapWidth*/,
                  std::vector<TextLine>& out) override {
    out.clear();
    out.push_back(TextLine{0, static_cast<std::uint32_t>(text.size()), 0, LineHeight(font)});
    return true;
  }
};

inline void Record(Element& root, Renderer& renderer, render::DisplayList& list) {
  list.Clear();
  renderer.BeginRecording(&list);
  PaintElement(root, renderer);
  renderer.EndRecording();
}

// Installs the stand-ins and shows the content in a window.
class Stage {
 public:
  explicit Stage(std::shared_ptr<Element> content) : previousMeasurer_(SetTextMeasurer(&measurer_)) {
    SetCurrentChromePainter(&painter_);
    window.SetContent(std::move(content));
  }
  ~Stage() {
    window.SetContent(nullptr);
    SetCurrentChromePainter(nullptr);
    SetTextMeasurer(previousMeasurer_);
  }
  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  BenchWindow window;
  render::DisplayList list;

 private:
  MonospaceMeasurer measurer_;
  SurfacePainter painter_;
  TextMeasurer* previousMeasurer_;
};

inline void ReportAllocations(benchmark::State& state, std::uint64_t before) {
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(Allocations() - before) /
                         static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1)));
}

// Installs a translation provider and a language other than English for the
// life of the object (the argument 1 of BM_SteadyFrame).
class ScopedGerman {
 public:
  explicit ScopedGerman(bool on) : on_(on) {
    if (!on_) return;
    qz::i18n::SetTranslationProvider([](std::u16string_view text) { return u"\u00BB" + std::u16string(text); });
    qz::i18n::SetLanguage(u"de");
  }
  ~ScopedGerman() {
    if (!on_) return;
    qz::i18n::SetTranslationProvider({});
    qz::i18n::SetLanguage(u"auto");
  }
  ScopedGerman(const ScopedGerman&) = delete;
  ScopedGerman& operator=(const ScopedGerman&) = delete;

 private:
  bool on_;
};

}  // namespace qz::bench
