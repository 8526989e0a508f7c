#include "platform/window_icon.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "qz_platform_resources.h"
#include "ui/cursor.h"
#include "ui/vector_icon.h"

namespace qz::ui {

namespace {

constexpr std::string_view kApplicationIconKey = "icons/application.svg";

// The tag that starts at `open` ('<'), up to its '>' (exclusive).
std::string_view TagAt(std::string_view text, std::size_t open) {
  const std::size_t close = text.find('>', open);
  return close == std::string_view::npos ? std::string_view{} : text.substr(open, close - open);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// #rgb or #rrggbb as opaque 0xAARRGGBB; opaque black otherwise.
std::uint32_t ParseColor(std::string_view value) {
  if (value.size() != 4 && value.size() != 7) return 0xFF000000u;
  if (value[0] != '#') return 0xFF000000u;
  std::uint32_t color = 0;
  for (std::size_t i = 1; i < value.size(); ++i) {
    const int digit = HexDigit(value[i]);
    if (digit < 0) return 0xFF000000u;
    color = color << 4 | static_cast<std::uint32_t>(digit);
    if (value.size() == 4) color = color << 4 | static_cast<std::uint32_t>(digit);  // #rgb doubles each
  }
  return 0xFF000000u | color;
}

// The end of the element that starts at `open`: after its matching </g>,
// counting nested groups. npos when it is not closed.
std::size_t GroupEnd(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t at = open; at < text.size();) {
    const std::size_t next = text.find('<', at);
    if (next == std::string_view::npos) return std::string_view::npos;
    const std::string_view tag = TagAt(text, next);
    if (tag.empty()) return std::string_view::npos;
    const std::size_t after = next + tag.size() + 1;
    if (tag.starts_with("<g") &&
        (tag.size() == 2 || tag[2] == ' ' || tag[2] == '\t' || tag[2] == '\n' || tag[2] == '\r' || tag[2] == '/')) {
      if (!tag.ends_with("/")) ++depth;
    } else if (tag.starts_with("</g")) {
      if (--depth == 0) return after;
    }
    at = after;
  }
  return std::string_view::npos;
}

// Premultiplied words to straight ones, rounded.
std::uint32_t Unpremultiply(std::uint32_t word) {
  const std::uint32_t alpha = word >> 24;
  if (alpha == 0) return 0;
  if (alpha == 255) return word;
  std::uint32_t out = alpha << 24;
  for (int shift = 0; shift <= 16; shift += 8) {
    const std::uint32_t channel = (word >> shift) & 0xFFu;
    out |= std::min<std::uint32_t>(255u, (channel * 255u + alpha / 2) / alpha) << shift;
  }
  return out;
}

}  // namespace

std::vector<IconLayerSource> SplitIconLayers(std::string_view svg, std::size_t maxLayers) {
  std::vector<IconLayerSource> layers;
  const std::size_t root = svg.find("<svg");
  if (root == std::string_view::npos) return layers;
  const std::string_view rootTag = TagAt(svg, root);
  if (rootTag.empty()) return layers;
  const std::string_view viewBox = FindAttribute(rootTag, "viewBox");
  std::string head = "<svg viewBox=\"";
  head += viewBox.empty() ? std::string_view("0 0 24 24") : viewBox;
  head += "\">";
  for (std::size_t at = root + rootTag.size() + 1; layers.size() < maxLayers;) {
    const std::size_t open = svg.find("<g", at);
    if (open == std::string_view::npos) break;
    const std::size_t end = GroupEnd(svg, open);
    if (end == std::string_view::npos) break;
    IconLayerSource layer;
    layer.color = ParseColor(FindAttribute(TagAt(svg, open), "fill"));
    layer.document = head;
    layer.document += svg.substr(open, end - open);
    layer.document += "</svg>";
    layers.push_back(std::move(layer));
    at = end;
  }
  return layers;
}

std::vector<platform::WindowIconImage> RasterizeIconLayers(const std::vector<IconLayerSource>& layers,
                                                           const std::int32_t* sizes, std::size_t sizeCount) {
  std::vector<platform::WindowIconImage> images;
  CursorPicture picture;
  const std::size_t count = std::min(layers.size(), picture.layers.size());
  for (std::size_t i = 0; i < count; ++i) {
    // The whole 32-unit square: every layer is fitted the same way.
    picture.layers[i] = CursorLayer{layers[i].document.c_str(), 0.0f, 0.0f, 32.0f, 32.0f, layers[i].color};
  }
  picture.layerCount = static_cast<std::int32_t>(count);
  for (std::size_t i = 0; i < sizeCount; ++i) {
    platform::WindowIconImage image;
    if (!RenderCursorPicture(picture, sizes[i], image.pixels)) continue;
    image.width = image.height = sizes[i];
    for (std::uint32_t& word : image.pixels) word = Unpremultiply(word);
    images.push_back(std::move(image));
  }
  return images;
}

const std::vector<platform::WindowIconImage>& ApplicationIconImages() {
  // The layer documents stay for the life of the process: the rasteriser
  // keeps their parses by address.
  struct Icon {
    std::vector<IconLayerSource> layers;
    std::vector<platform::WindowIconImage> images;
  };
  static const Icon* const icon = [] {
    auto* made = new Icon();
    for (std::uint64_t i = 0; i < qz_platform_resources_file_count; ++i) {
      const qz_embedded_file& file = qz_platform_resources_files[i];
      if (file.key != kApplicationIconKey) continue;
      const std::string_view svg(reinterpret_cast<const char*>(file.data), static_cast<std::size_t>(file.size));
      made->layers = SplitIconLayers(svg, CursorPicture{}.layers.size());
      made->images = RasterizeIconLayers(made->layers, kWindowIconSizes, std::size(kWindowIconSizes));
    }
    return made;
  }();
  return icon->images;
}

}  // namespace qz::ui
