// Showing, full screen, placement, UI scale and the small window services
// on the null display (a desktop without a window manager: the window then
// places itself).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/theme_state.h"
#include "platform/message_loop.h"
#include "platform/tests/headless_window.h"
#include "platform/tests/window_test_support.h"
#include "platform/top_level_window.h"
#include "platform/window_statistics.h"
#include "ui/element.h"

namespace qz::ui {
namespace {

// Keeps what it would announce.
class AnnouncingWindow : public TopLevelWindow {
 public:
  std::vector<std::u16string> announced;

 protected:
  void RaiseAnnouncement(std::u16string_view text) override { announced.emplace_back(text); }
};

class WindowShowTest : public testing::Test {
 protected:
  void SetUp() override {
    const PixelRect screen = ThreadNull().Monitors().front().rect;
    screenWidth_ = screen.width;
    screenHeight_ = screen.height;
  }
  void TearDown() override { ThreadNull().RestoreDefaults(); }

  // A window with a content element, created but not shown.
  std::unique_ptr<TopLevelWindow> MakeWindow(int width = 200, int height = 150) {
    return MakeMeasuredWindow(&content_, width, height);
  }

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

TEST_F(WindowShowTest, RestoredPlacementsStayOnTheScreen) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  const struct {
    std::int32_t x, y, width, height;
    std::int32_t wantX, wantY, wantWidth, wantHeight;
    const char* what;
  } cases[] = {
      {60, 70, 180, 120, 60, 70, 180, 120, "on the screen"},
      {-100, 10, 180, 120, -100, 10, 180, 120, "partly on the screen"},
      {100000, 100000, 300, 200, (screenWidth_ - 300) / 2, (screenHeight_ - 200) / 2, 300, 200,
       "on a monitor that is gone: centred"},
      {-50000, 0, 9000, 9000, 0, 0, screenWidth_, screenHeight_, "too large as well: shrunk to the screen"},
  };
  for (const auto& c : cases) {
    window->RestorePlacement(c.x, c.y, c.width, c.height, false);
    ASSERT_TRUE(PumpUntil(loop, [&] { return HasClientSize(*window, c.wantWidth, c.wantHeight); })) << c.what;
    const WindowPlacement placement = window->Placement();
    EXPECT_EQ(placement.rect.x, c.wantX) << c.what;
    EXPECT_EQ(placement.rect.y, c.wantY) << c.what;
    EXPECT_EQ(placement.rect.width, c.wantWidth) << c.what;
    EXPECT_EQ(placement.rect.height, c.wantHeight) << c.what;
  }
  // A size of 0 changes nothing.
  window->RestorePlacement(5, 5, 0, 100, false);
  EXPECT_EQ(window->Placement().rect.x, 0);
  EXPECT_EQ(window->ClientWidth(), screenWidth_);

  // The placement outlives the native window (it is what gets saved).
  window->RestorePlacement(70, 80, 210, 130, false);
  ASSERT_TRUE(PumpUntil(loop, [&] { return HasClientSize(*window, 210, 130); }));
  window->DestroyNativeWindow();
  const WindowPlacement saved = window->Placement();
  EXPECT_TRUE(saved.valid);
  EXPECT_EQ(saved.rect.x, 70);
  EXPECT_EQ(saved.rect.y, 80);
  EXPECT_EQ(saved.rect.width, 210);
  EXPECT_EQ(saved.rect.height, 130);
  EXPECT_NEAR(window->OuterSize().width, 210.0f / window->DpiScale(), 1e-3f);
}

TEST_F(WindowShowTest, ShowUsesTheSavedPlacementOrCentres) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  {
    auto window = MakeWindow();
    ASSERT_TRUE(window);
    const WindowPlacement saved = MakeWindowPlacement(90, 60, 250, 170, false);
    window->Show(200, 150, &saved);
    ASSERT_TRUE(PumpUntil(loop, [&] { return window->IsVisible() && HasClientSize(*window, 250, 170); }));
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(window->Placement().rect.x, 90);
  }
  {
    auto window = MakeWindow();
    ASSERT_TRUE(window);
    const WindowPlacement saved = MakeWindowPlacement(90, 60, 250, 170, true);
    window->Show(200, 150, &saved);
    EXPECT_TRUE(window->IsMaximized());
    EXPECT_EQ(window->Placement().rect.width, 250);
  }
  {
    auto window = MakeWindow();
    ASSERT_TRUE(window);
    window->ShowCentered(300, 200);
    const int width = static_cast<int>(std::lround(300 * window->DpiScale()));
    const int height = static_cast<int>(std::lround(200 * window->DpiScale()));
    ASSERT_TRUE(PumpUntil(loop, [&] { return window->IsVisible() && HasClientSize(*window, width, height); }));
    const WindowPlacement placement = window->Placement();
    EXPECT_EQ(placement.rect.x, (screenWidth_ - width) / 2);
    EXPECT_EQ(placement.rect.y, (screenHeight_ - height) / 2);
    EXPECT_FALSE(window->IsHidden());
    window->Hide();
    ASSERT_TRUE(PumpUntil(loop, [&] { return window->IsHidden(); }));
    window->ShowNoActivate();
    ASSERT_TRUE(PumpUntil(loop, [&] { return window->IsVisible(); }));
  }
  {
    // UI tests get a predictable window: centred at the asked size, the
    // saved placement ignored.
    SetUiTestMode(true);
    auto window = MakeWindow();
    ASSERT_TRUE(window);
    const WindowPlacement saved = MakeWindowPlacement(90, 60, 250, 170, true);
    window->Show(160, 120, &saved);
    SetUiTestMode(false);
    const int width = static_cast<int>(160 * window->DpiScale());
    const int height = static_cast<int>(120 * window->DpiScale());
    ASSERT_TRUE(PumpUntil(loop, [&] { return window->IsVisible() && HasClientSize(*window, width, height); }));
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(window->Placement().rect.x, (screenWidth_ - width) / 2);
  }
}

TEST_F(WindowShowTest, ConvertsBetweenElementsAndScreenPixels) {
  MessageLoop loop;
  ASSERT_TRUE(loop.Valid());
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  auto child = std::make_shared<Element>();
  child->SetFixedSize(40.0f, 20.0f);
  content_->AddChild(child);
  window->RestorePlacement(100, 120, 200, 150, false);
  ASSERT_TRUE(PumpUntil(loop, [&] { return HasClientSize(*window, 200, 150); }));
  window->Relayout();
  const float scale = window->DpiScale();
  const PixelRect rect = window->ElementScreenRect(child.get());
  EXPECT_EQ(rect.x, 100 + static_cast<int>(std::lround(child->bounds.x * scale)));
  EXPECT_EQ(rect.y, 120 + static_cast<int>(std::lround(child->bounds.y * scale)));
  ASSERT_GT(child->bounds.width, 0.0f);
  EXPECT_EQ(rect.width, static_cast<int>(std::lround((child->bounds.x + child->bounds.width) * scale)) -
                            static_cast<int>(std::lround(child->bounds.x * scale)));
  EXPECT_EQ(rect.height, static_cast<int>(std::lround(20.0f * scale)));
  const Point back = window->ScreenToClientDips(Point{110.0f, 130.0f});
  EXPECT_FLOAT_EQ(back.x, 10.0f / scale);
  EXPECT_FLOAT_EQ(back.y, 10.0f / scale);
  EXPECT_EQ(window->PixelsToDips(Point{2.0f * scale, 4.0f * scale}), (Point{2.0f, 4.0f}));

  // An element of another window has no rectangle here.
  auto other = MakeWindow();
  ASSERT_TRUE(other);
  EXPECT_EQ(window->ElementScreenRect(content_.get()), PixelRect{});
  EXPECT_EQ(window->ElementScreenRect(nullptr), PixelRect{});

  window->SetTitle(u"Titel \u00e9");
  EXPECT_EQ(NullWindowOf(*window).Title(), u"Titel \u00e9");

  EXPECT_FALSE(window->CaptureToFile(std::filesystem::path()));
}

TEST_F(WindowShowTest, TooltipWindowsThatNoWindowOwnsAreClosed) {
  auto window = MakeWindow();
  ASSERT_TRUE(window);
  auto stray = std::make_unique<TopLevelWindow>();
  WindowOptions options;
  options.noRenderer = true;
  options.popup = true;
  options.tooltip = true;
  options.x = -3000.0f;
  options.y = -3000.0f;
  ASSERT_TRUE(stray->Create(u"Tooltip", 40, 20, options));
  auto popup = std::make_unique<TopLevelWindow>();
  options.tooltip = false;
  ASSERT_TRUE(popup->Create(u"Menu", 40, 20, options));
  window->CloseStrayTooltips();
  EXPECT_FALSE(stray->HasNativeWindow());
  EXPECT_TRUE(popup->HasNativeWindow()) << "only tooltip windows";
  EXPECT_TRUE(window->HasNativeWindow());
}

TEST_F(WindowShowTest, ANewUiScaleLaysOutEveryWindowAndIsAnnounced) {
  std::vector<std::unique_ptr<TopLevelWindow>> others;
  std::vector<std::shared_ptr<Measured>> contents;
  for (int i = 0; i < 2; ++i) {
    others.push_back(MakeWindow());
    ASSERT_TRUE(others.back());
    contents.push_back(content_);
  }
  auto window = std::make_unique<AnnouncingWindow>();
  WindowOptions options;
  options.noRenderer = true;
  // Secondary: destroying it leaves no quit request for later tests.
  options.secondary = true;
  ASSERT_TRUE(window->Create(u"qz scale test", 120, 90, options));
  auto own = std::make_shared<Measured>();
  window->SetContent(own);
  contents.push_back(own);
  std::vector<int> before;
  for (const auto& content : contents) before.push_back(content->measures);
  float reported = 0.0f;
  window->uiScaleChangedCallback = [&](float scale) { reported = scale; };

  window->ApplyUiScale(1.25f);
  for (std::size_t i = 0; i < contents.size(); ++i) EXPECT_GT(contents[i]->measures, before[i]) << i;
  EXPECT_FLOAT_EQ(reported, 1.25f);
  ASSERT_EQ(window->announced.size(), 1u);
  EXPECT_EQ(window->announced[0], u"Interface size 125%");
  // The scale is clamped like every UI scale.
  window->ApplyUiScale(9.0f);
  EXPECT_FLOAT_EQ(reported, 2.0f);
  EXPECT_EQ(window->announced.back(), u"Interface size 200%");
  SetUiScale(1.0f);
}

}  // namespace
}  // namespace qz::ui
