// Clicks into long lines of the text box and the text area, measured with
// the real text layout service (HarfBuzz over the embedded fonts): the
// controls measure a line's cluster advances once per change of its text
// and search them by bisection. The reference is the straightforward rule:
// measure every prefix of the line and take the one whose end is nearest to
// the click (quadratic in the line's length, so it runs on 1,000 characters
// only).
//
// Goals: the first click after a change costs about one measurement of the
// line; later clicks on the same text under 1 % of it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "controls/text_area.h"
#include "controls/text_box.h"
#include "foundation/theme_state.h"
#include "text/text_layout.h"
#include "ui/control_theme.h"
#include "ui/text_measurer.h"

namespace {

using qz::Rect;

// Words of mixed length, as prose is.
std::u16string Prose(std::size_t length) {
  static constexpr std::u16string_view kWords[] = {u"the ", u"quick ", u"brown ", u"fox ", u"jumps ", u"over ",
                                                   u"a ",   u"lazy ",  u"dog, ",  u"and ", u"then ",  u"sleeps. "};
  std::u16string text;
  for (std::size_t i = 0; text.size() < length; ++i) text += kWords[i % std::size(kWords)];
  text.resize(length);
  return text;
}

// The service installed for the benchmarks' thread.
qz::text::TextLayoutService& Service() {
  static qz::text::TextLayoutService* service = [] {
    auto* s = new qz::text::TextLayoutService();
    qz::ui::SetTextMeasurer(s);
    return s;
  }();
  return *service;
}

qz::ui::TextStyle BodyStyle() { return qz::ui::TextStyle{qz::ui::CurrentControlTheme().fontSizeBody, 0, false, false}; }

// Clicks land at x positions spread over the line's visible width.
float ClickX(const Rect& rect, std::uint64_t i) {
  return rect.x + static_cast<float>((i * 7919) % 997) / 997.0f * rect.width;
}

void BM_MeasureLine(benchmark::State& state) {
  Service();
  const std::u16string line = Prose(static_cast<std::size_t>(state.range(0)));
  qz::ui::ClusterStops stops;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qz::ui::MeasureLineClusters(line, BodyStyle(), stops));
  }
}
BENCHMARK(BM_MeasureLine)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One text box with a long line, focused-looking (scrolled to its start).
std::shared_ptr<qz::ui::TextBox> LongBox(std::size_t length) {
  Service();
  auto box = qz::ui::TextBox::Create();
  box->SetText(Prose(length));
  box->Measure(qz::ui::SizeConstraints{});
  box->Arrange(Rect{0, 0, 600, 32});
  return box;
}

// A new text (set from code), then a click: the one measurement of the line
// and the search.
void BM_TextBoxFirstClick(benchmark::State& state) {
  auto box = LongBox(static_cast<std::size_t>(state.range(0)));
  const std::u16string a = box->Text();
  const std::u16string b = a.substr(1) + u"x";
  std::uint64_t i = 0;
  for (auto _ : state) {
    box->SetText(i % 2 ? a : b);  // a new text: the next click measures
    benchmark::DoNotOptimize(box->IndexAtX(ClickX(box->TextRect(), i++)));
  }
}
BENCHMARK(BM_TextBoxFirstClick)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TextBoxLaterClick(benchmark::State& state) {
  auto box = LongBox(static_cast<std::size_t>(state.range(0)));
  benchmark::DoNotOptimize(box->IndexAtX(0));
  std::uint64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(box->IndexAtX(ClickX(box->TextRect(), i++)));
}
BENCHMARK(BM_TextBoxLaterClick)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Typing one character at the end of the line, then the click that follows
// it (the typing itself measures nothing).
void BM_TextBoxTypeThenClick(benchmark::State& state) {
  auto box = LongBox(static_cast<std::size_t>(state.range(0)));
  const std::u16string start = box->Text();
  qz::ui::KeyEvent typed;
  std::uint64_t i = 0;
  for (auto _ : state) {
    if (box->Text().size() > start.size() + 1000) {
      state.PauseTiming();
      box->SetText(start);
      state.ResumeTiming();
    }
    typed.character = static_cast<char16_t>(u'a' + i % 26);
    box->OnChar(typed);
    benchmark::DoNotOptimize(box->IndexAtX(ClickX(box->TextRect(), i++)));
  }
}
BENCHMARK(BM_TextBoxTypeThenClick)->Arg(10000)->Unit(benchmark::kMicrosecond);

std::shared_ptr<qz::ui::TextArea> LongArea(std::size_t length) {
  Service();
  auto area = qz::ui::TextArea::Create();
  area->SetText(Prose(length), false);
  area->Measure(qz::ui::SizeConstraints{});
  area->Arrange(Rect{0, 0, 600, 300});
  return area;
}

void BM_TextAreaFirstClick(benchmark::State& state) {
  auto area = LongArea(static_cast<std::size_t>(state.range(0)));
  const std::u16string a = area->Text();
  const std::u16string b = a.substr(1) + u"x";
  const Rect view = area->Viewport();
  std::uint64_t i = 0;
  for (auto _ : state) {
    area->SetText(i % 2 ? a : b, false);  // lays the text out at once
    benchmark::DoNotOptimize(area->IndexAtPoint({ClickX(view, i++), view.y + 4}));
  }
}
BENCHMARK(BM_TextAreaFirstClick)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TextAreaLaterClick(benchmark::State& state) {
  auto area = LongArea(static_cast<std::size_t>(state.range(0)));
  const Rect view = area->Viewport();
  benchmark::DoNotOptimize(area->IndexAtPoint({view.x, view.y}));
  std::uint64_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(area->IndexAtPoint({ClickX(view, i++), view.y + 4}));
}
BENCHMARK(BM_TextAreaLaterClick)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_TextAreaTypeThenClick(benchmark::State& state) {
  auto area = LongArea(static_cast<std::size_t>(state.range(0)));
  const std::u16string start = area->Text();
  const Rect view = area->Viewport();
  qz::ui::KeyEvent typed;
  std::uint64_t i = 0;
  for (auto _ : state) {
    if (area->Text().size() > start.size() + 1000) {
      state.PauseTiming();
      area->SetText(start, false);
      state.ResumeTiming();
    }
    typed.character = static_cast<char16_t>(u'a' + i % 26);
    area->OnChar(typed);
    benchmark::DoNotOptimize(area->IndexAtPoint({ClickX(view, i++), view.y + 4}));
  }
}
BENCHMARK(BM_TextAreaTypeThenClick)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The reference: every prefix measured, the nearest end taken.
void BM_EveryPrefixClick(benchmark::State& state) {
  Service();
  const std::u16string line = Prose(static_cast<std::size_t>(state.range(0)));
  qz::ui::TextMeasurer* measurer = qz::ui::CurrentTextMeasurer();
  const qz::ui::TextStyle style = BodyStyle();
  const float target = 300.0f;
  for (auto _ : state) {
    std::size_t best = 0;
    float bestDistance = target;
    for (std::size_t n = 1; n <= line.size(); ++n) {
      const float x = measurer->Measure(std::u16string_view(line).substr(0, n), style, 0.0f).width;
      const float distance = x > target ? x - target : target - x;
      if (distance < bestDistance) {
        bestDistance = distance;
        best = n;
      }
    }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_EveryPrefixClick)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
