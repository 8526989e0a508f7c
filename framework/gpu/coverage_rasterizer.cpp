#include "gpu/coverage_rasterizer.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "gpu_device/gl_program.h"
#include "gpu_device/graphics_device.h"

namespace qz::ui::render {

namespace {

// The atlas's rows are the texture's rows: atlas row y is framebuffer row y
// and texture coordinate y / 2048, so nothing is flipped here (the back end
// samples row 0 as the top of a glyph).
const char* const kCoverageVertexShader = R"(#version 450 core
struct Job { float x; float y; float width; float height; uint rowBase; uint flags; float strokeHalfWidth;
  float contrast; };
layout(std430, binding = 0) readonly buffer Jobs { Job jobs[]; };
flat out uint vJob;
void main() {
  Job job = jobs[gl_InstanceID];
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  vec2 p = vec2(job.x, job.y) + corner * vec2(job.width, job.height);
  gl_Position = vec4(p * (2.0 / 2048.0) - 1.0, 0.0, 1.0);
  vJob = uint(gl_InstanceID);
}
)";

const char* const kCoverageFragmentShader = R"(#version 450 core
struct Job { float x; float y; float width; float height; uint rowBase; uint flags; float strokeHalfWidth;
  float contrast; };
layout(std430, binding = 0) readonly buffer Jobs { Job jobs[]; };
layout(std430, binding = 1) readonly buffer Rows { uvec2 rowRanges[]; };
layout(std430, binding = 2) readonly buffer Segments { vec4 segments[]; };
flat in uint vJob;
layout(location = 0) out vec4 outCoverage;

bool Inside(int winding, bool evenOdd) { return evenOdd ? (winding & 1) != 0 : winding != 0; }

void main() {
  Job job = jobs[vJob];
  vec2 c = gl_FragCoord.xy - vec2(job.x, job.y);
  float row = min(floor(max(c.y, 0.0)), job.height - 1.0);
  uvec2 range = rowRanges[job.rowBase + uint(row)];
  uint first = range.x;
  uint last = range.x + range.y;
  bool evenOdd = (job.flags & 8u) != 0u;
  float coverage = 0.0;
  if ((job.flags & 1u) != 0u) {
    // Stroke: distance to the nearest segment, a one-pixel ramp at the edge.
    float d = 1e9;
    for (uint i = first; i < last; ++i) {
      vec4 s = segments[i];
      vec2 a = s.xy;
      vec2 ab = s.zw - s.xy;
      float len2 = dot(ab, ab);
      vec2 p = len2 > 1e-12 ? a + ab * clamp(dot(c - a, ab) / len2, 0.0, 1.0) : a;
      d = min(d, distance(c, p));
    }
    coverage = clamp(job.strokeHalfWidth - d + 0.5, 0.0, 1.0);
  } else if ((job.flags & 4u) != 0u) {
    // Aliased: the winding at the pixel centre.
    int winding = 0;
    for (uint i = first; i < last; ++i) {
      vec4 s = segments[i];
      if (!(min(s.y, s.w) <= c.y && c.y < max(s.y, s.w))) continue;
      float x = s.x + (c.y - s.y) / (s.w - s.y) * (s.z - s.x);
      if (x < c.x) winding += s.y < s.w ? 1 : -1;
    }
    coverage = Inside(winding, evenOdd) ? 1.0 : 0.0;
  } else {
    // Exact horizontal area over 16 sub-scanlines, in one cell or (subpixel)
    // in the five cells around it.
    bool subpixel = (job.flags & 2u) != 0u;
    float cell = floor(c.x);
    float left = subpixel ? cell - 2.0 : cell;
    float right = subpixel ? cell + 3.0 : cell + 1.0;
    float acc[5] = float[5](0.0, 0.0, 0.0, 0.0, 0.0);
    float xs[12];
    int dirs[12];
    for (int k = 0; k < 16; ++k) {
      float y = row + (float(k) + 0.5) / 16.0;
      int winding = 0;
      int n = 0;
      for (uint i = first; i < last; ++i) {
        vec4 s = segments[i];
        if (!(min(s.y, s.w) <= y && y < max(s.y, s.w))) continue;
        // Wholly right of the window: ignored; wholly left: only its
        // direction counts (no crossing to compute).
        if (min(s.x, s.z) >= right) continue;
        int dir = s.y < s.w ? 1 : -1;
        if (max(s.x, s.z) < left) {
          winding += dir;
          continue;
        }
        float x = s.x + (y - s.y) / (s.w - s.y) * (s.z - s.x);
        if (x < left) {
          winding += dir;
        } else if (x < right && n < 12) {
          int j = n;
          while (j > 0 && xs[j - 1] > x) {
            xs[j] = xs[j - 1];
            dirs[j] = dirs[j - 1];
            --j;
          }
          xs[j] = x;
          dirs[j] = dir;
          ++n;
        }
      }
      float from = left;
      for (int j = 0; j <= n; ++j) {
        float to = j < n ? xs[j] : right;
        if (to > from && Inside(winding, evenOdd)) {
          if (subpixel) {
            for (int m = 0; m < 5; ++m) {
              float l = left + float(m);
              acc[m] += max(0.0, min(to, l + 1.0) - max(from, l));
            }
          } else {
            acc[0] += to - from;
          }
        }
        if (j < n) {
          winding += dirs[j];
          from = max(from, to);
        }
      }
    }
    coverage = subpixel ? (8.0 * acc[0] + 77.0 * acc[1] + 86.0 * acc[2] + 77.0 * acc[3] + 8.0 * acc[4]) / 4096.0
                        : acc[0] / 16.0;
    coverage = clamp(coverage, 0.0, 1.0);
  }
  if (job.contrast != 1.0) coverage = 1.0 - pow(1.0 - coverage, job.contrast);
  outCoverage = vec4(coverage, 0.0, 0.0, coverage);
}
)";

struct CoverageProgram {
  GLuint program = 0;
};

GLuint CompileCoverageProgram() { return CompileGlProgram(kCoverageVertexShader, kCoverageFragmentShader); }

bool NoGlError() {
  bool ok = true;
  while (glGetError() != GL_NO_ERROR) ok = false;
  return ok;
}

// The rows [first, last] a segment is listed in, or false when none.
bool SegmentRows(const PathEdge& s, std::uint32_t rows, bool stroke, float margin, std::uint32_t* first,
                 std::uint32_t* last) {
  if (!std::isfinite(s.x0) || !std::isfinite(s.y0) || !std::isfinite(s.x1) || !std::isfinite(s.y1)) return false;
  if (!stroke && s.y0 == s.y1) return false;  // adds nothing to a fill
  const double low = std::floor(static_cast<double>(std::min(s.y0, s.y1)) - margin);
  const double high = std::ceil(static_cast<double>(std::max(s.y0, s.y1)) + margin);
  const double from = std::max(0.0, low);
  const double to = std::min(static_cast<double>(rows), high);  // exclusive
  if (!(to > from)) return false;
  *first = static_cast<std::uint32_t>(from);
  *last = static_cast<std::uint32_t>(to) - 1;
  return true;
}

}  // namespace

CoverageRasterizer::~CoverageRasterizer() { ReleaseGl(); }

void CoverageRasterizer::ReleaseGl() {
  // Share-group objects can go from any context of the device; the
  // framebuffer and vertex array only from the context that made them (they
  // die with it otherwise). Without a context of the device nothing can be
  // deleted.
  const bool deviceCurrent = display_ && eglGetCurrentDisplay() == static_cast<EGLDisplay>(display_) &&
                             eglGetCurrentContext() != EGL_NO_CONTEXT;
  if (deviceCurrent) {
    if (atlas_) glDeleteTextures(1, &atlas_);
    for (GpuBuffer& buffer : buffers_) {
      if (buffer.name) glDeleteBuffers(1, &buffer.name);
    }
    if (eglGetCurrentContext() == static_cast<EGLContext>(context_)) {
      if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
      if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    }
  }
  atlas_ = framebuffer_ = vertexArray_ = 0;
  for (GpuBuffer& buffer : buffers_) buffer = GpuBuffer{};
  program_.reset();
  context_ = nullptr;
  display_ = nullptr;
}

bool CoverageRasterizer::Initialize(qz::ui::GraphicsDevice& device) {
  ReleaseGl();
  jobs_.clear();
  rows_.clear();
  segments_.clear();
  needsClear_ = true;
  if (!device.shaderStorageBuffers || !device.directStateAccess || !device.NativeDevice() ||
      eglGetCurrentContext() == EGL_NO_CONTEXT ||
      eglGetCurrentDisplay() != static_cast<EGLDisplay>(device.NativeDevice())) {
    return false;
  }
  display_ = device.NativeDevice();
  program_ = device.SharedObject("qz.gpu.coverage.program", [] {
    const GLuint program = CompileCoverageProgram();
    if (!program) return std::shared_ptr<void>();
    return std::shared_ptr<void>(std::make_shared<CoverageProgram>(CoverageProgram{program}));
  });
  if (!program_) {
    ReleaseGl();
    return false;
  }
  NoGlError();  // errors of earlier callers are not ours
  glCreateTextures(GL_TEXTURE_2D, 1, &atlas_);
  glTextureStorage2D(atlas_, 1, GL_R8, kCoverageAtlasSize, kCoverageAtlasSize);
  if (!NoGlError() || !EnsureContextObjects()) {
    ReleaseGl();
    return false;
  }
  return true;
}

bool CoverageRasterizer::EnsureContextObjects() {
  const EGLContext current = eglGetCurrentContext();
  if (current == EGL_NO_CONTEXT) return false;
  if (current == static_cast<EGLContext>(context_) && framebuffer_ && vertexArray_) return true;
  // Another context draws now: framebuffers and vertex arrays are not shared,
  // so it gets its own (the old ones belong to their context).
  framebuffer_ = vertexArray_ = 0;
  glCreateFramebuffers(1, &framebuffer_);
  glNamedFramebufferTexture(framebuffer_, GL_COLOR_ATTACHMENT0, atlas_, 0);
  glCreateVertexArrays(1, &vertexArray_);
  const bool complete = glCheckNamedFramebufferStatus(framebuffer_, GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (!complete || !NoGlError()) {
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
    framebuffer_ = vertexArray_ = 0;
    context_ = nullptr;
    return false;
  }
  context_ = current;
  return true;
}

void CoverageRasterizer::Reset() {
  jobs_.clear();
  rows_.clear();
  segments_.clear();
  needsClear_ = true;
}

void CoverageRasterizer::QueueCoverageJob(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t rows,
                                          std::span<const PathEdge> segments, std::uint32_t flags,
                                          float strokeHalfWidth, float contrast) {
  // A rectangle outside the atlas is a caller's mistake: it draws nothing.
  constexpr std::uint32_t kSize = kCoverageAtlasSize;
  if (width == 0 || rows == 0 || x >= kSize || y >= kSize || width > kSize - x || rows > kSize - y) return;
  const bool stroke = (flags & kCoverageStroke) != 0;
  if (!std::isfinite(strokeHalfWidth) || strokeHalfWidth < 0.0f) strokeHalfWidth = 0.0f;
  if (!std::isfinite(contrast) || contrast <= 0.0f) contrast = 1.0f;
  const float margin = stroke ? strokeHalfWidth + 1.0f : 0.0f;

  rowCounts_.assign(rows, 0);
  std::uint64_t total = 0;
  std::uint32_t first = 0, last = 0;
  for (const PathEdge& s : segments) {
    if (!SegmentRows(s, rows, stroke, margin, &first, &last)) continue;
    for (std::uint32_t r = first; r <= last; ++r) ++rowCounts_[r];
    total += last - first + 1;
  }
  const std::size_t base = segments_.size();
  if (base + total > std::numeric_limits<std::uint32_t>::max() ||
      rows_.size() + rows > std::numeric_limits<std::uint32_t>::max()) {
    return;  // beyond what the shaders can index
  }

  const auto rowBase = static_cast<std::uint32_t>(rows_.size());
  rowFill_.resize(rows);
  auto start = static_cast<std::uint32_t>(base);
  for (std::uint32_t r = 0; r < rows; ++r) {
    rows_.push_back(CoverageRowRange{start, rowCounts_[r]});
    rowFill_[r] = start;
    start += rowCounts_[r];
  }
  segments_.resize(base + static_cast<std::size_t>(total));
  for (const PathEdge& s : segments) {
    if (!SegmentRows(s, rows, stroke, margin, &first, &last)) continue;
    for (std::uint32_t r = first; r <= last; ++r) segments_[rowFill_[r]++] = s;
  }
  jobs_.push_back(CoverageJob{static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                              static_cast<float>(rows), rowBase, flags, stroke ? strokeHalfWidth : 0.0f, contrast});
}

bool CoverageRasterizer::Upload(GpuBuffer& buffer, const void* data, std::size_t count, std::size_t stride) {
  if (count > buffer.capacity || !buffer.name) {
    std::size_t capacity = std::max<std::size_t>(1024, buffer.capacity);
    while (capacity < count) capacity *= 2;
    GLuint name = 0;
    glCreateBuffers(1, &name);
    glNamedBufferData(name, static_cast<GLsizeiptr>(capacity * stride), nullptr, GL_DYNAMIC_DRAW);
    if (!NoGlError()) {
      glDeleteBuffers(1, &name);
      return false;
    }
    if (buffer.name) glDeleteBuffers(1, &buffer.name);
    buffer.name = name;
    buffer.capacity = capacity;
  }
  if (count == 0) return true;
  if (failNextUpload_) {
    failNextUpload_ = false;
    return false;
  }
  void* mapped = glMapNamedBufferRange(buffer.name, 0, static_cast<GLsizeiptr>(count * stride),
                                       GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
  if (!mapped) {
    NoGlError();
    return false;
  }
  std::memcpy(mapped, data, count * stride);
  return glUnmapNamedBuffer(buffer.name) == GL_TRUE && NoGlError();
}

bool CoverageRasterizer::DrawCoverageJobs() {
  // Without an atlas or a context to draw in, the jobs are lost (the
  // texture, if any, still waits for its clear).
  if (IsReady()) NoGlError();  // errors of earlier callers are not ours
  if (!IsReady() || !EnsureContextObjects()) {
    jobs_.clear();
    rows_.clear();
    segments_.clear();
    return false;
  }
  if (needsClear_) {
    const GLfloat zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glClearNamedFramebufferfv(framebuffer_, GL_COLOR, 0, zero);
    needsClear_ = false;
  }
  if (jobs_.empty()) return NoGlError();

  const bool uploaded = Upload(buffers_[0], jobs_.data(), jobs_.size(), sizeof(CoverageJob)) &&
                        Upload(buffers_[1], rows_.data(), rows_.size(), sizeof(CoverageRowRange)) &&
                        Upload(buffers_[2], segments_.data(), segments_.size(), sizeof(PathEdge));
  const auto instances = static_cast<GLsizei>(jobs_.size());
  jobs_.clear();
  rows_.clear();
  segments_.clear();
  if (!uploaded) return false;

  const auto* program = static_cast<const CoverageProgram*>(program_.get());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer_);
  glViewport(0, 0, kCoverageAtlasSize, kCoverageAtlasSize);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_BLEND);
  glBlendEquation(GL_MAX);  // jobs on one rectangle unite
  glBlendFunc(GL_ONE, GL_ONE);
  glUseProgram(program->program);
  glBindVertexArray(vertexArray_);
  for (GLuint i = 0; i < 3; ++i) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, i, buffers_[i].name);
  glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, instances);
  // Leave the state as the back end expects it.
  for (GLuint i = 0; i < 3; ++i) glBindBufferBase(GL_SHADER_STORAGE_BUFFER, i, 0);
  glBindVertexArray(0);
  glUseProgram(0);
  glBlendEquation(GL_FUNC_ADD);
  glDisable(GL_BLEND);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  return NoGlError();
}

bool CoverageRasterizer::ReadAtlas(int x, int y, int width, int height, std::vector<std::uint8_t>* out) const {
  if (!out || !IsReady() || x < 0 || y < 0 || width <= 0 || height <= 0 || x > kCoverageAtlasSize - width ||
      y > kCoverageAtlasSize - height) {
    return false;
  }
  out->assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  NoGlError();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ROW_LENGTH, 0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glGetTextureSubImage(atlas_, 0, x, y, 0, width, height, 1, GL_RED, GL_UNSIGNED_BYTE,
                       static_cast<GLsizei>(out->size()), out->data());
  return NoGlError();
}

}  // namespace qz::ui::render
