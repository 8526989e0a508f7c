#pragma once
// Compiling and linking a GLSL vertex and fragment shader pair, for the
// programs the device shares (GraphicsDevice::SharedObject).

namespace qz::ui {

// The linked program name, or 0 when a stage does not compile or the pair
// does not link. Needs a current context of the device.
[[nodiscard]] unsigned int CompileGlProgram(const char* vertexSource, const char* fragmentSource);

}  // namespace qz::ui
