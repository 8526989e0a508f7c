// The window's states and title on the virtual X server, which has no
// window manager: the states live in the _NET_WM_STATE property and the
// window places itself over their area. The showing logic is tested headless
// (framework/platform/tests). Each test fails when no X server can be
// reached.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/theme_state.h"
#include "platform/message_loop.h"
#include "platform/tests/window_test_support.h"
#include "platform/top_level_window.h"
#include "platform/window_icon.h"
#include "platform/window_statistics.h"
#include "platform/x11/tests/x11_test_support.h"
#include "platform/x11/x11_backend.h"
#include "ui/element.h"
// Xlib last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qz::ui {
namespace {

class WindowShowTest : public testing::Test {
 protected:
  void SetUp() override {
    display_ = platform::OpenX11Display();
    if (!display_) FAIL() << "no X server";
    const int screen = DefaultScreen(display_);
    screenWidth_ = DisplayWidth(display_, screen);
    screenHeight_ = DisplayHeight(display_, screen);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  // A window with a content element, created but not shown.
  std::unique_ptr<TopLevelWindow> MakeWindow(int width = 200, int height = 150) {
    return MakeMeasuredWindow(&content_, width, height);
  }

  // The window's client area as the server has it.
  PixelRect ServerRect(const TopLevelWindow& window) const {
    XWindowAttributes attributes{};
    XGetWindowAttributes(display_, XWindowOf(window), &attributes);
    int x = 0, y = 0;
    ::Window child = 0;
    XTranslateCoordinates(display_, XWindowOf(window), DefaultRootWindow(display_), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
  }

  // The names in the window's _NET_WM_STATE property.
  std::vector<std::string> States(const TopLevelWindow& window) const {
    std::vector<std::string> names;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display_, XWindowOf(window), XInternAtom(display_, "_NET_WM_STATE", False), 0, 64, False,
                           XA_ATOM, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
      const auto* atoms = reinterpret_cast<const long*>(data);
      for (unsigned long i = 0; i < count; ++i) {
        if (char* name = XGetAtomName(display_, static_cast<Atom>(atoms[i]))) {
          names.emplace_back(name);
          XFree(name);
        }
      }
    }
    if (data) XFree(data);
    return names;
  }

  Display* display_ = nullptr;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  std::shared_ptr<Measured> content_;
};

TEST_F(WindowShowTest, StatesLiveInThePropertyAndTheWindowCoversTheirArea) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  window->RestorePlacement(40, 50, 220, 160, false);
  window->ShowAndActivate();
  ASSERT_TRUE(PumpUntil(loop, [&] { return window->IsVisible() && HasClientSize(*window, 220, 160); }));
  EXPECT_EQ(ServerRect(*window), (PixelRect{40, 50, 220, 160}));
  EXPECT_TRUE(States(*window).empty());

  // Full screen: the state in the property, the window over the screen.
  window->SetFullScreen(true);
  ASSERT_TRUE(PumpUntil(loop, [&] { return HasClientSize(*window, screenWidth_, screenHeight_); }));
  EXPECT_EQ(States(*window), std::vector<std::string>{"_NET_WM_STATE_FULLSCREEN"});
  EXPECT_EQ(ServerRect(*window), (PixelRect{0, 0, screenWidth_, screenHeight_}));
  window->SetFullScreen(false);
  ASSERT_TRUE(PumpUntil(loop, [&] { return HasClientSize(*window, 220, 160); }));
  EXPECT_TRUE(States(*window).empty());
  EXPECT_EQ(ServerRect(*window), (PixelRect{40, 50, 220, 160}));

  // Maximized: both states, the window over the work area (the screen).
  window->ShowMaximized();
  ASSERT_TRUE(PumpUntil(loop, [&] { return HasClientSize(*window, screenWidth_, screenHeight_); }));
  EXPECT_TRUE(window->IsMaximized());
  EXPECT_EQ(States(*window),
            (std::vector<std::string>{"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"}));
  window->RestorePlacement(40, 50, 220, 160, false);
  ASSERT_TRUE(PumpUntil(loop, [&] { return HasClientSize(*window, 220, 160); }));
  EXPECT_FALSE(window->IsMaximized());
  EXPECT_TRUE(States(*window).empty());
}

TEST_F(WindowShowTest, TheTitleReachesTheServer) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  window->SetTitle(u"Titel \u00e9");
  XSync(display_, False);
  for (const char* property : {"_NET_WM_NAME", "WM_NAME"}) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display_, XWindowOf(*window), XInternAtom(display_, property, False), 0, 64, False,
                                 AnyPropertyType, &type, &format, &count, &after, &data),
              Success);
    ASSERT_NE(data, nullptr) << property;
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "Titel \xc3\xa9") << property;
    XFree(data);
  }
}

TEST_F(WindowShowTest, TheIconReachesTheServerAtEverySize) {
  std::unique_ptr<TopLevelWindow> window = MakeWindow();
  ASSERT_TRUE(window);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  ASSERT_EQ(XGetWindowProperty(display_, XWindowOf(*window), XInternAtom(display_, "_NET_WM_ICON", False), 0, 1L << 20,
                               False, XA_CARDINAL, &type, &format, &count, &after, &data),
            Success);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(format, 32);
  EXPECT_EQ(after, 0u);
  // Width, height and the pixels of each size in turn (longs on the client).
  const auto* words = reinterpret_cast<const long*>(data);
  std::vector<long> sides;
  for (unsigned long at = 0; at + 2 <= count;) {
    sides.push_back(words[at]);
    EXPECT_EQ(words[at + 1], words[at]);
    const unsigned long pixels = static_cast<unsigned long>(words[at] * words[at + 1]);
    if (at + 2 + pixels == count) {
      // The largest picture: its middle is the mark's near white, opaque.
      const long side = words[at];
      EXPECT_EQ(static_cast<std::uint32_t>(words[at + 2 + side / 2 * side + side / 2]), 0xFFF3F5FBu);
    }
    at += 2 + pixels;
  }
  XFree(data);
  const std::vector<long> expected(std::begin(kWindowIconSizes), std::end(kWindowIconSizes));
  EXPECT_EQ(sides, expected);
}

}  // namespace
}  // namespace qz::ui
