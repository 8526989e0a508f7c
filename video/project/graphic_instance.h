#pragma once
// What a graphic clip holds of a graphic definition: the definition's id, a
// time offset and the parameter values the clip overrides.
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "foundation/curve.h"

namespace pn::project {

// An animated colour: four channel curves, each 0..1.
struct GraphicColor {
  qz::Curve red{1.0}, green{1.0}, blue{1.0}, alpha{1.0};
  friend bool operator==(const GraphicColor&, const GraphicColor&) = default;
};

enum GraphicParameterType : std::int32_t {
  kGraphicText = 0,
  kGraphicNumber = 1,
  kGraphicColor = 2,
  kGraphicToggle = 3,
  kGraphicChoice = 4,
  kGraphicPoint = 5,
  kGraphicSound = 6,
  kGraphicMedia = 7,
};

// A media parameter's in and out points are absent while they hold this.
inline constexpr std::int64_t kNoMediaPoint = std::numeric_limits<std::int64_t>::min();

struct GraphicParameterValue {
  std::int32_t type = kGraphicText;
  std::u16string text;
  qz::Curve number;
  GraphicColor color;
  bool toggle = false;
  std::int32_t choice = 0;
  qz::Curve pointX, pointY;
  std::string sound;  // sound id
  std::uint64_t mediaId = 0;
  std::int64_t mediaIn = kNoMediaPoint, mediaOut = kNoMediaPoint;

  friend bool operator==(const GraphicParameterValue&, const GraphicParameterValue&) = default;
};

struct GraphicInstance {
  std::uint64_t definitionId = 0;
  std::int64_t syncOffset = 0;                                           // ticks: the graphic's time against the clip's
  std::vector<std::pair<std::string, GraphicParameterValue>> overrides;  // parameter id, value

  friend bool operator==(const GraphicInstance&, const GraphicInstance&) = default;
};

}  // namespace pn::project
