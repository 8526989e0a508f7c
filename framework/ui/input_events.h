#pragma once
// The pointer and key records that the window hands to elements.
#include <cstdint>

#include "ui/geometry.h"

namespace qz::ui {

// Modifier bits of key and pointer events.
inline constexpr std::uint32_t kModCtrl = 1;
inline constexpr std::uint32_t kModShift = 2;
inline constexpr std::uint32_t kModAlt = 4;

// A pointer, wheel or pinch event. An empty event (used for cancel and leave
// notifications) is all zeros except zoom scale 1 and click count 1.
struct PointerEvent {
  Point localPosition;      // relative to the receiving element's bounds origin
  Point windowPosition;     // window coordinates (device-independent pixels)
  std::int32_t button = 0;  // 1 left, 2 right, 3 middle, 0 none
  std::uint32_t modifiers = 0;
  // Wheel notches (delta / 120), vertical and horizontal.
  float wheelDeltaY = 0.0f;
  float wheelDeltaX = 0.0f;
  // Touchpad or touch input, or a delta that is not whole notches: the pixel
  // deltas (48 per notch) are valid.
  bool precise = false;
  float pixelDeltaY = 0.0f;
  float pixelDeltaX = 0.0f;
  bool zoomGesture = false;  // a pinch
  float zoomScale = 1.0f;
  Point zoomCentre;
  std::int32_t clickCount = 1;  // 2 for a double click, 3 for a triple click
};

// A key event (virtualKey set, character 0) or a character event
// (virtualKey 0, one UTF-16 unit in character). Key codes are the Windows
// virtual-key numbers.
struct KeyEvent {
  std::int32_t virtualKey = 0;
  char16_t character = 0;
  std::uint32_t modifiers = 0;
  bool repeat = false;  // the key was already down
};

}  // namespace qz::ui
