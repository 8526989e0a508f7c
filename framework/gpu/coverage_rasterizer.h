#pragma once
// The GPU half of the glyph and icon atlas: coverage jobs (a rectangle of the
// atlas, an outline as straight edges in the rectangle's own pixels, a few
// flags) are binned into pixel rows on the CPU, kept in queues, and drawn
// into the 2048 x 2048 single-channel atlas texture with one instanced draw
// per flush. A fragment shader computes exact horizontal area coverage over
// 16 sub-scanlines (non-zero or even-odd), a 5-tap filter for subpixel text,
// a distance ramp for strokes and a contrast curve; MAX blending unites the
// jobs that share a rectangle.
//
// Thread: the one that owns the back end's GL context. Initialize, Draw and
// the destructor need a context of the device current; queuing does not.
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "ui/render/path.h"

namespace qz::ui {
class GraphicsDevice;
}

namespace qz::ui::render {

inline constexpr int kCoverageAtlasSize = 2048;

// Job flags.
inline constexpr std::uint32_t kCoverageStroke = 1;
inline constexpr std::uint32_t kCoverageSubpixel = 2;  // three atlas pixels per screen pixel, 5-tap filter
inline constexpr std::uint32_t kCoverageAliased = 4;
inline constexpr std::uint32_t kCoverageEvenOdd = 8;

// 32 bytes, the layout the shaders read.
struct CoverageJob {
  float x = 0.0f;  // atlas pixels, row 0 = the texture's first (top) row
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;        // rows
  std::uint32_t rowBase = 0;  // index of the job's first row range
  std::uint32_t flags = 0;
  float strokeHalfWidth = 0.0f;
  float contrast = 1.0f;  // exponent of 1 - (1 - c)^k; 1 is none
};
static_assert(sizeof(CoverageJob) == 32);

// The slice of the segment queue that one row of a job reads.
struct CoverageRowRange {
  std::uint32_t start = 0;
  std::uint32_t count = 0;
};
static_assert(sizeof(CoverageRowRange) == 8);
static_assert(sizeof(PathEdge) == 16);

class CoverageRasterizer {
 public:
  CoverageRasterizer() = default;
  ~CoverageRasterizer();
  CoverageRasterizer(const CoverageRasterizer&) = delete;
  CoverageRasterizer& operator=(const CoverageRasterizer&) = delete;

  // Creates the atlas texture and the program on `device` (a context of it
  // must be current). False, and nothing kept, when the device lacks shader
  // storage buffers or direct state access, or an object cannot be made.
  [[nodiscard]] bool Initialize(qz::ui::GraphicsDevice& device);
  bool IsReady() const { return atlas_ != 0; }

  // Bins `segments` (local pixels of the rectangle, y down) into the rows of
  // the rectangle and queues one job. Horizontal segments only count for
  // strokes; strokes list a segment for every row within half width + 1.
  void QueueCoverageJob(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t rows,
                        std::span<const PathEdge> segments, std::uint32_t flags, float strokeHalfWidth, float contrast);
  // A job is queued or the atlas waits to be cleared.
  bool HasPendingWork() const { return !jobs_.empty() || needsClear_; }
  // Clears the atlas when asked to and draws every queued job; the queues
  // are empty afterwards either way. False when the GPU refused the upload
  // or the draw (the queued jobs are then lost).
  [[nodiscard]] bool DrawCoverageJobs();
  // Atlas reset: drops the queues and clears the texture at the next draw.
  void Reset();

  // GL name of the atlas (GL_R8, one level); 0 before initialisation.
  unsigned int AtlasTexture() const { return atlas_; }
  // Reads a rectangle of the atlas (row 0 on top), one byte per texel.
  [[nodiscard]] bool ReadAtlas(int x, int y, int width, int height, std::vector<std::uint8_t>* out) const;

  // Queues as the shaders will read them.
  const std::vector<CoverageJob>& QueuedJobs() const { return jobs_; }
  const std::vector<CoverageRowRange>& QueuedRows() const { return rows_; }
  const std::vector<PathEdge>& QueuedSegments() const { return segments_; }
  // Element capacities of the GPU buffers (jobs, rows, segments).
  std::size_t BufferCapacity(int which) const { return buffers_[which].capacity; }
  // Test hook: the next upload fails as if the GPU could not map a buffer.
  void FailNextUploadForTesting() { failNextUpload_ = true; }

 private:
  struct GpuBuffer {
    unsigned int name = 0;
    std::size_t capacity = 0;  // elements
  };
  [[nodiscard]] bool Upload(GpuBuffer& buffer, const void* data, std::size_t count, std::size_t stride);
  [[nodiscard]] bool EnsureContextObjects();
  void ReleaseGl();

  void* display_ = nullptr;        // EGLDisplay the objects belong to
  void* context_ = nullptr;        // EGLContext that owns the framebuffer and vertex array
  std::shared_ptr<void> program_;  // compiled once per device
  unsigned int atlas_ = 0;
  unsigned int framebuffer_ = 0;
  unsigned int vertexArray_ = 0;
  GpuBuffer buffers_[3];  // jobs, row ranges, segments

  std::vector<CoverageJob> jobs_;
  std::vector<CoverageRowRange> rows_;
  std::vector<PathEdge> segments_;
  std::vector<std::uint32_t> rowCounts_;  // reused by every job
  std::vector<std::uint32_t> rowFill_;
  bool needsClear_ = true;
  bool failNextUpload_ = false;
};

}  // namespace qz::ui::render
