// An idle window on the X server (DISPLAY) for ten seconds of the real
// message loop: with a focused text area its caret blinks (1.2 s, visible
// 0.7 s), and the only frames are the blink's phase changes, two a period;
// with nothing focused there are none. Counters: frames, frames a second
// and the process's CPU time a second.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <memory>

#include "controls/text_area.h"
#include "gpu/gpu_text_coverage.h"
#include "platform/message_loop.h"
#include "platform/top_level_window.h"
#include "platform/window_graphics.h"
#include "platform/x11/x11_backend.h"
#include "text/text_layout.h"
#include "ui/element.h"
#include "ui/motion.h"
#include "ui/text_measurer.h"

namespace {

using Clock = std::chrono::steady_clock;

double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

void BM_IdleWindow(benchmark::State& state) {
  const bool focused = state.range(0) != 0;
  const int previousAnimation = qz::ui::AnimationSetting();
  qz::ui::SetAnimationSetting(1);  // the blink runs whatever the desktop says
  qz::ui::MessageLoop loop;
  auto window = std::make_unique<qz::ui::TopLevelWindow>();
  qz::ui::WindowOptions options;
  options.secondary = true;
  if (!window->Create(u"qz blink bench", 720, 420, options)) return state.SkipWithError("no window (is DISPLAY set?)");
  auto root = std::make_shared<qz::ui::Element>();
  auto area = qz::ui::TextArea::Create();
  area->SetText(u"A note of a few words.\nA second line.", false);
  root->AddChild(area);
  window->SetContent(root);
  window->ShowAndActivate();
  for (int i = 0; i < 200 && window->PresentedFrameCount() == 0; ++i) loop.Turn(10);
  if (focused) (void)area->Focus();
  for (int i = 0; i < 50; ++i) loop.Turn(20);  // settle: layout, focus, the first blink frame
  for (auto _ : state) {
    const std::uint64_t framesStart = window->PresentedFrameCount();
    const double cpuStart = ProcessCpuMs();
    const auto start = Clock::now();
    while (std::chrono::duration<double>(Clock::now() - start).count() < 10.0) loop.Turn(1000);
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double frames = static_cast<double>(window->PresentedFrameCount() - framesStart);
    state.counters["frames"] = frames;
    state.counters["frames_per_s"] = frames / elapsed;
    state.counters["cpu_ms_per_s"] = (ProcessCpuMs() - cpuStart) / elapsed;
  }
  window.reset();
  qz::ui::SetAnimationSetting(previousAnimation);
}
BENCHMARK(BM_IdleWindow)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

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
