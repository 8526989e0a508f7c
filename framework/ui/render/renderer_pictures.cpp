// Drawing built on pictures and rectangles: a caller's pixel buffer, a
// picture tiled at its device-pixel size, and the waveform strip of level
// bars. None of them keeps state of its own.
#include <algorithm>
#include <cmath>

#include "foundation/theme_state.h"
#include "ui/render/renderer.h"

namespace qz::ui {

namespace {

// A strip never gets more columns than this, however wide: the columns just
// grow wider.
constexpr double kMaxStripColumns = 32768.0;
// More tiles than this (a tiny picture over a huge rectangle) would stall
// the frame; such a tiling draws nothing.
constexpr double kMaxTiles = 1048576.0;

// The first grid line at or before `edge` and less than one tile before it,
// on a grid of `tile` through `origin`.
double AlignGrid(double origin, double edge, double tile) {
  if (origin > edge) return origin - std::ceil((origin - edge) / tile) * tile;
  if (edge >= origin + tile) return origin + std::floor((edge - origin) / tile) * tile;
  return origin;
}

Color WithAlpha(Color color, float alpha) {
  color.a = alpha;
  return color;
}

}  // namespace

void Renderer::DrawPixels(const void* pixels, std::int32_t width, std::int32_t height, std::uint64_t version,
                          const void* key, const Rect& rect, float opacity) {
  Picture picture;
  picture.pixels = pixels;
  picture.width = width;
  picture.height = height;
  picture.version = version;
  picture.key = key;
  picture.opacity = opacity;
  DrawPicture(picture, rect);
}

void Renderer::DrawTiledPicture(const Picture& picture, const Rect& rect) {
  if (!picture.pixels || !picture.key || picture.width <= 0 || picture.height <= 0 || !UsableRect(rect)) return;
  if (!Finite(picture.tileOrigin.x) || !Finite(picture.tileOrigin.y)) return;
  // One picture pixel per device pixel.
  const double scale = std::max(static_cast<double>(dpiScale_), 1.0);
  const double tileWidth = picture.width / scale;
  const double tileHeight = picture.height / scale;
  if (!(tileWidth > 0.0) || !(tileHeight > 0.0)) return;

  const double right = static_cast<double>(rect.x) + rect.width;
  const double bottom = static_cast<double>(rect.y) + rect.height;
  const double left = AlignGrid(picture.tileOrigin.x, rect.x, tileWidth);
  const double top = AlignGrid(picture.tileOrigin.y, rect.y, tileHeight);
  const double columns = std::ceil((right - left) / tileWidth);
  const double rows = std::ceil((bottom - top) / tileHeight);
  if (!(columns * rows <= kMaxTiles)) {
    if (list_) list_->CountDroppedDraw();
    return;
  }

  Picture tile = picture;
  tile.tiled = false;
  tile.source = Rect{};
  PushClip(rect, false);
  // Counted steps: a tile smaller than the float spacing of the coordinates
  // can never stall the loop.
  for (std::int64_t row = 0; row < static_cast<std::int64_t>(rows); ++row) {
    const double y = top + static_cast<double>(row) * tileHeight;
    if (!(y < bottom)) break;
    for (std::int64_t column = 0; column < static_cast<std::int64_t>(columns); ++column) {
      const double x = left + static_cast<double>(column) * tileWidth;
      if (!(x < right)) break;
      if (x + tileWidth > rect.x && y + tileHeight > rect.y) {
        DrawPicture(tile, Rect{static_cast<float>(x), static_cast<float>(y), static_cast<float>(tileWidth),
                               static_cast<float>(tileHeight)});
      }
    }
  }
  PopClip();
}

void Renderer::DrawWaveformStrip(const Rect& rect, const float* values, std::size_t count, const Color& barColor,
                                 const Color& backgroundColor, float playhead) {
  if (!UsableRect(rect)) return;
  FillRoundedRect(rect, 4.0f, backgroundColor);
  if (!values || count == 0) return;
  {
    const auto columns =
        static_cast<std::int64_t>(std::clamp(std::ceil(static_cast<double>(rect.width)), 1.0, kMaxStripColumns));
    const double n = static_cast<double>(count);
    const double columnWidth = static_cast<double>(rect.width) / static_cast<double>(columns);
    const double pixel = 1.0 / std::max(static_cast<double>(dpiScale_), 1.0);
    const double middle = rect.y + rect.height * 0.5;
    const Color peak = WithAlpha(barColor, 0.4f);
    const Color body = WithAlpha(barColor, 0.9f);
    for (std::int64_t i = 0; i < columns; ++i) {
      const double a = std::max(static_cast<double>(i) * n / static_cast<double>(columns), 0.0);
      const double b = std::max(static_cast<double>(i + 1) * n / static_cast<double>(columns), a);
      double level = 0.0;
      if (b - a >= 1.0) {
        // The loudest sample the column covers; negative values never win.
        const auto first = static_cast<std::size_t>(std::floor(a));
        const auto end = std::min(static_cast<std::size_t>(std::ceil(b)), count);
        for (std::size_t k = first; k < end; ++k) {
          if (values[k] > level) level = values[k];
        }
      } else {
        // Fewer samples than columns: between the neighbours.
        const double q = std::min((a + b) * 0.5, n - 1.0);
        const auto lower = static_cast<std::size_t>(std::floor(q));
        const std::size_t upper = std::min(lower + 1, count - 1);
        const double fraction = q - std::floor(q);
        level = values[lower] * (1.0 - fraction) + values[upper] * fraction;
      }
      level = level > 0.0 ? std::min(level, 1.0) : 0.0;  // also not-a-number

      const double left = rect.x + static_cast<double>(i) * columnWidth;
      const double right = i + 1 == columns ? static_cast<double>(rect.x) + rect.width
                                            : rect.x + static_cast<double>(i + 1) * columnWidth;
      const double width = right - left;
      if (!(width > 0.0) || !(level > 0.002)) continue;
      const double extent = rect.height * 0.49 * level;
      const double atLeastPixel = std::max(extent, pixel);
      // One device pixel wider than the column, so neighbours overlap and no
      // seam shows.
      FillRect(Rect{static_cast<float>(left), static_cast<float>(middle - extent), static_cast<float>(width + pixel),
                    static_cast<float>(std::max(2.0 * extent, pixel))},
               peak);
      FillRect(Rect{static_cast<float>(left), static_cast<float>(middle - atLeastPixel),
                    static_cast<float>(width + pixel), static_cast<float>(2.0 * atLeastPixel)},
               body);
    }
  }
  if (playhead >= 0.0f && playhead <= 1.0f) {
    const float x = rect.x + playhead * rect.width;
    DrawLine({x, rect.y}, {x, rect.y + rect.height}, CurrentTheme().playhead, 1.5f);
  }
}

}  // namespace qz::ui
