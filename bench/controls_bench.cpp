// Frame costs of a form built from the framework's controls: 200 controls
// (labels, push and icon buttons, sliders, segmented controls, seek bars)
// in rows of a column, with a status bar. The steady frame (one control
// asks for a repaint, no layout) must allocate nothing; re-recording the
// form after one value change has a budget of 0.5 ms.
//
// Headless: a window stand-in that counts redraw requests, a surface
// painter that draws rounded rectangles, and a fixed-advance text measurer
// that allocates nothing.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_stage.h"
#include "controls/button.h"
#include "controls/label.h"
#include "controls/seek_bar.h"
#include "controls/segmented_control.h"
#include "controls/slider.h"
#include "controls/status_bar.h"
#include "foundation/i18n.h"
#include "ui/chrome_painter.h"
#include "ui/element.h"
#include "ui/panels.h"
#include "ui/render/display_list.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"
#include "ui/window.h"

using qz::bench::Allocations;

namespace {

using namespace qz::ui;
using namespace qz::bench;
using qz::Rect;
using qz::Size;

constexpr float kWindowWidth = 1280.0f;
constexpr float kWindowHeight = 2400.0f;
constexpr int kControls = 200;

constexpr const char* kIcon =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#ffffff\" "
    "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\"><path d=\"M5 12h14\"/></svg>";

std::u16string Ascii(const char* text) { return std::u16string(text, text + std::char_traits<char>::length(text)); }

struct Form {
  std::shared_ptr<Element> root;
  std::vector<std::shared_ptr<Element>> controls;
  std::vector<std::shared_ptr<Slider>> sliders;
};

// Rows of a name label and one control, the kinds in turn, and a status bar.
Form BuildForm() {
  Form form;
  auto column = std::make_shared<StackPanel>(1);
  column->SetSpacing(4.0f);
  char name[64];
  for (int i = 0; form.controls.size() < kControls; ++i) {
    auto row = std::make_shared<StackPanel>(0);
    row->SetSpacing(8.0f);
    std::snprintf(name, sizeof name, "Property %d", i);
    auto label = std::make_shared<Label>(Ascii(name));
    label->SetFixedSize(160.0f, 0.0f);
    row->AddChild(label);
    form.controls.push_back(label);
    std::shared_ptr<Element> control;
    switch (i % 5) {
      case 0: {
        auto button = std::make_shared<Button>(u"Apply to selection");
        button->SetIcon(kIcon);
        control = button;
        break;
      }
      case 1: {
        auto slider = std::make_shared<Slider>();
        slider->SetFixedSize(220.0f, 0.0f);
        slider->SetValue(0.3f, false);
        slider->SetDefaultValue(0.5f);
        form.sliders.push_back(slider);
        control = slider;
        break;
      }
      case 2:
        control = std::make_shared<SegmentedControl>(std::vector<std::u16string>{u"Left", u"Centre", u"Right"});
        break;
      case 3: {
        auto bar = std::make_shared<SeekBar>();
        bar->SetReadout(u"00:00:12:03 / 00:01:40:00");
        bar->SetPosition(0.12f, false);
        control = bar;
        break;
      }
      default: {
        auto icon = std::make_shared<IconButton>(std::u16string(), 28.0f);
        icon->SetIcon(kIcon);
        icon->SetTooltip(u"Reset");
        control = icon;
        break;
      }
    }
    row->AddChild(control);
    form.controls.push_back(control);
    column->AddChild(row);
  }
  auto status = std::make_shared<StatusBar>();
  status->SetStatusParts(u"Rendering frame ", u"1234");
  status->SetProgress(0.4f, true, u"Exporting 40%", 1);
  status->SetResource(u"Cache 12.4 GB", 0, 124.0f);
  column->AddChild(status);
  form.root = column;
  return form;
}

bool Frame(Element& root, Renderer& renderer, render::DisplayList& list) {
  const bool layout = (root.dirtyFlags & (kDirtyMeasure | kDirtyArrange)) != 0;
  if (layout) {
    root.Measure(SizeConstraints::Exact(kWindowWidth, kWindowHeight));
    root.Arrange(Rect{0.0f, 0.0f, kWindowWidth, kWindowHeight});
  }
  Record(root, renderer, list);
  return layout;
}

// The steady frame: one control asks for a repaint, nothing needs layout,
// the form is recorded; in English and translated.
void BM_FormSteadyFrame(benchmark::State& state) {
  const ScopedGerman language(state.range(0) == 1);
  Form form = BuildForm();
  Stage stage(form.root);
  Renderer& renderer = stage.window.renderer;
  Frame(*form.root, renderer, stage.list);
  Frame(*form.root, renderer, stage.list);
  std::size_t next = 0;
  std::int64_t layouts = 0;
  const std::uint64_t before = Allocations();
  for (auto _ : state) {
    form.controls[next]->Invalidate(kDirtyRepaint);
    next = (next + 37) % form.controls.size();
    layouts += Frame(*form.root, renderer, stage.list) ? 1 : 0;
    benchmark::DoNotOptimize(stage.list.Commands().data());
  }
  ReportAllocations(state, before);
  state.counters["layouts"] = static_cast<double>(layouts);
  state.counters["controls"] = static_cast<double>(form.controls.size());
  state.counters["commands"] = static_cast<double>(stage.list.Commands().size());
  state.SetLabel(state.range(0) == 1 ? "translated" : "English");
}
BENCHMARK(BM_FormSteadyFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// One slider's value changes (as a drag step would set it); the form is
// recorded again.
void BM_FormRerecordAfterOneChange(benchmark::State& state) {
  Form form = BuildForm();
  Stage stage(form.root);
  Renderer& renderer = stage.window.renderer;
  Frame(*form.root, renderer, stage.list);
  Frame(*form.root, renderer, stage.list);
  Slider& slider = *form.sliders[form.sliders.size() / 2];
  float value = 0.25f;
  const std::uint64_t before = Allocations();
  for (auto _ : state) {
    value = value > 0.5f ? 0.25f : 0.75f;
    slider.SetValue(value, true);
    Frame(*form.root, renderer, stage.list);
    benchmark::DoNotOptimize(stage.list.Commands().data());
  }
  ReportAllocations(state, before);
  state.counters["commands"] = static_cast<double>(stage.list.Commands().size());
}
BENCHMARK(BM_FormRerecordAfterOneChange)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
