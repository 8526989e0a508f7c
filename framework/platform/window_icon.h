#pragma once
// The application's icon as the desktop shows it for normal windows: the
// SVG document compiled into the program (resources/icons/application.svg)
// rasterised at the sizes desktops ask for, with the framework's CPU icon
// rasteriser (the one that draws cursor pictures). The document's top-level
// groups are its layers, each in the fill colour of its group, later ones
// over earlier ones.
//
// Any thread: the pictures are made once per process, on first use.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/native_window.h"

namespace qz::ui {

// The sides, in pixels, of the icon's pictures.
inline constexpr std::int32_t kWindowIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// One top-level group of an SVG document as a document of its own (the
// root's view box, the group's shapes) and its colour.
struct IconLayerSource {
  std::string document;
  std::uint32_t color = 0xFF000000u;  // 0xAARRGGBB, from the group's fill
};

// The first `maxLayers` top-level groups of `svg`: each group's fill (#rgb
// or #rrggbb) gives its colour, opaque black without one. Nothing without a
// root svg element or a group.
std::vector<IconLayerSource> SplitIconLayers(std::string_view svg, std::size_t maxLayers);

// The pictures of `layers` at each of `sizes`, straight alpha; a size that
// cannot be drawn (outside 1 to 1024, nothing that parses) is left out.
std::vector<platform::WindowIconImage> RasterizeIconLayers(const std::vector<IconLayerSource>& layers,
                                                           const std::int32_t* sizes, std::size_t sizeCount);

// The application's icon at kWindowIconSizes; empty when the program has
// no icon compiled in.
const std::vector<platform::WindowIconImage>& ApplicationIconImages();

}  // namespace qz::ui
