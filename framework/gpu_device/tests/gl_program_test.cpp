#include "gpu_device/gl_program.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "gpu_device/graphics_device.h"
#include "testing/test_support.h"

namespace qz::ui {
namespace {

constexpr const char* kVertex = R"(#version 450 core
void main() { gl_Position = vec4(0.0, 0.0, 0.0, 1.0); }
)";
constexpr const char* kFragment = R"(#version 450 core
layout(location = 0) out vec4 colour;
void main() { colour = vec4(1.0); }
)";
// Compiles, but reads an input no vertex stage writes: the pair does not link.
constexpr const char* kUnmatchedFragment = R"(#version 450 core
in vec3 fromNowhere;
layout(location = 0) out vec4 colour;
void main() { colour = vec4(fromNowhere, 1.0); }
)";
constexpr const char* kBroken = "#version 450 core\nvoid main() { this is not GLSL }\n";

TEST(GlProgramTest, LinksAPairAndRefusesBrokenStagesAndPairs) {
  test::ScopedEnv noDisplay("DISPLAY", nullptr);
  auto device = GraphicsDevice::Create(true, false, 0);
  ASSERT_NE(device, nullptr) << "no EGL device: the test run provides one (Mesa llvmpipe)";
  ASSERT_TRUE(device->MakeCurrent());

  const unsigned int program = CompileGlProgram(kVertex, kFragment);
  ASSERT_NE(program, 0u);
  EXPECT_TRUE(glIsProgram(program));
  glDeleteProgram(program);

  struct Case {
    const char* vertex;
    const char* fragment;
  } refused[] = {{kBroken, kFragment}, {kVertex, kBroken}, {kVertex, kUnmatchedFragment}};
  for (const Case& c : refused) EXPECT_EQ(CompileGlProgram(c.vertex, c.fragment), 0u) << c.fragment;
  device->ReleaseThread();
}

}  // namespace
}  // namespace qz::ui
