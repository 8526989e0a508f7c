// The X server's resources as the X11 backend reads them: pure parsing, no
// X server needed.
#include <gtest/gtest.h>

#include "platform/x11/x11_backend.h"

namespace qz::platform {
namespace {

TEST(X11ResourcesTest, ParsesTheServerDpiResource) {
  const struct {
    const char* resources;
    float dpi;
  } cases[] = {
      {"Xft.dpi:\t144\n", 144.0f},
      {"Xcursor.size:\t24\nXft.dpi:  96.5\nXft.rgba:\trgb\n", 96.5f},
      {"Xft.dpi:\t192", 192.0f},
      {"Xft.dpi:\tlarge\n", 0.0f},
      {"Xft.dpi:\t144px\n", 0.0f},
      {"Xft.dpi:\t0\n", 0.0f},
      {"Xft.dpi:\tnan\n", 0.0f},
      {"Xft.dpix:\t144\n", 0.0f},
      {"", 0.0f},
  };
  for (const auto& c : cases) {
    EXPECT_FLOAT_EQ(ParseXftDpi(c.resources), c.dpi) << c.resources;
  }
}

}  // namespace
}  // namespace qz::platform
