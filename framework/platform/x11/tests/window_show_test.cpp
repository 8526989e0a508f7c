// The window's states and title on the virtual X server, which has no
// window manager: the states live in the _NET_WM_STATE property and the
// window places itself. The showing logic is tested headless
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
#include "platform/top_level_window.h"
#include "platform/window_statistics.h"
#include "platform/x11/tests/x11_test_support.h"
#include "ui/element.h"
// Xlib last.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace qz::ui {
namespace {

// Counts its layouts.
class Measured : public Element {
 public:
  Size MeasureContent(const SizeConstraints& constraints) override {
    ++measures;
    return Element::MeasureContent(constraints);
  }
  int measures = 0;
};

class WindowShowTest : public testing::Test {
 protected:
  void SetUp() override {
    display_ = XOpenDisplay(nullptr);
    if (!display_) FAIL() << "no X server";
    const int screen = DefaultScreen(display_);
    screenWidth_ = DisplayWidth(display_, screen);
    screenHeight_ = DisplayHeight(display_, screen);
  }
  void TearDown() override {
    if (display_) XCloseDisplay(display_);
  }

  static bool PumpUntil(MessageLoop& loop, const std::function<bool()>& done, int turns = 300) {
    for (int i = 0; i < turns; ++i) {
      if (done()) return true;
      loop.Turn(10);
    }
    return done();
  }

  // A window with a content element, created but not shown.
  std::unique_ptr<TopLevelWindow> MakeWindow(int width = 200, int height = 150) {
    auto window = std::make_unique<TopLevelWindow>();
    WindowOptions options;
    options.noRenderer = true;
    // Secondary: destroying it leaves no quit request for later tests.
    options.secondary = true;
    if (!window->Create(u"qz show test", width, height, options)) {
      ADD_FAILURE() << "Create failed";
      return nullptr;
    }
    content_ = std::make_shared<Measured>();
    window->SetContent(content_);
    return window;
  }

  bool HasClientSize(const TopLevelWindow& window, int width, int height) const {
    return window.ClientWidth() == width && window.ClientHeight() == height;
  }

  Display* display_ = nullptr;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  std::shared_ptr<Measured> content_;
};

TEST_F(WindowShowTest, FullScreenCoversTheMonitorAndLeavingRestoresThePlacement) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  window->RestorePlacement(40, 50, 220, 160, false);
  window->ShowAndActivate();
  ASSERT_TRUE(PumpUntil(loop, [&] { return window->IsVisible() && HasClientSize(*window, 220, 160); }));
  const WindowPlacement before = window->Placement();
  EXPECT_EQ(before.rect.x, 40);
  EXPECT_EQ(before.rect.y, 50);

  window->SetFullScreen(true);
  EXPECT_TRUE(window->IsFullScreen());
  ASSERT_TRUE(PumpUntil(loop, [&] { return HasClientSize(*window, screenWidth_, screenHeight_); }));
  // Setting it again changes nothing; the placement stays the saved one.
  window->SetFullScreen(true);
  const WindowPlacement during = window->Placement();
  EXPECT_EQ(during.rect.x, before.rect.x);
  EXPECT_EQ(during.rect.width, before.rect.width);
  EXPECT_FALSE(during.maximized);

  window->SetFullScreen(false);
  EXPECT_FALSE(window->IsFullScreen());
  ASSERT_TRUE(PumpUntil(loop, [&] { return HasClientSize(*window, 220, 160); }));
  const WindowPlacement after = window->Placement();
  EXPECT_EQ(after.rect.x, 40);
  EXPECT_EQ(after.rect.y, 50);
  EXPECT_EQ(after.rect.width, 220);
  EXPECT_EQ(after.rect.height, 160);
  EXPECT_FALSE(after.maximized);
}

TEST_F(WindowShowTest, LeavingFullScreenKeepsAMaximizedWindowMaximized) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  window->RestorePlacement(30, 30, 240, 180, false);
  // No saved placement: a main window starts maximized.
  window->Show(200, 150, nullptr);
  EXPECT_TRUE(window->IsMaximized());
  ASSERT_TRUE(PumpUntil(loop, [&] { return window->IsVisible() && window->ClientWidth() > 240; }));
  const WindowPlacement before = window->Placement();
  EXPECT_TRUE(before.maximized);
  EXPECT_EQ(before.rect.width, 240) << "the normal bounds under the maximized window";

  window->SetFullScreen(true);
  window->SetFullScreen(false);
  EXPECT_TRUE(window->IsMaximized());
  const WindowPlacement after = window->Placement();
  EXPECT_TRUE(after.maximized);
  EXPECT_EQ(after.rect.x, before.rect.x);
  EXPECT_EQ(after.rect.y, before.rect.y);
  EXPECT_EQ(after.rect.width, before.rect.width);
  EXPECT_EQ(after.rect.height, before.rect.height);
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

}  // namespace
}  // namespace qz::ui
