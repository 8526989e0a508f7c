// The sample window's frames in a real window on the X server (DISPLAY),
// present included, with whatever OpenGL the program finds (Mesa's llvmpipe
// on machines without a GPU: set LP_NUM_THREADS to choose its threads).
// Each window size has its reference in the same run: a plain clear and
// present of the same window.
//
// - BM_ClearAndPresent: nothing but the background, drawn whole.
// - BM_SampleScene: the sample window's whole scene, drawn whole.
// - BM_HoverChange: the pointer moves onto a card and off it again; each
//   frame is drawn where the card changed. Its reference,
//   BM_DamagedAreaClearAndPresent, clears and presents that area alone.
// - BM_Animation: the real message loop for two seconds while a card's
//   colour changes every frame (/0) or the whole window's (/1): frames per
//   second.
// - BM_Idle: the real message loop for a second with nothing changing.
//
// Times are wall time per frame; cpu_ms is the CPU time of every thread of
// the process per frame (the rasteriser's threads included, the X server's
// not); allocs_per_frame counts operator new.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "allocation_counter.h"
#include "foundation/theme_state.h"
#include "gpu/gpu_text_coverage.h"
#include "platform/message_loop.h"
#include "platform/top_level_window.h"
#include "platform/window_graphics.h"
#include "platform/x11/x11_backend.h"
#include "sample_content.h"
#include "text/text_layout.h"
#include "ui/element.h"
#include "ui/render/renderer.h"
#include "ui/text_measurer.h"

namespace {

using qz::ui::Element;
using qz::ui::MessageLoop;
using qz::ui::TopLevelWindow;

using Clock = std::chrono::steady_clock;

double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Fills a box with one of two colours, changed by Toggle.
class ToggledBox : public Element {
 public:
  explicit ToggledBox(qz::Rect box) : box_(box) {}
  void Paint(qz::ui::Renderer& renderer) override {
    renderer.FillRect(box_, on_ ? qz::Color{0.8f, 0.3f, 0.2f, 1.0f} : qz::Color{0.2f, 0.3f, 0.8f, 1.0f});
  }
  void Toggle() {
    on_ = !on_;
    Invalidate(qz::ui::kDirtyRepaint);
  }

 private:
  qz::Rect box_;
  bool on_ = false;
};

// Shows a secondary window (its end does not end the loop) with `content`
// (the sample window's content, menu bar and keys when null) and turns the
// loop until its first frame is presented.
std::unique_ptr<TopLevelWindow> ShowWindow(MessageLoop& loop, int width, int height, std::shared_ptr<Element> content) {
  auto window = std::make_unique<TopLevelWindow>();
  qz::ui::WindowOptions options;
  options.secondary = true;
  if (!window->Create(u"qz window bench", width, height, options)) return nullptr;
  if (content) {
    window->SetContent(std::move(content));
  } else {
    qz::sample::SetUpSampleWindow(*window);
  }
  window->ShowAndActivate();
  for (int i = 0; i < 2000 && !(window->IsVisible() && window->PresentedFrameCount() > 0 &&
                                window->ClientWidth() == width && window->ClientHeight() == height);
       ++i) {
    loop.Turn(5);
  }
  if (window->PresentedFrameCount() == 0) return nullptr;
  return window;
}

// The first card of the sample content's row, laid out in `window`, in
// window coordinates.
Element* FirstCard(TopLevelWindow& window) {
  Element* root = window.ContentElement().get();
  if (!root || root->children.size() < 2 || root->children[1]->children.empty()) return nullptr;
  return root->children[1]->children[0].get();
}

// Frames drawn one after another with `change` before each; wall time per
// frame, with the process's CPU time and allocations per frame.
template <typename Change>
void MeasureFrames(benchmark::State& state, TopLevelWindow& window, Change change) {
  // Two frames to warm up (shader variants, caches).
  for (int i = 0; i < 2; ++i) {
    change();
    if (!window.RenderFrame()) state.SkipWithError("frame refused");
  }
  const double cpuStart = ProcessCpuMs();
  const std::uint64_t allocationsStart = qz::bench::Allocations();
  std::uint64_t pixels = 0;
  for (auto _ : state) {
    change();
    if (!window.RenderFrame()) {
      state.SkipWithError("frame refused");
      break;
    }
    pixels += window.renderer.GpuPixelsDrawnLastFrame();
  }
  const double cpu = ProcessCpuMs() - cpuStart;
  const double allocations = static_cast<double>(qz::bench::Allocations() - allocationsStart);
  const double frames = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpu / frames;
  state.counters["allocs_per_frame"] = allocations / frames;
  state.counters["pixels"] = static_cast<double>(pixels) / frames;
}

void BM_ClearAndPresent(benchmark::State& state) {
  MessageLoop loop;
  // Nothing but the background.
  auto window =
      ShowWindow(loop, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), std::make_shared<Element>());
  if (!window) return state.SkipWithError("no window (is DISPLAY set?)");
  MeasureFrames(state, *window, [&] {
    window->renderer.InvalidateContent();
    window->RequestRedraw(nullptr);
  });
}

void BM_SampleScene(benchmark::State& state) {
  MessageLoop loop;
  auto window = ShowWindow(loop, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), nullptr);
  if (!window) return state.SkipWithError("no window (is DISPLAY set?)");
  MeasureFrames(state, *window, [&] {
    window->renderer.InvalidateContent();
    window->RequestRedraw(nullptr);
  });
}

void BM_HoverChange(benchmark::State& state) {
  MessageLoop loop;
  auto window = ShowWindow(loop, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), nullptr);
  if (!window) return state.SkipWithError("no window (is DISPLAY set?)");
  const Element* card = FirstCard(*window);
  if (!card) return state.SkipWithError("no card");
  // Onto the card's middle, then into the padding beside it.
  const qz::Rect bounds = card->bounds;
  const qz::Point on{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
  const qz::Point off{bounds.x - 8, bounds.y + bounds.height / 2};
  bool over = false;
  MeasureFrames(state, *window, [&] {
    over = !over;
    TopLevelWindow::PointerInput input;
    input.position = over ? on : off;
    window->RoutePointer(input);
  });
}

void BM_DamagedAreaClearAndPresent(benchmark::State& state) {
  MessageLoop loop;
  const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
  // Where the hover change draws: the first card of the same layout (with
  // the pixel its smooth edge and the damage add around it).
  qz::Rect area;
  {
    auto sample = ShowWindow(loop, width, height, nullptr);
    const Element* card = sample ? FirstCard(*sample) : nullptr;
    if (!card) return state.SkipWithError("no window (is DISPLAY set?)");
    area = {card->bounds.x - 1, card->bounds.y - 1, card->bounds.width + 2, card->bounds.height + 2};
  }
  auto box = std::make_shared<ToggledBox>(area);
  auto window = ShowWindow(loop, width, height, box);
  if (!window) return state.SkipWithError("no window");
  MeasureFrames(state, *window, [&] { box->Toggle(); });
}

// The real loop for `seconds` while `perFrame` runs in every frame.
template <typename PerFrame>
void RunLoop(benchmark::State& state, MessageLoop& loop, TopLevelWindow& window, double seconds, PerFrame perFrame) {
  window.SetFrameCallback([&](double) { perFrame(); });
  for (int i = 0; i < 10; ++i) loop.Turn(20);  // settle
  for (auto _ : state) {
    const std::uint64_t framesStart = window.PresentedFrameCount();
    const std::uint64_t allocationsStart = qz::bench::Allocations();
    const double cpuStart = ProcessCpuMs();
    const auto start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) loop.Turn(20);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = ProcessCpuMs() - cpuStart;
    const double allocations = static_cast<double>(qz::bench::Allocations() - allocationsStart);
    const double frames = static_cast<double>(window.PresentedFrameCount() - framesStart);
    state.counters["fps"] = frames / elapsed;
    state.counters["frames"] = frames;
    state.counters["cpu_ms_per_s"] = cpu / elapsed;
    state.counters["allocs_per_frame"] = frames > 0 ? allocations / frames : 0.0;
  }
  window.SetFrameCallback(nullptr);
}

void BM_Animation(benchmark::State& state) {
  MessageLoop loop;
  auto window = ShowWindow(loop, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), nullptr);
  Element* card = window ? FirstCard(*window) : nullptr;
  if (!card) return state.SkipWithError("no window (is DISPLAY set?)");
  const bool whole = state.range(2) != 0;
  int step = 0;
  window->backgroundPainter = [&](qz::ui::Renderer& renderer) {
    // The whole window: the background's shade moves every frame.
    if (!whole) return false;
    const float shade = 0.2f + 0.1f * static_cast<float>(step % 30) / 30.0f;
    renderer.Clear(qz::Color{shade, shade, shade, 1.0f});
    return true;
  };
  RunLoop(state, loop, *window, 2.0, [&] {
    ++step;
    card->SetHovered(step % 2 == 0);
    window->RequestRedraw(nullptr);
  });
  window->backgroundPainter = nullptr;
}

void BM_Idle(benchmark::State& state) {
  MessageLoop loop;
  auto window = ShowWindow(loop, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), nullptr);
  if (!window) return state.SkipWithError("no window (is DISPLAY set?)");
  for (int i = 0; i < 10; ++i) loop.Turn(20);
  for (auto _ : state) {
    const std::uint64_t framesStart = window->PresentedFrameCount();
    const double cpuStart = ProcessCpuMs();
    const auto start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < 1.0) loop.Turn(100);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    state.counters["frames"] = static_cast<double>(window->PresentedFrameCount() - framesStart);
    state.counters["cpu_ms_per_s"] = (ProcessCpuMs() - cpuStart) / elapsed;
  }
}

void Sizes(benchmark::internal::Benchmark* b) { b->Args({720, 420})->Args({1920, 1080}); }

BENCHMARK(BM_ClearAndPresent)->Apply(Sizes)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SampleScene)->Apply(Sizes)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverChange)->Apply(Sizes)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DamagedAreaClearAndPresent)->Apply(Sizes)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Animation)
    ->Args({1920, 1080, 0})
    ->Args({1920, 1080, 1})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Idle)->Args({1920, 1080})->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qz::platform::InstallX11Backend();
  qz::platform::InstallWindowGraphics({nullptr, [] { return std::make_unique<qz::ui::render::GpuTextCoverage>(); }});
  qz::text::TextLayoutService textService;
  qz::ui::SetTextMeasurer(&textService);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  qz::ui::SetTextMeasurer(nullptr);
  return 0;
}
