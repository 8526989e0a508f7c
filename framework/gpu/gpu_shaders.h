#pragma once
#include <string>
// GLSL 4.50 sources of the back end's instanced-quad pipeline and of the
// layer compositor. What they compute is fixed by the look of every widget:
// analytic coverage from distance functions with screen-space derivatives.
//
// The main shaders are one source compiled into a program per instance
// shape: a software rasteriser runs every branch of a shader for every
// pixel, so a program that draws one shape costs a fraction of one that
// could draw any. The pixels are the same, the arithmetic being the same.

namespace qz::ui::render {

// The shape code (InstanceShape) read per instance instead of fixed.
inline constexpr int kAnyShape = -1;

std::string MainVertexShader(bool clampToClip);
// Premultiplied over; `shape` is an InstanceShape code or kAnyShape.
std::string MainFragmentShader(int shape);
// Dual-source, text per channel.
std::string SubpixelFragmentShader(int shape);
// Opaque solid rectangles (with MainVertexShader(true), blending off).
std::string SolidFragmentShader();

extern const std::string kLayerVertexShader;
extern const std::string kLayerFragmentShader;

}  // namespace qz::ui::render
