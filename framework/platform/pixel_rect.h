#pragma once
// qz::ui::PixelRect: a rectangle in whole pixels, the one integer rectangle
// of the window layer (client areas and monitors in screen pixels, saved
// placements, popup geometry), and the insets of a frame around one.
// Plain values; any thread.
#include <cstdint>

namespace qz::ui {

struct PixelRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;

  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Distances in pixels from a rectangle's edges (a frame around it).
struct PixelInsets {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;

  friend bool operator==(const PixelInsets&, const PixelInsets&) = default;
};

}  // namespace qz::ui
