#pragma once
// The machinery behind the animated outlines, sweeps and sheens: small
// fixed colour ramps and how they are sampled, the walk that cuts a rounded
// rectangle's outline into straight pieces, the four ways a piece is drawn
// in the colour its gradient has at the piece's midpoint, and gradients laid
// across a rectangle as a run of one-unit bands.
//
// Everything records through the renderer's primitives and keeps no state
// between calls; ramps live on the caller's stack, so nothing allocates.
// UI thread only (drawing goes into the renderer's current list).
#include <array>
#include <cstddef>

#include "foundation/color.h"
#include "ui/geometry.h"

namespace qz::ui {

class Renderer;

struct RampStop {
  float position = 0.0f;  // ascending; 0 first and 1 last in every ramp used
  Color color;
};

// Each ramp size has its own sampling rule: five-stop ramps are clamped
// (before the first stop its colour, after the last stop the last colour);
// six- and nine-stop ramps wrap (the position is taken modulo 1). Between
// stops the colour is interpolated on all four channels, straight alpha.
// A position that is not finite samples as 0.
using FiveStopRamp = std::array<RampStop, 5>;
using SixStopRamp = std::array<RampStop, 6>;
using NineStopRamp = std::array<RampStop, 9>;

Color SampleRamp(const FiveStopRamp& ramp, float position);
Color SampleRamp(const SixStopRamp& ramp, float position);
Color SampleRamp(const NineStopRamp& ramp, float position);

// Stop i at i x 0.125 in the colour of colour label labels[i].
NineStopRamp MakeLabelRamp(const std::array<int, 9>& labels);

// A linear gradient across a shape: direction is a unit vector, halfLength
// half the extent covered from 0 to 1.
struct GradientAxis {
  float originX = 0.0f;
  float originY = 0.0f;
  float directionX = 1.0f;
  float directionY = 0.0f;
  float halfLength = 0.0f;

  // ((p - origin) . direction) / (2 halfLength) + 0.5; 0.5 without length.
  float PositionOf(Point p) const;
};

// A gradient that travels along x: position (p.x - leftEdge - offset) / period.
struct SweepFrame {
  float leftEdge = 0.0f;
  float offset = 0.0f;
  float period = 1.0f;

  float PositionOf(Point p) const;
};

// ceil(length / max(step x UI scale, 1)), limited to 1..192; 1 for a length
// that is not positive or not finite.
int SegmentCount(float length, float step);

// Draws the straight piece from `from` to `to` cut into SegmentCount(length,
// step) sub-pieces, each in the colour of its midpoint, and returns
// `distance` plus the piece's length (unchanged, drawing nothing, for a
// piece without length). `distance` is how far along the whole outline the
// piece starts.
class PieceDrawer {
 public:
  virtual float Draw(Point from, Point to, float step, float distance) const = 0;

 protected:
  ~PieceDrawer() = default;
};

// Lines in the clamped ramp at the axis position, alpha x 0.24: the soft
// glow under an outline.
class GlowPieces final : public PieceDrawer {
 public:
  GlowPieces(Renderer& renderer, const FiveStopRamp& ramp, const GradientAxis& axis, float lineWidth)
      : renderer_(renderer), ramp_(ramp), axis_(axis), lineWidth_(lineWidth) {}
  float Draw(Point from, Point to, float step, float distance) const override;

 private:
  Renderer& renderer_;
  FiveStopRamp ramp_;
  GradientAxis axis_;
  float lineWidth_;
};

// Dashed lines in the clamped ramp at the axis position; the dash phase of
// a sub-piece is (distance at its start) / phaseDivisor + phaseOffset, so
// the dashes run on across edges and corners.
class DashPieces final : public PieceDrawer {
 public:
  DashPieces(Renderer& renderer, const FiveStopRamp& ramp, const GradientAxis& axis, float lineWidth, float dashFactor,
             float phaseOffset, float phaseDivisor)
      : renderer_(renderer),
        ramp_(ramp),
        axis_(axis),
        lineWidth_(lineWidth),
        dashFactor_(dashFactor),
        phaseOffset_(phaseOffset),
        phaseDivisor_(phaseDivisor) {}
  float Draw(Point from, Point to, float step, float distance) const override;

 private:
  Renderer& renderer_;
  FiveStopRamp ramp_;
  GradientAxis axis_;
  float lineWidth_;
  float dashFactor_;
  float phaseOffset_;
  float phaseDivisor_;
};

// Lines in the wrapping six-stop ramp at the axis position.
class AccentPieces final : public PieceDrawer {
 public:
  AccentPieces(Renderer& renderer, const SixStopRamp& ramp, const GradientAxis& axis, float lineWidth)
      : renderer_(renderer), ramp_(ramp), axis_(axis), lineWidth_(lineWidth) {}
  float Draw(Point from, Point to, float step, float distance) const override;

 private:
  Renderer& renderer_;
  SixStopRamp ramp_;
  GradientAxis axis_;
  float lineWidth_;
};

// Lines in the wrapping nine-stop ramp at the sweep position (x only).
class SweepPieces final : public PieceDrawer {
 public:
  SweepPieces(Renderer& renderer, const NineStopRamp& ramp, const SweepFrame& frame, float lineWidth)
      : renderer_(renderer), ramp_(ramp), frame_(frame), lineWidth_(lineWidth) {}
  float Draw(Point from, Point to, float step, float distance) const override;

 private:
  Renderer& renderer_;
  NineStopRamp ramp_;
  SweepFrame frame_;
  float lineWidth_;
};

// Hands `drawer` the outline of the rounded rectangle clockwise from the end
// of the top-left corner: each straight edge, then the corner arc after it
// cut into 2..24 chords. The radius is limited to 0..half the shorter side.
// Returns the length walked.
float WalkRoundedRectOutline(const Rect& rect, float radius, float step, const PieceDrawer& drawer);

// The outline that marks the region an operation works on: a plain rounded
// outline in the theme's highlight colour in high contrast or with
// animations off, else the glow outline in the highlight and second
// highlight colours at `time` (seconds).
void StrokeHighlightRoundedRect(Renderer& renderer, const Rect& rect, float radius, float time, float lineWidth);

// One stop of a banded gradient: colour label 0 takes the caller's colour.
struct BandStop {
  float position = 0.0f;
  float alphaFactor = 0.0f;
  int colorLabel = 0;
};

// The sheen: magenta through green to orange, fading out at both ends.
inline constexpr std::array<BandStop, 8> kSheenBandTable{{{0.0f, 0.0f, 8},
                                                          {0.14f, 0.18f, 8},
                                                          {0.32f, 0.42f, 7},
                                                          {0.5f, 0.66f, 6},
                                                          {0.68f, 0.92f, 5},
                                                          {0.8f, 1.0f, 4},
                                                          {0.9f, 0.62f, 3},
                                                          {1.0f, 0.0f, 2}}};
// The tint: the caller's colour, strongest at 0.8.
inline constexpr std::array<BandStop, 6> kTintBandTable{
    {{0.0f, 0.0f, 0}, {0.3f, 0.1f, 0}, {0.56f, 0.38f, 0}, {0.74f, 0.88f, 0}, {0.8f, 1.0f, 0}, {1.0f, 0.0f, 0}}};

// The colour of a band table at `position`: red, green and blue interpolated
// between the two stops around it, alpha the interpolated alpha factor times
// each stop colour's alpha.
Color SampleBandTable(const BandStop* table, std::size_t count, const Color& base, float position);

// Lays the table along the longer axis of from→to as ceil(length) bands
// (1..512), each spanning `clip` across that axis, and fills every visible
// band (FillRect) at its alpha times `opacity`. Nothing when from and to
// coincide on that axis or the table has fewer than two stops.
void FillBandedGradient(Renderer& renderer, const BandStop* table, std::size_t count, const Color& base,
                        const Rect& clip, Point from, Point to, float opacity);

}  // namespace qz::ui
