#pragma once
// Interface icons are small SVG documents in UTF-8. ParseVectorIcon reads the
// subset they use (path, circle, ellipse, rect, line, polygon, polyline in
// svg, g and a groups, with fill, stroke, stroke width, fill rule, opacity
// switches and transforms) into view-box outlines. Colours are not kept:
// an icon is painted in one colour chosen when it is drawn.
//
// Pure functions over byte views; any thread. Never reads past the view.
#include <cstddef>
#include <string_view>
#include <vector>

#include "ui/geometry.h"
#include "ui/render/path.h"

namespace qz::ui {

struct VectorIconShape {
  VectorPath path;  // in view-box coordinates
  bool fill = false;
  bool evenOdd = false;
  float strokeWidth = 0.0f;  // view-box units; 0: not stroked
};

struct VectorIcon {
  float viewX = 0.0f;
  float viewY = 0.0f;
  float viewWidth = 24.0f;
  float viewHeight = 24.0f;
  std::vector<VectorIconShape> shapes;
};

// The inherited presentation state of an element.
struct IconPaintState {
  bool fill = true;
  bool stroke = false;
  bool evenOdd = false;
  float strokeWidth = 1.0f;
  Matrix3x2 matrix;
};

// Resets `out`, parses `document` and answers whether a root svg element was
// found. `out` keeps what was built either way.
[[nodiscard]] bool ParseVectorIcon(std::string_view document, VectorIcon& out);

// ---- The steps of the parser.

// Skips tab, line feed, carriage return, space and commas, then reads an
// optional sign, digits with at most one point and an optional exponent
// (taken only when digits follow it). False at the end or without a digit;
// the cursor then stays after the skipped bytes and `value` is untouched.
[[nodiscard]] bool ScanNumber(std::string_view text, std::size_t& cursor, float& value);
// The value of attribute `name` in a tag's text; empty when absent.
std::string_view FindAttribute(std::string_view tag, std::string_view name);
void ApplyPresentation(std::string_view tag, IconPaintState& state);
void ApplyPaintProperty(std::string_view name, std::string_view value, IconPaintState& state);
Matrix3x2 ParseTransformList(std::string_view value);
void ParsePathData(std::string_view value, PathBuilder& builder);
void ParsePointList(std::string_view value, bool closed, PathBuilder& builder);
void AppendArc(PathBuilder& builder, float x1, float y1, float rx, float ry, float rotationDegrees, bool largeArc,
               bool sweep, float x2, float y2);
float VectorAngle(float ux, float uy, float vx, float vy);

}  // namespace qz::ui
