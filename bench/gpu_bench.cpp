// GPU frame costs on the device the program finds (llvmpipe on machines
// without a GPU): a full-HD display list of 2,000 rectangles, 500 text runs
// and 50 icons drawn through an offscreen GpuBackend, beside a bare clear
// and present of the same size; and cold glyph rasterisation into the
// coverage atlas beside FreeType's own CPU rasteriser on the same glyphs.
//
// Frames end with glFinish, so the times include the GPU's work (llvmpipe
// runs it on its own threads: the benchmarks use wall time).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "gpu/gpu_backend.h"
#include "gpu/gpu_text_coverage.h"
#include "gpu_device/graphics_device.h"
#include "text/font_face.h"
#include "ui/render/display_list.h"

namespace {

using qz::ui::render::DisplayList;
using qz::ui::render::GpuBackend;
using qz::ui::render::GpuTextCoverage;

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;

std::shared_ptr<qz::ui::GraphicsDevice> Device() {
  static const std::shared_ptr<qz::ui::GraphicsDevice> device = [] {
    unsetenv("DISPLAY");  // surfaceless: no window system in the measurement
    return qz::ui::GraphicsDevice::Create(true, false, 0);
  }();
  return device;
}

constexpr std::string_view kIcons[] = {
    "<svg viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#fff\" stroke-width=\"2\" stroke-linecap=\"round\" "
    "stroke-linejoin=\"round\"><path d=\"M20 6 9 17l-5-5\"/></svg>",
    "<svg viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#fff\" stroke-width=\"2\"><path d=\"M18 6 6 18\"/>"
    "<path d=\"m6 6 12 12\"/></svg>",
    "<svg viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#fff\" stroke-width=\"2\"><path d=\"m6 9 6 6 6-6\"/></svg>",
    "<svg viewBox=\"0 0 24 24\"><circle cx=\"12\" cy=\"12\" r=\"9\"/></svg>",
    "<svg viewBox=\"0 0 24 24\"><path fill-rule=\"evenodd\" d=\"M3 3h18v18H3zM8 8h8v8H8z\"/></svg>",
};

// Parts of the scene (the benchmark's argument).
constexpr int kRects = 1;
constexpr int kText = 2;
constexpr int kIconsPart = 4;

// 2,000 rectangles (a third rounded), 500 text runs of 500 different texts
// in two families, sizes and weights, and 50 icons of five kinds at two
// sizes, over a full-window background.
void PaintScene(DisplayList& list, int parts) {
  list.AddFillRect({0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)}, 0xFF202428u);
  for (int i = 0; i < ((parts & kRects) ? 2000 : 0); ++i) {
    const float x = static_cast<float>((i % 50) * 38 + 4);
    const float y = static_cast<float>((i / 50) * 26 + 4);
    const std::uint32_t color = 0xFF000000u | static_cast<std::uint32_t>(i * 2654435761u >> 8 & 0x7F7F7Fu);
    if (i % 3 == 0) {
      list.AddRoundedRect({x, y, 34, 22}, 4.0f, color);
    } else {
      list.AddFillRect({x, y, 34, 22}, color);
    }
  }
  char buffer[64];
  for (int i = 0; i < ((parts & kText) ? 500 : 0); ++i) {
    const int length = std::snprintf(buffer, sizeof buffer, "%s %d: value %d.%02d", i % 2 ? "Track" : "Clip", i,
                                     i * 7 % 100, i * 13 % 100);
    std::u16string text(buffer, buffer + length);
    const float x = static_cast<float>((i % 5) * 380 + 12);
    const float y = static_cast<float>((i / 5) * 10.6f + 6);
    const float size = i % 4 == 0 ? 14.0f : (i % 4 == 1 ? 12.0f : 13.0f);
    list.AddTextRun({x, y, 360, 18}, 0xFFE8E8E8u, text, size, static_cast<std::uint16_t>(i % 7 == 0 ? 1 : 0),
                    qz::ui::render::TextRunFlags(i % 5 == 0, false, false, 0, 0));
  }
  for (int i = 0; i < ((parts & kIconsPart) ? 50 : 0); ++i) {
    const float size = i % 2 ? 16.0f : 24.0f;
    list.AddIcon({static_cast<float>(i * 38 + 6), 1040, size, size}, 0xFFFFFFFFu, kIcons[i % 5]);
  }
}

std::unique_ptr<GpuBackend> MakeBackend(benchmark::State& state, bool withCoverage) {
  auto device = Device();
  if (!device) {
    state.SkipWithError("no graphics device");
    return nullptr;
  }
  auto backend = GpuBackend::Create();
  if (!backend->Initialize(0, device, kWidth, kHeight)) {
    state.SkipWithError("the back end could not start");
    return nullptr;
  }
  if (withCoverage) backend->SetCoverageProvider(std::make_unique<GpuTextCoverage>());
  return backend;
}

// One frame drawn whole (as if every pixel had changed), waited for to the
// end. False when the back end refused it.
template <typename Paint>
bool Frame(GpuBackend& backend, Paint paint) {
  backend.InvalidateContent();
  DisplayList* list = backend.BeginFrame();
  if (!list) return false;
  paint(*list);
  const bool drawn = backend.RenderFrame(list, {0.1f, 0.1f, 0.1f, 1.0f}, 1.0f);
  glFinish();
  return drawn;
}

void BM_ClearAndPresent(benchmark::State& state) {
  auto backend = MakeBackend(state, false);
  if (!backend) return;
  for (auto _ : state) {
    if (!Frame(*backend, [](DisplayList&) {})) {
      state.SkipWithError("frame refused");
      break;
    }
  }
}
BENCHMARK(BM_ClearAndPresent)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_DisplayListFrame(benchmark::State& state) {
  auto backend = MakeBackend(state, true);
  if (!backend) return;
  auto* coverage = static_cast<GpuTextCoverage*>(backend->CoverageProviderOrNull());
  const int parts = static_cast<int>(state.range(0));
  const auto paint = [parts](DisplayList& list) { PaintScene(list, parts); };
  // The first frame lays every run out and rasterises every glyph and icon;
  // the second should find all of them in the caches.
  const auto start = std::chrono::steady_clock::now();
  if (!Frame(*backend, paint)) {
    state.SkipWithError("frame refused");
    return;
  }
  const double firstMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  const std::uint64_t requests = coverage->GlyphRequests(), hits = coverage->GlyphHits();
  const std::uint32_t rasterised = coverage->GlyphsRasterized();
  Frame(*backend, paint);
  const double secondRequests = static_cast<double>(coverage->GlyphRequests() - requests);
  state.counters["first_frame_ms"] = firstMs;
  state.counters["glyphs"] = static_cast<double>(rasterised);
  state.counters["hit_rate_2nd"] =
      secondRequests > 0 ? static_cast<double>(coverage->GlyphHits() - hits) / secondRequests : 0.0;
  state.counters["rasterised_2nd"] = static_cast<double>(coverage->GlyphsRasterized() - rasterised);
  for (auto _ : state) {
    if (!Frame(*backend, paint)) {
      state.SkipWithError("frame refused");
      break;
    }
  }
  state.counters["dropped"] = static_cast<double>(backend->LastDroppedInstances());
  // Building the instances, the coverage provider's lookups included.
  state.counters["build_ms_p50"] = backend->BuildTimings().p50;
}
// 7: the whole scene; 1, 2, 4: rectangles, text or icons alone.
BENCHMARK(BM_DisplayListFrame)->Arg(7)->Arg(1)->Arg(2)->Arg(4)->UseRealTime()->Unit(benchmark::kMillisecond);

// ---- Cold glyphs: 94 printable ASCII glyphs at 11, 13 and 16 px.

struct GlyphSet {
  const qz::text::FontFace* face = nullptr;
  std::vector<std::uint16_t> glyphs;
};

GlyphSet Glyphs() {
  GlyphSet set;
  set.face = qz::text::ResolveFontFace(u"Inter", false, false);
  if (!set.face) return set;
  for (char32_t c = 0x21; c < 0x7F; ++c) {
    set.glyphs.push_back(static_cast<std::uint16_t>(FT_Get_Char_Index(set.face->ThreadFtFace(), c)));
  }
  return set;
}
constexpr float kSizes[] = {11.0f, 13.0f, 16.0f};

void BM_ColdGlyphs_Atlas(benchmark::State& state) {
  auto device = Device();
  const GlyphSet set = Glyphs();
  if (!device || !set.face || !device->MakeCurrent()) {
    state.SkipWithError("no device or font");
    return;
  }
  GpuTextCoverage coverage(
      [](std::u16string_view, float, std::uint16_t, bool, bool, qz::ui::render::LaidTextData&) { return false; });
  if (!coverage.Initialize(*device)) {
    state.SkipWithError("no atlas");
    return;
  }
  for (auto _ : state) {
    coverage.ResetAtlas();
    // A glyph that was not placed would be measured as nothing.
    bool allPlaced = true;
    for (float size : kSizes) {
      for (std::uint16_t glyph : set.glyphs) {
        qz::ui::render::GlyphEntry entry;
        allPlaced &= coverage.GlyphCoverage(set.face->Handle(), glyph, size, 0, qz::ui::render::kGlyphGridFit, entry);
      }
    }
    const bool drawn = coverage.FlushCoverage();
    glFinish();
    if (!allPlaced || !drawn) {
      state.SkipWithError(allPlaced ? "the atlas draw failed" : "a glyph was not placed");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.glyphs.size() * std::size(kSizes)));
  device->ReleaseThread();
}
BENCHMARK(BM_ColdGlyphs_Atlas)->UseRealTime()->Unit(benchmark::kMillisecond);

// The reference: FreeType renders the same unhinted outlines on the CPU
// (without the upload a texture atlas would need on top).
void BM_ColdGlyphs_FreeType(benchmark::State& state) {
  const GlyphSet set = Glyphs();
  if (!set.face) {
    state.SkipWithError("no font");
    return;
  }
  FT_Face ft = set.face->ThreadFtFace();
  for (auto _ : state) {
    for (float size : kSizes) {
      FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(size * 64.0f), 72, 72);
      for (std::uint16_t glyph : set.glyphs) {
        if (set.face->LoadGlyph(ft, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) {
          FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL);
          benchmark::DoNotOptimize(ft->glyph->bitmap.buffer);
        }
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(set.glyphs.size() * std::size(kSizes)));
}
BENCHMARK(BM_ColdGlyphs_FreeType)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
