#pragma once
#include <string>
// GLSL 4.50 sources of the back end's one instanced-quad pipeline and of the
// layer compositor. What they compute is fixed by the look of every widget:
// analytic coverage from distance functions with screen-space derivatives.

namespace qz::ui::render {

extern const std::string kMainVertexShader;
extern const std::string kMainFragmentShader;      // premultiplied over
extern const std::string kSubpixelFragmentShader;  // dual-source, text per channel
extern const std::string kLayerVertexShader;
extern const std::string kLayerFragmentShader;

}  // namespace qz::ui::render
