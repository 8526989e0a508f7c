// The CPU resamplers against libswscale on the same sizes and pixels:
// area averaging 3840 x 2160 -> 1920 x 1080 (SWS_AREA) and bilinear
// enlargement 1920 x 1080 -> 3840 x 2160 (SWS_BILINEAR), B, G, R, A bytes.
#include <benchmark/benchmark.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "image/resample.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Picture(int width, int height) {
  Bytes p(static_cast<std::size_t>(width) * height * 4);
  std::uint32_t seed = 99;
  for (auto& b : p) {
    seed = seed * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return p;
}

void Report(benchmark::State& state, int dw, int dh) { state.SetItemsProcessed(state.iterations() * dw * dh); }

void Qz(benchmark::State& state, int sw, int sh, int dw, int dh, bool area) {
  const Bytes source = Picture(sw, sh);
  for (auto _ : state) {
    Bytes out =
        area ? qz::ui::ResizeImageArea(source, sw, sh, dw, dh) : qz::ui::ResizeImageBilinear(source, sw, sh, dw, dh);
    if (out.empty()) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  Report(state, dw, dh);
}

void Swscale(benchmark::State& state, int sw, int sh, int dw, int dh, int flags) {
  const Bytes source = Picture(sw, sh);
  SwsContext* context =
      sws_getContext(sw, sh, AV_PIX_FMT_BGRA, dw, dh, AV_PIX_FMT_BGRA, flags, nullptr, nullptr, nullptr);
  if (!context) std::abort();
  for (auto _ : state) {
    Bytes out(static_cast<std::size_t>(dw) * dh * 4);
    const std::uint8_t* src[4] = {source.data(), nullptr, nullptr, nullptr};
    const int srcStride[4] = {sw * 4, 0, 0, 0};
    std::uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
    const int dstStride[4] = {dw * 4, 0, 0, 0};
    if (sws_scale(context, src, srcStride, 0, sh, dst, dstStride) != dh) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  sws_freeContext(context);
  Report(state, dw, dh);
}

void BM_Area_qz(benchmark::State& state) { Qz(state, 3840, 2160, 1920, 1080, true); }
void BM_Area_swscale(benchmark::State& state) { Swscale(state, 3840, 2160, 1920, 1080, SWS_AREA); }
void BM_Bilinear_qz(benchmark::State& state) { Qz(state, 1920, 1080, 3840, 2160, false); }
void BM_Bilinear_swscale(benchmark::State& state) { Swscale(state, 1920, 1080, 3840, 2160, SWS_BILINEAR); }

BENCHMARK(BM_Area_qz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Area_swscale)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bilinear_qz)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bilinear_swscale)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
