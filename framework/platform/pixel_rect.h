#pragma once
// qz::ui::PixelRect: a rectangle in whole pixels, the one integer rectangle
// of the window layer (client areas and monitors in screen pixels, saved
// placements, popup geometry). Plain value; any thread.
#include <cstdint>

namespace qz::ui {

struct PixelRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

}  // namespace qz::ui
