#pragma once
// The coverage atlas of a window's back end: one 2048 x 2048 single-channel
// texture in which every glyph (face, size in sixteenths of a pixel, quarter
// pixel position, request flags) and every icon (SVG text, pixel size) gets a
// small rectangle of antialiased coverage. The CPU only takes outlines (glyph
// outlines from the text layout service's faces, icon shapes from
// ParseVectorIcon), places rectangles on shelves and flattens the outlines;
// the coverage itself is drawn on the GPU by the CoverageRasterizer, all new
// glyphs and icons of a frame in one draw. The same object holds the
// laid-text cache that turns display-list text runs into positioned glyphs.
//
// The back end calls, every frame: BeginFrame, the CoverageProvider
// operations while it builds instances, UploadAtlas (draws the queued
// coverage), then samples AtlasTexture (red channel; row 0 on top).
//
// Single-threaded: the thread that records and draws the back end's frames,
// with the back end's GL context current for Initialize, UploadAtlas and
// destruction.
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "gpu/coverage_rasterizer.h"
#include "gpu/gpu_backend.h"
#include "gpu/laid_text_cache.h"
#include "ui/render/coverage_provider.h"
#include "ui/render/path.h"
#include "ui/vector_icon.h"

namespace qz::text {
class TextLayoutService;
}

namespace qz::ui::render {

// Shelf placement of rectangles in the atlas: rows of shelves whose heights
// are multiples of 4, each rectangle at least one empty texel away from its
// neighbours and from the texture's edge.
class AtlasShelfAllocator {
 public:
  // Places a width x height rectangle. False when it can never fit (a side
  // above 2046) or when no shelf is left; the latter sets Full().
  [[nodiscard]] bool Allocate(std::uint32_t width, std::uint32_t height, std::uint32_t* x, std::uint32_t* y);
  void Reset();
  bool Full() const { return full_; }
  std::size_t ShelfCount() const { return shelves_.size(); }

 private:
  struct Shelf {
    std::uint32_t y = 0;
    std::uint32_t height = 0;
    std::uint32_t usedWidth = 0;
  };
  std::vector<Shelf> shelves_;
  std::uint32_t nextRow_ = 1;
  bool full_ = false;
};

class GpuTextCoverage final : public GpuCoverageProvider {
 public:
  // Glyph boxes and icons larger than these are not rasterised.
  static constexpr std::uint32_t kMaxGlyphPixels = 512;
  static constexpr std::uint32_t kMaxIconPixels = 512;

  // Runs are laid out by a text layout service of the provider's own.
  GpuTextCoverage();
  // Runs are laid out by `layout` (tests count and shape layouts with it).
  explicit GpuTextCoverage(TextLayoutFunction layout);
  ~GpuTextCoverage() override;
  GpuTextCoverage(const GpuTextCoverage&) = delete;
  GpuTextCoverage& operator=(const GpuTextCoverage&) = delete;

  // ---- GpuCoverageProvider.
  // Builds a fresh state (caches, atlas, GPU objects) on `device`, whose
  // context must be current. False leaves the provider not ready.
  [[nodiscard]] bool Initialize(qz::ui::GraphicsDevice& device) override;
  bool IsReady() override { return ready_; }
  // Advances the frame, resets a full atlas and maintains the laid-text
  // cache.
  void BeginFrame() override;
  // Draws the frame's queued coverage (FlushCoverage).
  [[nodiscard]] bool UploadAtlas() override { return FlushCoverage(); }
  std::uint32_t AtlasGeneration() override { return static_cast<std::uint32_t>(generation_); }
  unsigned int AtlasTexture() override { return ready_ ? rasterizer_.AtlasTexture() : 0; }

  // ---- CoverageProvider.
  [[nodiscard]] const LaidTextData* LaidText(const DisplayList& list, const TextRun& run) override;
  // `fontFace` is a text layout service face handle (qz::text::FontFace).
  [[nodiscard]] bool GlyphCoverage(const void* fontFace, std::uint16_t glyphIndex, float emSizePixels, int quarter,
                                   std::uint32_t flags, GlyphEntry& out) override;
  [[nodiscard]] bool AtlasRect(std::uint32_t rectIndex, UvRect& out) override;
  // Text without a laid-out form draws nothing: always invalid.
  [[nodiscard]] IconEntry TextFallbackImage(const DisplayList& list, const TextRun& run, float scale) override;
  [[nodiscard]] IconEntry IconCoverage(std::string_view svg, float size, float scale) override;
  bool IsAtlasFull() override { return shelves_.Full(); }
  void ResetAtlas() override;

  // When there is pending coverage work, draws it (counting the flush).
  // False when the GPU refused it: the atlas is then reset, so the next
  // frame places and draws its glyphs and icons again instead of showing
  // blank rectangles until some later reset.
  [[nodiscard]] bool FlushCoverage();

  // ---- Statistics and inspection.
  std::uint64_t CoverageFlushCount() const { return flushes_; }
  std::uint32_t GlyphsRasterized() const { return glyphsRasterized_; }
  std::uint32_t IconsRasterized() const { return iconsRasterized_; }
  std::uint64_t Generation() const { return generation_; }
  std::size_t RectCount() const { return rects_.size(); }
  std::size_t FaceCount() const { return faces_.size(); }
  // GlyphCoverage calls answered from the glyph map, and all of them.
  std::uint64_t GlyphHits() const { return glyphHits_; }
  std::uint64_t GlyphRequests() const { return glyphRequests_; }
  const LaidTextCache& LaidTexts() const { return laidText_; }
  CoverageRasterizer& Rasterizer() { return rasterizer_; }

  // The 64-bit hash icons and parsed icons are found by.
  static std::uint64_t SvgHash(std::string_view svg);

 private:
  struct FaceRecord {
    const void* face = nullptr;
    float contrastFactor = 1.0f;
  };
  [[nodiscard]] bool FaceIndex(const void* face, std::uint16_t* index);
  // The outline of one glyph (pixels, origin on the baseline, y down) into
  // outline_. False when the face has none.
  [[nodiscard]] bool LoadGlyphOutline(const void* face, std::uint16_t glyph, std::uint32_t sizeKey);
  void AddRect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height);

  TextLayoutFunction layout_;
  std::shared_ptr<qz::text::TextLayoutService> layoutService_;  // when the provider lays out itself
  bool ready_ = false;
  LaidTextCache laidText_;
  CoverageRasterizer rasterizer_;
  AtlasShelfAllocator shelves_;
  std::unordered_map<std::uint64_t, GlyphEntry> glyphs_;
  std::unordered_map<std::uint64_t, IconEntry> icons_;
  std::unordered_map<std::uint64_t, VectorIcon> parsedIcons_;
  std::vector<UvRect> rects_;
  std::unordered_map<const void*, std::uint16_t> faceIndex_;
  std::vector<FaceRecord> faces_;
  std::uint64_t flushes_ = 0;
  std::uint32_t glyphsRasterized_ = 0;
  std::uint32_t iconsRasterized_ = 0;
  std::uint64_t generation_ = 0;
  std::uint64_t glyphHits_ = 0;
  std::uint64_t glyphRequests_ = 0;
  // Scratch lists, cleared and reused by every request.
  VectorPath outline_;
  std::vector<PathEdge> segments_;
  std::vector<std::pair<float, std::vector<PathEdge>>> strokes_;  // per scaled stroke width
};

}  // namespace qz::ui::render
