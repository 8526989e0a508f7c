#pragma once
// The UI test messages: how a test driver or an automation host drives a
// top-level window from outside (snapshots, pixel dumps, statistics, scale,
// commands, drops, device loss and injected keys, characters, pointer and
// wheel input). A display backend decodes them from its wire (the X11
// backend: client messages, x11/x11_test_messages.h) and hands them to the
// window as TestMessage records; the parameters and the result are 32-bit
// signed values.
//
// Every message is accepted only in UI test mode (window_statistics.h);
// otherwise the window does nothing and answers nothing, and injected keys
// and characters are counted as refused.
//
// The constants and the parameter packing are shared by the window and the
// drivers.
#include <cmath>
#include <cstdint>

#include "ui/geometry.h"

namespace qz::platform {

enum class TestMessage : std::int32_t {
  // first: virtual key; second: bit 0 Ctrl, 1 Shift, 2 Alt, 3 key up,
  // 4 repeat. Result 0.
  Key = 1,
  // first: one UTF-16 code unit. Result 0.
  Character = 2,
  // first: snapshot number (signed); "snap_<n>.png" in the test artefacts
  // folder. Result 1 when written.
  Snapshot = 3,
  // The pixels of a freshly rendered frame (width x height x 4 bytes, B, G,
  // R, A, rows top to bottom, no header) to standard output. Result 0 or a
  // failure code (ui::kPixelsWriteFailed, ui::PixelWriteErrorFromErrno).
  PixelsToStdout = 4,
  // first: interface scale in percent, 100..400. Result 1 when applied.
  TestScale = 5,
  // first: 0 resets the statistics (result 1); N writes "metrics_<N>.json"
  // into the test artefacts folder (result 1 when written).
  Statistics = 6,
  // Both parameters go to the window's test command callback. Result 1
  // when the callback ran.
  TestCommand = 7,
  // first: bits 0-7 pointer kind (TestPointerKind), bit 8 Ctrl, 9 Shift,
  // 10 Alt; second: client pixels, PackClientPoint. Result 1, 0 for an
  // unknown kind.
  Pointer = 8,
  // first: 0 drag over, 1 drop, 2 cancel, 3 drop on another window; second:
  // client pixels (screen pixels for 3). Result: the effect or whether the
  // drop was handled.
  FileDrop = 9,
  // The renderer's device is marked lost. Result 1 when simulated.
  DeviceLoss = 10,
  // first: low 16 bits the signed delta in 1/120 notches, bits 16-18 Ctrl,
  // Shift, Alt; second: client pixels. Result 1.
  Wheel = 11,
};

enum class TestPointerKind : std::int32_t {
  Move = 0,
  LeftDown = 1,
  LeftUp = 2,
  LeftDoubleClick = 3,
  RightDown = 4,
  RightUp = 5,
  MiddleDown = 6,
  MiddleUp = 7,
  MiddleDoubleClick = 8,
};

// Key message flags of the second parameter.
inline constexpr std::int32_t kTestKeyUp = 8;
inline constexpr std::int32_t kTestKeyRepeat = 16;

// A request as the window handles it.
struct TestRequest {
  TestMessage message = TestMessage::Key;
  std::int32_t first = 0;
  std::int32_t second = 0;
};

// (y << 16) | (x & 0xFFFF): each coordinate a signed 16-bit value.
constexpr std::int32_t PackClientPoint(std::int32_t x, std::int32_t y) {
  return static_cast<std::int32_t>((static_cast<std::uint32_t>(y) << 16) | (static_cast<std::uint32_t>(x) & 0xFFFFu));
}
constexpr std::int32_t PackedPointX(std::int32_t packed) {
  return static_cast<std::int16_t>(static_cast<std::uint32_t>(packed) & 0xFFFFu);
}
constexpr std::int32_t PackedPointY(std::int32_t packed) {
  return static_cast<std::int16_t>((static_cast<std::uint32_t>(packed) >> 16) & 0xFFFFu);
}

// The wheel message's first parameter: modifiers (1 Ctrl, 2 Shift, 4 Alt)
// and round(notches x 120).
inline std::int32_t PackWheel(float notches, std::uint32_t modifiers) {
  const double delta = std::isfinite(notches) ? std::round(static_cast<double>(notches) * 120.0) : 0.0;
  const auto bits =
      static_cast<std::uint32_t>(static_cast<std::int32_t>(std::fmax(-32768.0, std::fmin(32767.0, delta))));
  return static_cast<std::int32_t>(((modifiers << 16) & 0x70000u) | (bits & 0xFFFFu));
}

}  // namespace qz::platform

namespace qz::ui {

// One injected input event, decoded from a test message, as the window's
// input routing receives it. Positions are client pixels; injected pointer
// input does not grab the pointer, arm leave tracking or go through the
// view transform.
struct InjectedInput {
  enum class Kind { Key, Character, Pointer, Wheel };
  Kind kind = Kind::Key;
  // Key: the virtual key, released or pressed, auto-repeat.
  std::int32_t virtualKey = 0;
  bool keyUp = false;
  bool repeat = false;
  // Character: one UTF-16 code unit.
  char16_t character = 0;
  // 1 Ctrl, 2 Shift, 4 Alt.
  std::uint32_t modifiers = 0;
  // Pointer.
  platform::TestPointerKind pointer = platform::TestPointerKind::Move;
  Point position;
  // Wheel: signed notches (delta / 120).
  float wheelNotches = 0.0f;
};

}  // namespace qz::ui
