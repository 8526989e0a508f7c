#include "ui/cursor.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "foundation/color.h"
#include "foundation/numeric.h"
#include "ui/element.h"
#include "ui/render/path.h"
#include "ui/render/renderer.h"
#include "ui/vector_icon.h"
#include "ui/window.h"

namespace qz::ui {
namespace {

// ---- Icon sources: 24 by 24 line art, stroked in white (the layer colour
// replaces it), round caps and joins. DrawIcon copies the same text into the
// display list for the painted pointer.
#define QZ_CURSOR_ICON(body)                                                                          \
  "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#ffffff\" " \
  "stroke-width=\"2\" stroke-linecap=\"round\" stroke-linejoin=\"round\">" body "</svg>"

constexpr const char kPointerArrowIcon[] = QZ_CURSOR_ICON("<path d=\"M4.037 4.688L20.1 11.3L13.9 13.4L11.5 19.9Z\"/>");
constexpr const char kHandIcon[] = QZ_CURSOR_ICON(
    "<path d=\"M6 14V4a2 2 0 0 1 4 0v6\"/><path d=\"M10 10V9a2 2 0 0 1 4 0v2\"/>"
    "<path d=\"M14 11a2 2 0 0 1 4 0v1\"/>"
    "<path d=\"M18 12a2 2 0 0 1 4 0v2a8 8 0 0 1-8 8h-2c-2.5 0-4-1-5.5-2.5l-3.4-3.4a2 2 0 0 1 2.8-2.8L6 14\"/>");
constexpr const char kTextIcon[] =
    QZ_CURSOR_ICON("<path d=\"M5 7V5h14v2\"/><path d=\"M12 5v14\"/><path d=\"M9 19h6\"/>");
constexpr const char kHorizontalArrowsIcon[] =
    QZ_CURSOR_ICON("<path d=\"M3 12h18\"/><path d=\"M6 9l-3 3 3 3\"/><path d=\"M18 9l3 3-3 3\"/>");
constexpr const char kVerticalArrowsIcon[] =
    QZ_CURSOR_ICON("<path d=\"M12 3v18\"/><path d=\"M9 6l3-3 3 3\"/><path d=\"M9 18l3 3 3-3\"/>");
constexpr const char kDiagonalFallingIcon[] =
    QZ_CURSOR_ICON("<path d=\"M5 5l14 14\"/><path d=\"M5 11V5h6\"/><path d=\"M19 13v6h-6\"/>");
constexpr const char kDiagonalRisingIcon[] =
    QZ_CURSOR_ICON("<path d=\"M5 19L19 5\"/><path d=\"M13 5h6v6\"/><path d=\"M11 19H5v-6\"/>");
constexpr const char kChevronRightIcon[] = QZ_CURSOR_ICON("<path d=\"M9 6l6 6-6 6\"/>");
constexpr const char kChevronLeftIcon[] = QZ_CURSOR_ICON("<path d=\"M15 6l-6 6 6 6\"/>");
constexpr const char kDoubleChevronRightIcon[] =
    QZ_CURSOR_ICON("<path d=\"M6 7l5 5-5 5\"/><path d=\"M13 7l5 5-5 5\"/>");
constexpr const char kDoubleChevronLeftIcon[] =
    QZ_CURSOR_ICON("<path d=\"M18 7l-5 5 5 5\"/><path d=\"M11 7l-5 5 5 5\"/>");
constexpr const char kSwapArrowsIcon[] =
    QZ_CURSOR_ICON("<path d=\"M20 8H4\"/><path d=\"M8 4L4 8l4 4\"/><path d=\"M4 16h16\"/><path d=\"M16 12l4 4-4 4\"/>");
constexpr const char kChevronsInwardIcon[] = QZ_CURSOR_ICON("<path d=\"M4 7l5 5-5 5\"/><path d=\"M20 7l-5 5 5 5\"/>");
constexpr const char kChevronsOutwardIcon[] = QZ_CURSOR_ICON("<path d=\"M9 7l-5 5 5 5\"/><path d=\"M15 7l5 5-5 5\"/>");
constexpr const char kGaugeIcon[] =
    QZ_CURSOR_ICON("<path d=\"M12 14l4-4\"/><path d=\"M3.34 19a10 10 0 1 1 17.32 0\"/>");
constexpr const char kScissorsIcon[] = QZ_CURSOR_ICON(
    "<circle cx=\"6\" cy=\"6\" r=\"3\"/><circle cx=\"6\" cy=\"18\" r=\"3\"/><path d=\"M8.12 8.12L12 12\"/>"
    "<path d=\"M20 4L8.12 15.88\"/><path d=\"M14.8 14.8L20 20\"/>");
constexpr const char kRowsChevronRightIcon[] = QZ_CURSOR_ICON(
    "<rect x=\"9\" y=\"5\" width=\"13\" height=\"5\" rx=\"2\"/><rect x=\"9\" y=\"14\" width=\"13\" height=\"5\" "
    "rx=\"2\"/><path d=\"M1 8l3 4-3 4\"/>");
constexpr const char kRowsChevronLeftIcon[] = QZ_CURSOR_ICON(
    "<rect x=\"2\" y=\"5\" width=\"13\" height=\"5\" rx=\"2\"/><rect x=\"2\" y=\"14\" width=\"13\" height=\"5\" "
    "rx=\"2\"/><path d=\"M23 8l-3 4 3 4\"/>");
constexpr const char kPenToolIcon[] = QZ_CURSOR_ICON(
    "<path d=\"M2 2l7.6 7.6\"/><circle cx=\"11\" cy=\"11\" r=\"2\"/><path d=\"M18 13l-1.5-7L2 2l4 14.5 7 1.5\"/>"
    "<path d=\"M13 18l5-5 3 3-5 5z\"/>");
constexpr const char kPlusIcon[] = QZ_CURSOR_ICON("<path d=\"M5 12h14\"/><path d=\"M12 5v14\"/>");
constexpr const char kGrabbingHandIcon[] = QZ_CURSOR_ICON(
    "<path d=\"M8 12V8.5a2 2 0 0 1 4 0V11\"/><path d=\"M12 10V7.5a2 2 0 0 1 4 0v3\"/>"
    "<path d=\"M16 9.5a2 2 0 0 1 4 0V15a6 6 0 0 1-6 6h-2a6 6 0 0 1-6-6v-2a1 1 0 0 1 2 0v1\"/>");
constexpr const char kZoomInIcon[] = QZ_CURSOR_ICON(
    "<circle cx=\"10\" cy=\"10\" r=\"7\"/><path d=\"M21 21l-6-6\"/><path d=\"M10 7v6\"/><path d=\"M7 10h6\"/>");
constexpr const char kZoomOutIcon[] =
    QZ_CURSOR_ICON("<circle cx=\"10\" cy=\"10\" r=\"7\"/><path d=\"M21 21l-6-6\"/><path d=\"M7 10h6\"/>");
constexpr const char kCrosshairIcon[] = QZ_CURSOR_ICON(
    "<circle cx=\"12\" cy=\"12\" r=\"10\"/><path d=\"M22 12h-4\"/><path d=\"M6 12H2\"/><path d=\"M12 6V2\"/>"
    "<path d=\"M12 22v-4\"/>");
constexpr const char kEyedropperIcon[] = QZ_CURSOR_ICON(
    "<path d=\"M10 7l7 7\"/><path d=\"M11.5 8.5L3 17v4h4l8.5-8.5\"/><path d=\"M3 21l-2 2\"/>"
    "<path d=\"M12.5 9.5L16 6a1.5 1.5 0 0 1 2 2l-3.5 3.5\"/>");
constexpr const char kMoveIcon[] = QZ_CURSOR_ICON(
    "<path d=\"M12 2v20\"/><path d=\"M2 12h20\"/><path d=\"M9 5l3-3 3 3\"/><path d=\"M9 19l3 3 3-3\"/>"
    "<path d=\"M5 9l-3 3 3 3\"/><path d=\"M19 9l3 3-3 3\"/>");
constexpr const char kNotAllowedIcon[] =
    QZ_CURSOR_ICON("<circle cx=\"12\" cy=\"12\" r=\"10\"/><path d=\"M4.9 4.9l14.2 14.2\"/>");

#undef QZ_CURSOR_ICON

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr std::uint32_t kLabelRed = 0xFFE5484Du;
constexpr std::uint32_t kAmber = 0xFFF5C518u;
// The outline under every picture, as straight floats.
constexpr float kOutlineR = 0.0627451f;
constexpr float kOutlineG = 0.0627451f;
constexpr float kOutlineB = 0.07058824f;

constexpr CursorLayer StandardLayer(const char* icon, std::uint32_t color) { return {icon, 3, 3, 26, 26, color}; }

CursorPicture OneLayer(CursorLayer layer, float hotspotX = 16.0f, float hotspotY = 16.0f) {
  CursorPicture picture;
  picture.layers[0] = layer;
  picture.layerCount = 1;
  picture.hotspotX = hotspotX;
  picture.hotspotY = hotspotY;
  return picture;
}

// Parsed icons are kept for the life of the process, keyed by the address of
// the icon text (static text only); a failed parse is kept too and never
// retried. Entries are never removed, so the returned pointer stays valid.
struct ParsedIcon {
  bool ok = false;
  VectorIcon icon;
};

const ParsedIcon* CachedIcon(const char* source) {
  static std::mutex mutex;
  static std::unordered_map<const char*, ParsedIcon> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto it = cache.find(source);
  if (it == cache.end()) {
    ParsedIcon parsed;
    parsed.ok = ParseVectorIcon(std::string_view(source), parsed.icon);
    it = cache.emplace(source, std::move(parsed)).first;
  }
  return &it->second;
}

// ---- The analytic rasteriser.

struct Run {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  int mode = 0;  // 0 stroke, 1 non-zero fill, 2 even-odd fill
  float halfWidth = 0.0f;
  // Bounds of the run's segments, to skip pixels it cannot reach.
  float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
};

struct LayerRecord {
  std::uint32_t firstRun = 0;
  std::uint32_t runCount = 0;
  std::uint32_t color = 0;
};

// Area of the unit pixel row right of x, integrated (see FillCoverage).
float AreaIntegral(float x) {
  const float c = Clamp01(x);
  return std::min(x, 0.0f) + c - c * c / 2.0f;
}

float SegmentDistance(const PathEdge& s, float px, float py) {
  const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
  const float lengthSquared = dx * dx + dy * dy;
  float ex = px - s.x0, ey = py - s.y0;
  if (lengthSquared > 1e-12f) {
    const float t = Clamp01((ex * dx + ey * dy) / lengthSquared);
    ex = px - (s.x0 + t * dx);
    ey = py - (s.y0 + t * dy);
  }
  return std::sqrt(ex * ex + ey * ey);
}

// Signed area of pixel (px, py) covered right of the run's edges.
float FillWinding(const PathEdge* segments, std::uint32_t count, float px, float py) {
  float w = 0.0f;
  for (std::uint32_t i = 0; i < count; ++i) {
    const PathEdge& s = segments[i];
    const float ya = std::max(py, std::min(s.y0, s.y1));
    const float yb = std::min(py + 1.0f, std::max(s.y0, s.y1));
    if (ya >= yb) continue;
    const float slope = (s.x1 - s.x0) / (s.y1 - s.y0);
    const float xa = s.x0 + (ya - s.y0) * slope - px;
    const float xb = s.x0 + (yb - s.y0) * slope - px;
    const float xl = std::min(xa, xb), xr = std::max(xa, xb);
    const float h = yb - ya;
    float a;
    if (xr - xl < 1.0f / 4096.0f) {
      a = h * Clamp01(1.0f - (xa + xb) / 2.0f);
    } else {
      a = h * (AreaIntegral(xr) - AreaIntegral(xl)) / (xr - xl);
    }
    w += s.y1 >= s.y0 ? a : -a;
  }
  return w;
}

std::uint32_t ToByte(float v) { return static_cast<std::uint32_t>(std::floor(Clamp01(v) * 255.0f + 0.5f)); }

void ComposeLayer(const LayerRecord& layer, const std::vector<Run>& runs, const std::vector<PathEdge>& segments,
                  int side, std::vector<std::uint32_t>& pixels) {
  const float ca = static_cast<float>((layer.color >> 24) & 0xFF) / 255.0f;
  const float cr = static_cast<float>((layer.color >> 16) & 0xFF) / 255.0f * ca;
  const float cg = static_cast<float>((layer.color >> 8) & 0xFF) / 255.0f * ca;
  const float cb = static_cast<float>(layer.color & 0xFF) / 255.0f * ca;
  for (int y = 0; y < side; ++y) {
    const float py = static_cast<float>(y), centreY = py + 0.5f;
    for (int x = 0; x < side; ++x) {
      const float px = static_cast<float>(x), centreX = px + 0.5f;
      float shapeClear = 1.0f, outlineClear = 1.0f;
      for (std::uint32_t r = layer.firstRun; r < layer.firstRun + layer.runCount; ++r) {
        const Run& run = runs[r];
        const PathEdge* first = segments.data() + run.first;
        if (run.mode == 0) {
          const float h = run.halfWidth, reach = 2.0f * h + 0.5f;
          if (centreX < run.minX - reach || centreX > run.maxX + reach || centreY < run.minY - reach ||
              centreY > run.maxY + reach) {
            continue;  // farther than the outline reaches: no effect
          }
          float d = SegmentDistance(first[0], centreX, centreY);
          for (std::uint32_t i = 1; i < run.count; ++i) d = std::min(d, SegmentDistance(first[i], centreX, centreY));
          shapeClear *= 1.0f - Clamp01(h + 0.5f - d);
          outlineClear *= 1.0f - Clamp01(2.0f * h - d + 0.5f);
        } else {
          if (run.maxY <= py || run.minY >= py + 1.0f) continue;  // no edge crosses this row
          const float w = std::fabs(FillWinding(first, run.count, px, py));
          float k;
          if (run.mode == 1) {
            k = std::min(w, 1.0f);
          } else {
            const float m = std::nearbyint(w / 2.0f);  // ties to even
            k = std::fabs(w - 2.0f * m);
          }
          shapeClear *= 1.0f - k;
          outlineClear *= 1.0f - k;
        }
      }
      const float a = 1.0f - shapeClear, b = 1.0f - outlineClear;
      if (a <= 0.0f && b <= 0.0f) continue;  // transparent source: the target stays
      const float under = b * (1.0f - ca * a);
      const float sr = cr * a + kOutlineR * under, sg = cg * a + kOutlineG * under;
      const float sb = cb * a + kOutlineB * under, sa = ca * a + under;
      std::uint32_t& word = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + x];
      const float keep = 1.0f - sa;
      const float dr = static_cast<float>((word >> 16) & 0xFF) / 255.0f;
      const float dg = static_cast<float>((word >> 8) & 0xFF) / 255.0f;
      const float db = static_cast<float>(word & 0xFF) / 255.0f;
      const float da = static_cast<float>((word >> 24) & 0xFF) / 255.0f;
      word = (ToByte(sa + da * keep) << 24) | (ToByte(sr + dr * keep) << 16) | (ToByte(sg + dg * keep) << 8) |
             ToByte(sb + db * keep);
    }
  }
}

void AddRun(std::vector<Run>& runs, const std::vector<PathEdge>& segments, std::size_t first, int mode,
            float halfWidth) {
  if (segments.size() == first) return;
  Run run;
  run.first = static_cast<std::uint32_t>(first);
  run.count = static_cast<std::uint32_t>(segments.size() - first);
  run.mode = mode;
  run.halfWidth = halfWidth;
  run.minX = run.maxX = segments[first].x0;
  run.minY = run.maxY = segments[first].y0;
  for (std::size_t i = first; i < segments.size(); ++i) {
    const PathEdge& s = segments[i];
    run.minX = std::min({run.minX, s.x0, s.x1});
    run.maxX = std::max({run.maxX, s.x0, s.x1});
    run.minY = std::min({run.minY, s.y0, s.y1});
    run.maxY = std::max({run.maxY, s.y0, s.y1});
  }
  runs.push_back(run);
}

bool IsFinite(Point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

int RoundHalfAway(float v) { return static_cast<int>(std::lround(v)); }

}  // namespace

bool IsSystemCursorKind(int kind) {
  return (kind >= kCursorArrow && kind <= kCursorResizeDiagonalRising) || kind == kCursorCrosshair;
}

CursorPicture CursorPictureFor(int kind) {
  switch (kind) {
    case kCursorArrow:
      return OneLayer({kPointerArrowIcon, 0, 0, 32, 32, kWhite}, 5.382667f, 6.250667f);
    case kCursorHand:
      return OneLayer({kHandIcon, 0, 0, 32, 32, kWhite}, 10.666667f, 2.666667f);
    case kCursorTextBeam:
      return OneLayer(StandardLayer(kTextIcon, kWhite));
    case kCursorResizeHorizontal:
      return OneLayer(StandardLayer(kHorizontalArrowsIcon, kWhite));
    case kCursorResizeVertical:
      return OneLayer(StandardLayer(kVerticalArrowsIcon, kWhite));
    case kCursorResizeDiagonalFalling:
      return OneLayer(StandardLayer(kDiagonalFallingIcon, kWhite));
    case kCursorResizeDiagonalRising:
      return OneLayer(StandardLayer(kDiagonalRisingIcon, kWhite));
    case kCursorChevronRight:
      return OneLayer(StandardLayer(kChevronRightIcon, kLabelRed));
    case kCursorChevronLeft:
      return OneLayer(StandardLayer(kChevronLeftIcon, kLabelRed));
    case kCursorDoubleChevronRight:
      return OneLayer(StandardLayer(kDoubleChevronRightIcon, kAmber));
    case kCursorDoubleChevronLeft:
      return OneLayer(StandardLayer(kDoubleChevronLeftIcon, kAmber));
    case kCursorSwap:
      return OneLayer(StandardLayer(kSwapArrowsIcon, kWhite));
    case kCursorChevronsInward:
      return OneLayer(StandardLayer(kChevronsInwardIcon, kWhite));
    case kCursorChevronsOutward:
      return OneLayer(StandardLayer(kChevronsOutwardIcon, kWhite));
    case kCursorGauge:
      return OneLayer(StandardLayer(kGaugeIcon, kWhite));
    case kCursorScissors:
      return OneLayer(StandardLayer(kScissorsIcon, kWhite));
    case kCursorRowsRight:
      return OneLayer(StandardLayer(kRowsChevronRightIcon, kWhite), 7, 16);
    case kCursorRowsLeft:
      return OneLayer(StandardLayer(kRowsChevronLeftIcon, kWhite), 25, 16);
    case kCursorPen:
      return OneLayer(StandardLayer(kPenToolIcon, kWhite), 5, 5);
    case kCursorPenPlus: {
      CursorPicture picture = OneLayer({kPenToolIcon, 2, 2, 24, 24, kWhite}, 5, 5);
      picture.layers[1] = {kPlusIcon, 19, 19, 11, 11, kWhite};
      picture.layerCount = 2;
      return picture;
    }
    case kCursorOpenHand:
      return OneLayer(StandardLayer(kHandIcon, kWhite));
    case kCursorGrabbing:
      return OneLayer(StandardLayer(kGrabbingHandIcon, kWhite));
    case kCursorZoomIn:
      return OneLayer(StandardLayer(kZoomInIcon, kWhite), 14, 14);
    case kCursorZoomOut:
      return OneLayer(StandardLayer(kZoomOutIcon, kWhite), 14, 14);
    case kCursorCrosshair:
      return OneLayer(StandardLayer(kCrosshairIcon, kWhite));
    case kCursorEyedropper:
      return OneLayer(StandardLayer(kEyedropperIcon, kWhite), 4, 28);
    case kCursorMove:
      return OneLayer(StandardLayer(kMoveIcon, kWhite));
    case kCursorNotAllowed:
      return OneLayer(StandardLayer(kNotAllowedIcon, kLabelRed));
    default:
      return {};
  }
}

bool RenderCursorPicture(const CursorPicture& picture, int side, std::vector<std::uint32_t>& pixels) {
  pixels.clear();
  if (side <= 0 || side > 1024) return false;
  const int layerCount = std::clamp(picture.layerCount, 0, static_cast<std::int32_t>(picture.layers.size()));
  if (layerCount == 0 || !picture.layers[0].iconSource) return false;

  std::vector<PathEdge> segments;
  std::vector<Run> runs;
  std::vector<LayerRecord> records;
  const float c = static_cast<float>(side) / 32.0f;
  for (int l = 0; l < layerCount; ++l) {
    const CursorLayer& layer = picture.layers[static_cast<std::size_t>(l)];
    if (!layer.iconSource) continue;
    const ParsedIcon* icon = CachedIcon(layer.iconSource);
    if (!icon->ok) continue;
    // Centre the view box in a 24-unit square, then that square in the
    // layer's box, keeping the aspect both times.
    const float vx = icon->icon.viewX, vy = icon->icon.viewY, vw = icon->icon.viewWidth, vh = icon->icon.viewHeight;
    const float b = std::min(24.0f / std::max(vw, 0.001f), 24.0f / std::max(vh, 0.001f));
    const float bx = c * layer.x, by = c * layer.y, bw = c * layer.width, bh = c * layer.height;
    const float f = std::min(bw, bh) / 24.0f;
    const float s = b * f;
    const float ox = ((24.0f - b * vw) / 2.0f - b * vx) * f + bx + (bw - 24.0f * f) / 2.0f;
    const float oy = ((24.0f - b * vh) / 2.0f - b * vy) * f + by + (bh - 24.0f * f) / 2.0f;
    if (!std::isfinite(s) || !std::isfinite(ox) || !std::isfinite(oy)) continue;

    const std::size_t firstRun = runs.size();
    for (const VectorIconShape& shape : icon->icon.shapes) {
      if (shape.fill) {
        const std::size_t first = segments.size();
        shape.path.Flatten(s, ox, oy, 0.05f, true, segments);
        AddRun(runs, segments, first, shape.evenOdd ? 2 : 1, 0.0f);
      }
      if (shape.strokeWidth > 0.0f) {
        const std::size_t first = segments.size();
        shape.path.Flatten(s, ox, oy, 0.05f, false, segments);
        AddRun(runs, segments, first, 0, shape.strokeWidth * s / 2.0f);
      }
    }
    if (runs.size() > firstRun) {
      records.push_back(
          {static_cast<std::uint32_t>(firstRun), static_cast<std::uint32_t>(runs.size() - firstRun), layer.color});
    }
  }
  if (records.empty()) return false;

  pixels.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0u);
  for (const LayerRecord& record : records) ComposeLayer(record, runs, segments, side, pixels);
  return true;
}

CursorImage BuildCursorImage(int kind, float scale) {
  if (IsSystemCursorKind(kind)) return {};
  const CursorPicture picture = CursorPictureFor(kind);
  if (picture.layerCount <= 0 || !picture.layers[0].iconSource) return {};
  if (!std::isfinite(scale)) scale = 1.0f;
  scale = std::clamp(scale, 0.5f, 4.0f);
  const int side = std::max(RoundHalfAway(scale * 32.0f), 16);

  CursorImage image;
  if (!RenderCursorPicture(picture, side, image.pixels)) return {};
  image.width = image.height = side;
  image.hotspotX = std::clamp(RoundHalfAway(scale * picture.hotspotX), 0, side - 1);
  image.hotspotY = std::clamp(RoundHalfAway(scale * picture.hotspotY), 0, side - 1);
  return image;
}

void DrawCursor(Renderer& renderer, int kind, Point position, float size) {
  if (!IsFinite(position)) return;
  if (kind == kCursorDefault || kind == kCursorHidden || kind == 30) return;
  CursorPicture picture = CursorPictureFor(kind);
  if (picture.layerCount <= 0 || !picture.layers[0].iconSource) picture = CursorPictureFor(kCursorArrow);
  const int layerCount = std::clamp(picture.layerCount, 0, static_cast<std::int32_t>(picture.layers.size()));
  if (layerCount == 0) return;

  const float side = std::isfinite(size) ? std::clamp(size, 16.0f, 1024.0f) : 16.0f;
  const float s = side / 32.0f;
  const float g = std::max(2.0f * s, 2.0f);
  const float ox = position.x - s * picture.hotspotX;
  const float oy = position.y - s * picture.hotspotY;

  static constexpr float kOffsets[8][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
  const Color outline{kOutlineR, kOutlineG, kOutlineB, 1.0f};
  for (const auto& offset : kOffsets) {
    for (int l = 0; l < layerCount; ++l) {
      const CursorLayer& layer = picture.layers[static_cast<std::size_t>(l)];
      renderer.DrawIcon(
          layer.iconSource,
          {ox + s * layer.x + offset[0] * g, oy + s * layer.y + offset[1] * g, s * layer.width, s * layer.height},
          outline);
    }
  }
  for (int l = 0; l < layerCount; ++l) {
    const CursorLayer& layer = picture.layers[static_cast<std::size_t>(l)];
    std::uint32_t alpha = (layer.color >> 24) & 0xFF;
    if (alpha == 0) alpha = 255;
    const Color color{static_cast<float>((layer.color >> 16) & 0xFF) / 255.0f,
                      static_cast<float>((layer.color >> 8) & 0xFF) / 255.0f,
                      static_cast<float>(layer.color & 0xFF) / 255.0f, static_cast<float>(alpha) / 255.0f};
    renderer.DrawIcon(layer.iconSource, {ox + s * layer.x, oy + s * layer.y, s * layer.width, s * layer.height}, color);
  }
}

int ResolveCursorKind(Element* element, Point point, std::uint32_t modifiers) {
  std::shared_ptr<Element> keep;  // the element answering, kept alive while it runs
  while (element) {
    keep = element->weak_from_this().lock();
    const int kind = element->CursorAtWithModifiers(point, modifiers);
    if (kind != kCursorDefault) return kind;
    element = element->parent;
  }
  return kCursorArrow;
}

// ---- The window's pointer state and painted pointer (declared in window.h).

void Window::SetPointerState(Point position, bool inside, std::uint32_t modifiers) {
  constexpr float kLimit = 1e6f;  // far outside any window, still exact enough
  if (!std::isnan(position.x)) pointerPosition.x = std::clamp(position.x, -kLimit, kLimit);
  if (!std::isnan(position.y)) pointerPosition.y = std::clamp(position.y, -kLimit, kLimit);
  pointerInside = inside;
  pointerModifiers = modifiers;
}

int Window::CursorKindUnderPointer() {
  const std::shared_ptr<Element> root = Content();  // hit testing runs element code
  Element* element = captureElement;
  if (!element && root) element = root->HitTest(pointerPosition);
  return ResolveCursorKind(element, pointerPosition, pointerModifiers);
}

void Window::PaintPointerOverlays() {
  dragSession.PaintGhost(renderer);
  if (largePointer && pointerInside) DrawCursor(renderer, CursorKindUnderPointer(), pointerPosition, 48.0f);
}

}  // namespace qz::ui
