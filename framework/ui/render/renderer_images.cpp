// Bitmaps in the Renderer: images uploaded once and drawn by id, bitmaps
// compiled into the program, per-frame pictures, textures of the device with
// their bounded cache, and colour-mapped heat maps. Every one of them ends as
// an image command on a texture slot of the back end.
#include <algorithm>
#include <cmath>
#include <mutex>
#include <new>

#include "foundation/theme_state.h"
#include "ui/render/renderer.h"

namespace qz::ui {

namespace {

// The texture cache keeps textures not drawn lately only within these
// bounds; textures of a saved frame are pinned and never trimmed.
constexpr std::uint64_t kTextureIdleFrames = 240;
constexpr std::size_t kTextureCacheEntries = 12;
constexpr std::uint64_t kTextureCacheBytes = 134'217'728;  // 128 MiB

struct RampStop {
  float position, red, green, blue;
};
constexpr RampStop kHeatMapRamp[] = {
    {0.0f, 0.025f, 0.035f, 0.07f}, {0.2f, 0.055f, 0.11f, 0.26f},   {0.45f, 0.03f, 0.36f, 0.47f},
    {0.68f, 0.07f, 0.72f, 0.7f},   {0.86f, 0.945f, 0.745f, 0.29f}, {1.0f, 1.0f, 0.975f, 0.825f},
};

std::mutex& LoaderMutex() {
  static std::mutex mutex;
  return mutex;
}
ResourceImageLoader& LoaderSlot() {
  static ResourceImageLoader loader;
  return loader;
}

bool PositiveRect(const Rect& rect) { return rect.width > 0.0f && rect.height > 0.0f; }

struct SourceUv {
  float left, top, right, bottom;
};

// The recorded source: `source` (pixels) normalised to a texture of
// width x height, or the whole texture.
SourceUv NormalisedSource(const Rect* source, std::int32_t width, std::int32_t height) {
  if (!source || !PositiveRect(*source) || width <= 0 || height <= 0) return {0.0f, 0.0f, 1.0f, 1.0f};
  const float w = static_cast<float>(width);
  const float h = static_cast<float>(height);
  return {source->x / w, source->y / h, (source->x + source->width) / w, (source->y + source->height) / h};
}

std::uint8_t ChannelByte(float value) {
  const float clamped = value > 0.0f ? std::min(value, 1.0f) : 0.0f;
  return static_cast<std::uint8_t>(clamped * 255.0f + 0.5f);
}

// B, G, R, A of `value` on the heat-map ramp.
void HeatMapPixel(float value, std::uint8_t* out) {
  const float v = value > 0.0f ? std::min(value, 1.0f) : 0.0f;  // also not-a-number
  constexpr std::size_t kStops = std::size(kHeatMapRamp);
  std::size_t upper = kStops - 1;
  for (std::size_t i = 1; i < kStops; ++i) {
    if (kHeatMapRamp[i].position >= v) {
      upper = i;
      break;
    }
  }
  const RampStop& hi = kHeatMapRamp[upper];
  const RampStop& lo = kHeatMapRamp[upper - 1];
  const float t = (v - lo.position) / std::max(hi.position - lo.position, 0.0001f);
  out[0] = ChannelByte(lo.blue + (hi.blue - lo.blue) * t);
  out[1] = ChannelByte(lo.green + (hi.green - lo.green) * t);
  out[2] = ChannelByte(lo.red + (hi.red - lo.red) * t);
  out[3] = 255;
}

}  // namespace

void SetResourceImageLoader(ResourceImageLoader loader) {
  std::lock_guard lock(LoaderMutex());
  LoaderSlot() = std::move(loader);
}

bool Renderer::SizeFitsDevice(std::int64_t width, std::int64_t height) const {
  const render::RenderBackend* backend = LiveBackend();
  if (!backend || width <= 0 || height <= 0) return false;
  const std::int64_t limit = backend->MaxTextureDimension();
  return width <= limit && height <= limit;
}

// ---- Images by id ----------------------------------------------------------

std::uint32_t Renderer::CreateImage(const void* pixels, std::int32_t width, std::int32_t height,
                                    std::int32_t premultiplied) {
  render::RenderBackend* backend = LiveBackend();
  if (!backend || !pixels || width <= 0 || height <= 0) return 0;
  // Refused before anything is made for it.
  if (!SizeFitsDevice(width, height)) return 0;
  const std::uint32_t id = nextImageId_;
  nextImageId_ = nextImageId_ == UINT32_MAX ? 1 : nextImageId_ + 1;
  const auto placed = images_.insert_or_assign(id, ImageEntry{width, height, -1}).first;
  ImageEntry& entry = placed->second;
  // The entry's own address is the upload key: stable while it lives.
  const std::int32_t slot = backend->UploadImage(&entry, pixels, width, height, 1, premultiplied == 1, false);
  if (slot < 0) {
    images_.erase(placed);
    return 0;
  }
  entry.slot = slot;
  return id;
}

void Renderer::DrawImage(std::uint32_t imageId, const Rect& rect, const Rect& source, float opacity,
                         std::uint32_t sampling) {
  if (statisticsEnabled_) ++counters_.images;
  if (!PositiveRect(rect)) return;
  const auto found = images_.find(imageId);
  if (found == images_.end() || found->second.slot < 0) {
    if (list_) list_->CountDroppedDraw();
    return;
  }
  if (!list_) return;
  const ImageEntry& entry = found->second;
  const SourceUv uv = NormalisedSource(&source, entry.width, entry.height);
  list_->AddImage(rect, entry.slot, opacity, uv.left, uv.top, uv.right, uv.bottom, sampling == 1);
}

Size Renderer::ImageSize(std::uint32_t imageId) const {
  const auto found = images_.find(imageId);
  if (found == images_.end()) return {};
  return {static_cast<float>(found->second.width), static_cast<float>(found->second.height)};
}

void Renderer::ReleaseImage(std::uint32_t imageId) {
  const auto found = images_.find(imageId);
  if (found == images_.end()) return;
  if (backend_) backend_->ReleaseImage(&found->second);
  images_.erase(found);
}

// ---- Resource images ---------------------------------------------------------

const Renderer::ResourceImage* Renderer::LoadResourceImage(std::int32_t resourceId) {
  const auto found = resourceImages_.find(resourceId);
  if (found != resourceImages_.end()) return &found->second;
  ResourceImageLoader loader;
  {
    std::lock_guard lock(LoaderMutex());
    loader = LoaderSlot();
  }
  if (!loader) return nullptr;
  ResourceImage image;
  if (!loader(resourceId, &image.width, &image.height, &image.pixels)) return nullptr;
  if (image.width <= 0 || image.height <= 0) return nullptr;
  const std::uint64_t bytes = static_cast<std::uint64_t>(image.width) * static_cast<std::uint64_t>(image.height) * 4u;
  if (image.pixels.size() != bytes) return nullptr;
  return &resourceImages_.emplace(resourceId, std::move(image)).first->second;
}

void Renderer::DrawResourceImage(std::int32_t resourceId, const Rect& rect, float opacity) {
  const ResourceImage* image = LoadResourceImage(resourceId);
  if (!image || !PositiveRect(rect)) return;
  if (statisticsEnabled_) ++counters_.images;
  render::RenderBackend* backend = LiveBackend();
  if (!backend) return;
  const std::int32_t slot =
      backend->UploadImage(image->pixels.data(), image->pixels.data(), image->width, image->height, 1, true, false);
  if (slot < 0 || !list_) return;
  list_->AddImage(rect, slot, opacity, 0.0f, 0.0f, 1.0f, 1.0f, false);
}

Size Renderer::ResourceImageSize(std::int32_t resourceId) {
  const ResourceImage* image = LoadResourceImage(resourceId);
  if (!image) return {};
  return {static_cast<float>(image->width), static_cast<float>(image->height)};
}

// ---- Pictures ------------------------------------------------------------------

void Renderer::DrawPicture(const Picture& picture, const Rect& rect) {
  if (!picture.pixels || !picture.key || picture.width <= 0 || picture.height <= 0 || !PositiveRect(rect)) return;
  if (picture.tiled) {
    DrawTiledPicture(picture, rect);
    return;
  }
  if (statisticsEnabled_) ++counters_.images;
  render::RenderBackend* backend = LiveBackend();
  if (!backend) return;
  const std::int32_t slot = backend->UploadImage(picture.key, picture.pixels, picture.width, picture.height,
                                                 picture.version, picture.premultiplied == 1, false);
  if (!list_ || slot < 0) return;
  const SourceUv uv = NormalisedSource(&picture.source, picture.width, picture.height);
  list_->AddImage(rect, slot, picture.opacity, uv.left, uv.top, uv.right, uv.bottom, picture.sampling == 1);
}

// ---- Textures of the device ----------------------------------------------------

bool Renderer::DrawTexture(const std::shared_ptr<GraphicsTexture>& texture, std::int32_t width, std::int32_t height,
                           const Rect& rect, float opacity, int quarterTurns) {
  if (!texture || width <= 0 || height <= 0 || !PositiveRect(rect)) return false;
  return PlaceTexture(texture, width, height, rect, opacity, nullptr, quarterTurns);
}

bool Renderer::DrawTextureClipped(const std::shared_ptr<GraphicsTexture>& texture, std::int32_t width,
                                  std::int32_t height, const Rect& source, const Rect& rect, const Matrix3x2& transform,
                                  const Rect& clip, float opacity) {
  if (!texture || width <= 0 || height <= 0 || !PositiveRect(source) || !PositiveRect(rect) || !PositiveRect(clip)) {
    return false;
  }
  // The clip is in the coordinates of the transform in force, not of
  // `transform`.
  if (statisticsEnabled_) ++counters_.clips;
  ++clipDepth_;
  if (list_) list_->PushClip(clip, false);
  PushTransform(transform);
  const bool placed = PlaceTexture(texture, width, height, rect, opacity, &source, 0);
  PopTransform();
  PopClip();
  return placed;
}

bool Renderer::PlaceTexture(const std::shared_ptr<GraphicsTexture>& texture, std::int32_t width, std::int32_t height,
                            const Rect& rect, float opacity, const Rect* source, int quarterTurns) {
  render::RenderBackend* backend = LiveBackend();
  if (!backend || !texture) return false;
  // Sizes the device cannot have are refused before anything is made.
  if (!SizeFitsDevice(width, height)) return false;
  const GraphicsTexture* key = texture.get();
  TextureEntry& entry = textureCache_[key];
  if (entry.slot >= 0 && (entry.width != width || entry.height != height)) {
    backend->ReleaseImage(key);
    entry = TextureEntry{};
  }
  if (entry.slot < 0) {
    // The back end checks that the texture is of this device, of a format
    // it can draw, and of the size given.
    const std::int32_t slot = backend->RegisterTexture(key, texture, width, height, 1, false);
    if (slot < 0) {
      textureCache_.erase(key);
      return false;
    }
    entry.texture = texture;
    entry.slot = slot;
    entry.width = width;
    entry.height = height;
  }
  entry.lastUse = backend->FrameCounter();
  const std::int32_t slot = entry.slot;
  TrimTextureCache();  // never trims what was drawn in this frame

  if (statisticsEnabled_) ++counters_.images;
  if (!list_) return true;
  Rect drawn = rect;
  const bool turned = quarterTurns >= 1 && quarterTurns <= 3;
  if (turned) {
    const float cx = rect.x + rect.width * 0.5f;
    const float cy = rect.y + rect.height * 0.5f;
    Matrix3x2 rotation;
    if (quarterTurns == 1) {
      rotation = {0.0f, 1.0f, -1.0f, 0.0f, cx + cy, cy - cx};  // (x, y) -> (cx + cy - y, x + cy - cx)
    } else if (quarterTurns == 2) {
      rotation = {-1.0f, 0.0f, 0.0f, -1.0f, 2.0f * cx, 2.0f * cy};
    } else {
      rotation = {0.0f, -1.0f, 1.0f, 0.0f, cx - cy, cx + cy};  // (x, y) -> (y + cx - cy, cx + cy - x)
    }
    if (quarterTurns != 2) drawn = Rect{cx - rect.height * 0.5f, cy - rect.width * 0.5f, rect.height, rect.width};
    list_->PushTransform(rotation.Then(transforms_.back()));
  }
  const SourceUv uv = NormalisedSource(source, width, height);
  list_->AddImage(drawn, slot, opacity, uv.left, uv.top, uv.right, uv.bottom, false);
  if (turned) list_->PopTransform();
  return true;
}

void Renderer::TrimTextureCache() {
  render::RenderBackend* backend = LiveBackend();
  if (!backend) return;
  const std::uint64_t frame = backend->FrameCounter();
  std::size_t unpinned = 0;
  std::uint64_t bytes = 0;
  for (auto it = textureCache_.begin(); it != textureCache_.end();) {
    TextureEntry& entry = it->second;
    if (!entry.pinned && frame >= entry.lastUse && frame - entry.lastUse >= kTextureIdleFrames) {
      backend->ReleaseImage(it->first);
      it = textureCache_.erase(it);
      continue;
    }
    if (!entry.pinned) {
      ++unpinned;
      bytes += static_cast<std::uint64_t>(entry.width) * static_cast<std::uint64_t>(entry.height) * 4u;
    }
    ++it;
  }
  while (unpinned > kTextureCacheEntries || bytes > kTextureCacheBytes) {
    auto oldest = textureCache_.end();
    for (auto it = textureCache_.begin(); it != textureCache_.end(); ++it) {
      const TextureEntry& entry = it->second;
      if (entry.pinned || entry.lastUse == frame) continue;
      if (oldest == textureCache_.end() || entry.lastUse < oldest->second.lastUse) oldest = it;
    }
    if (oldest == textureCache_.end()) break;
    bytes -= static_cast<std::uint64_t>(oldest->second.width) * static_cast<std::uint64_t>(oldest->second.height) * 4u;
    --unpinned;
    backend->ReleaseImage(oldest->first);
    textureCache_.erase(oldest);
  }
}

bool Renderer::TexturePinned(const GraphicsTexture* texture) const {
  const auto found = textureCache_.find(texture);
  return found != textureCache_.end() && found->second.pinned;
}

// ---- Heat maps -----------------------------------------------------------------

void Renderer::DrawHeatMap(const Rect& rect, const float* values, std::int32_t columns, std::int32_t rows,
                           std::uint64_t version, const void* owner) {
  if (!PositiveRect(rect)) return;
  // The theme keeps no colours of its own for heat maps: they sit on the
  // waveform's box and are framed like a divider.
  const Theme& theme = CurrentTheme();
  FillRoundedRect(rect, 4.0f, theme.waveformBackground);
  if (!values || columns <= 0 || rows <= 0 || !owner) return;

  // The grid becomes one texel per value: it must fit the device before
  // anything is allocated for it.
  render::RenderBackend* backend = LiveBackend();
  if (backend && SizeFitsDevice(columns, rows)) {
    HeatMapEntry& entry = heatMaps_[owner];
    if (entry.pixels.empty() || entry.version != version || entry.columns != columns || entry.rows != rows) {
      const void* oldKey = entry.pixels.empty() ? nullptr : entry.pixels.data();
      const std::uint64_t count = static_cast<std::uint64_t>(columns) * static_cast<std::uint64_t>(rows);
      try {
        entry.pixels.resize(static_cast<std::size_t>(count * 4u));
      } catch (const std::bad_alloc&) {
        entry.pixels.clear();
        entry.pixels.shrink_to_fit();
      }
      // A new buffer is a new upload key: the old texture goes.
      if (oldKey && oldKey != (entry.pixels.empty() ? nullptr : entry.pixels.data())) backend->ReleaseImage(oldKey);
      if (!entry.pixels.empty()) {
        for (std::uint64_t i = 0; i < count; ++i) HeatMapPixel(values[i], entry.pixels.data() + i * 4u);
        entry.version = version;
        entry.columns = columns;
        entry.rows = rows;
      }
    }
    if (!entry.pixels.empty()) {
      if (statisticsEnabled_) ++counters_.images;
      const std::int32_t slot =
          backend->UploadImage(entry.pixels.data(), entry.pixels.data(), columns, rows, version, false, false);
      if (slot >= 0 && list_) list_->AddImage(rect, slot, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f, false);
    }
  }
  Color frame = theme.divider;
  frame.a = 0.55f;
  StrokeRoundedRect(rect, 4.0f, frame, 1.0f);
}

}  // namespace qz::ui
