#pragma once
// Values and helpers that several ui tests share (the test files of this
// folder are compiled in batches, so each is defined once, here).
#include <cstdint>
#include <limits>
#include <memory>

#include "foundation/color.h"
#include "testing/element_fakes.h"
#include "ui/element.h"
#include "ui/render/display_list.h"

namespace qz::ui::test {

inline constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
inline constexpr float kInf = std::numeric_limits<float>::infinity();

inline constexpr Color kRed{1, 0, 0, 1};
inline constexpr Color kGreen{0, 1, 0, 1};
inline constexpr Color kBlue{0, 0, 1, 1};
inline constexpr Color kInk{0.2f, 0.4f, 0.6f, 1.0f};

// The kind byte that a recorded command carries.
inline std::uint8_t Kind(render::DrawKind kind) { return static_cast<std::uint8_t>(kind); }
inline bool IsKind(const render::DrawCommand& command, render::DrawKind kind) { return command.kind == Kind(kind); }

// A probe element of `size`, added to `parent`.
inline std::shared_ptr<ProbeElement> AddProbe(Element& parent, Size size) {
  auto child = ProbeElement::Make(size);
  parent.AddChild(child);
  return child;
}

}  // namespace qz::ui::test
