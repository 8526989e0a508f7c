#pragma once
// The replaceable painter through which widgets paint their visual parts
// (element surfaces among them). The element core only asks it for plain
// element surfaces; the painter decides how they look.
//
// UI thread only.
#include <cstdint>

#include "foundation/color.h"
#include "ui/geometry.h"

namespace qz::ui {

class Renderer;

enum class ChromePart : std::uint8_t {
  Surface = 1,  // element backgrounds
};

// Flag bits of ChromeState.
inline constexpr std::uint16_t kChromeHovered = 1;
inline constexpr std::uint16_t kChromePressed = 2;
inline constexpr std::uint16_t kChromeFocused = 4;
inline constexpr std::uint16_t kChromeDisabled = 8;

// What a widget asks the painter to paint.
struct ChromeState {
  Rect rect;
  std::uint16_t flags = 0;
  std::uint8_t variant = 0;
  Color fill;    // straight RGBA
  Color stroke;  // straight RGBA
  float strokeWidth = 0.0f;
  float cornerRadius = 0.0f;
  float indent = 0.0f;
  std::uint8_t elevation = 0;
  // The surface follows the pointer with light (element backgrounds).
  bool pointerLight = false;
};

class ChromePainter {
 public:
  virtual ~ChromePainter() = default;
  // Paints `part` and returns the content rectangle left inside it.
  virtual Rect Paint(Renderer& renderer, ChromePart part, const ChromeState& state) = 0;
};

// The process-wide painter; null until one is installed. Not owned: an
// installed painter lives until it is replaced.
ChromePainter* CurrentChromePainter();
void SetCurrentChromePainter(ChromePainter* painter);

}  // namespace qz::ui
