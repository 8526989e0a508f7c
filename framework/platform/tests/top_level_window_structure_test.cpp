// The window's structure without a native window: content and root,
// caption hit testing, redraw requests and the per-frame tick.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "platform/top_level_window.h"
#include "platform/window_snapshot.h"
#include "ui/element.h"

namespace qz::ui {
namespace {

class Part : public Element {
 public:
  Part(bool caption, bool invokable) : caption_(caption), invokable_(invokable) {}
  bool IsCaptionArea() const override { return caption_; }
  bool IsInvokable() const override { return invokable_; }

 private:
  bool caption_;
  bool invokable_;
};

TEST(TopLevelWindowStructureTest, ContentBecomesTheRootAndLeavesWithIt) {
  TopLevelWindow window;
  EXPECT_FALSE(window.ContainsElement(nullptr));
  auto content = std::make_shared<Element>();
  auto child = std::make_shared<Element>();
  content->AddChild(child);
  window.SetContent(content);
  EXPECT_EQ(window.Root(), content);
  EXPECT_EQ(content->window, &window);
  EXPECT_TRUE(window.ContainsElement(content.get()));
  EXPECT_TRUE(window.ContainsElement(child.get()));
  EXPECT_FALSE(window.ContainsElement(nullptr));

  child->focusable = true;
  window.SetFocusedElement(child.get());
  window.DetachContent();
  EXPECT_EQ(window.Root(), nullptr);
  EXPECT_EQ(content->window, nullptr);
  EXPECT_EQ(window.focusedElement, nullptr);
  EXPECT_FALSE(window.ContainsElement(child.get()));
}

TEST(TopLevelWindowStructureTest, RedrawWithoutANativeWindowPaintsNothing) {
  TopLevelWindow window;
  window.RequestRedraw(nullptr);
  EXPECT_FALSE(window.RepaintPending());
  EXPECT_FALSE(window.RenderFrame());
  EXPECT_EQ(window.RenderedFrameCount(), 0u);
}

TEST(TopLevelWindowStructureTest, DrawnTitleBarIsACaptionExceptOverItsButtons) {
  // A title bar (caption) holding a button (invokable) and a plain label,
  // over a body that is neither, in a root that is no pointer target.
  for (const bool rootIsCaption : {false, true}) {
    auto root = std::make_shared<Part>(rootIsCaption, false);
    root->pointerTarget = false;
    auto titleBar = std::make_shared<Part>(true, false);
    auto button = std::make_shared<Part>(false, true);
    auto label = std::make_shared<Part>(false, false);
    auto body = std::make_shared<Part>(false, false);
    titleBar->AddChild(button);
    titleBar->AddChild(label);
    root->AddChild(titleBar);
    root->AddChild(body);
    TopLevelWindow window;
    window.SetContent(root);
    root->Arrange({0, 0, 200, 100});
    titleBar->Arrange({0, 0, 200, 30});
    button->Arrange({170, 0, 30, 30});
    label->Arrange({0, 0, 100, 30});
    body->Arrange({0, 30, 200, 60});

    const struct {
      Point point;
      bool caption;
    } cases[] = {
        {{130, 10}, true},          // the bar itself
        {{50, 10}, true},           // a label on the bar
        {{180, 10}, false},         // a button on the bar
        {{50, 50}, rootIsCaption},  // the body: its chain reaches the root
        {{50, 95}, rootIsCaption},  // nothing hit: the root decides
    };
    for (const auto& c : cases) {
      EXPECT_EQ(window.IsCaptionPoint(c.point), c.caption)
          << c.point.x << "," << c.point.y << " root caption " << rootIsCaption;
    }
  }
}

TEST(TopLevelWindowStructureTest, TickSkipsWindowsDestroyedByEarlierCallbacks) {
  auto first = std::make_unique<TopLevelWindow>();
  auto second = std::make_unique<TopLevelWindow>();
  int firstCalls = 0;
  int secondCalls = 0;
  double seen = -1.0;
  // The first window's callback destroys the second one, then itself.
  first->SetFrameCallback([&](double seconds) {
    ++firstCalls;
    seen = seconds;
    second.reset();
    first.reset();
  });
  second->SetFrameCallback([&](double) { ++secondCalls; });
  TickThreadWindows(0.25, 0.25);
  TickThreadWindows(0.25, 0.25);
  EXPECT_EQ(firstCalls, 1);
  EXPECT_EQ(secondCalls, 0);
  EXPECT_DOUBLE_EQ(seen, 0.25);
  EXPECT_TRUE(TopLevelWindow::ThreadWindows().empty());
}

TEST(TopLevelWindowStructureTest, FrameCallbackReplacedWhileRunningKeepsTheNewOne) {
  TopLevelWindow window;
  int oldCalls = 0;
  int newCalls = 0;
  window.SetFrameCallback([&](double) {
    ++oldCalls;
    window.SetFrameCallback([&](double) { ++newCalls; });
  });
  TickThreadWindows(0.01);
  TickThreadWindows(0.01);
  EXPECT_EQ(oldCalls, 1);
  EXPECT_EQ(newCalls, 1);

  // A callback that clears itself stays cleared.
  window.SetFrameCallback([&](double) { window.SetFrameCallback(nullptr); });
  TickThreadWindows(0.01);
  EXPECT_FALSE(window.HasFrameCallback());
}

// Listeners removed during a notification are still called in that pass:
// a window destroyed by an earlier listener must not be reached through its
// own (a sanitizer build sees the difference).
TEST(TopLevelWindowStructureTest, WindowDestroyedDuringAChangeNotificationIsNotReached) {
  std::unique_ptr<TopLevelWindow> window;
  auto content = std::make_shared<Element>();
  int destroyerCalls = 0;
  // Registered before the window, so they run before its own listeners.
  const int languageId = i18n::AddLanguageListener([&] {
    ++destroyerCalls;
    window.reset();
  });
  const int themeId = AddThemeListener([&] {
    ++destroyerCalls;
    window.reset();
  });
  window = std::make_unique<TopLevelWindow>();
  window->SetContent(content);
  i18n::SetTranslationProvider(nullptr);
  EXPECT_EQ(window, nullptr);
  window = std::make_unique<TopLevelWindow>();
  window->SetContent(content);
  ApplyTheme(DesignedTheme());
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(destroyerCalls, 2);
  EXPECT_EQ(content->window, nullptr);
  i18n::RemoveLanguageListener(languageId);
  RemoveThemeListener(themeId);
}

#if QZ_CHECKS
// A window belongs to the thread that made it: its entry points stop the
// program when another thread calls them.
TEST(TopLevelWindowStructureTest, ASnapshotOfTheWindowsTellsGoneWindowsFromNewOnes) {
  auto first = std::make_unique<TopLevelWindow>();
  auto second = std::make_unique<TopLevelWindow>();
  const ThreadWindowSnapshot snapshot;
  ASSERT_GE(snapshot.size(), 2u);
  const ThreadWindowSnapshot::Entry& last = snapshot[snapshot.size() - 1];
  EXPECT_EQ(last.window, second.get());
  EXPECT_EQ(snapshot[snapshot.size() - 2].window, first.get());
  {
    // A nested snapshot has storage of its own.
    second.reset();
    const ThreadWindowSnapshot inner;
    EXPECT_EQ(inner.size(), snapshot.size() - 1);
  }
  EXPECT_FALSE(last.Live());
  // A window made now, even at the same address, is not the one seen.
  auto third = std::make_unique<TopLevelWindow>();
  EXPECT_FALSE(last.Live());
  EXPECT_TRUE(snapshot[snapshot.size() - 2].Live());
}

TEST(TopLevelWindowStructureDeathTest, AnotherThreadMayNotUseTheWindow) {
  const std::string style = GTEST_FLAG_GET(death_test_style);
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TopLevelWindow window;
  EXPECT_DEATH(std::thread([&window] { window.RequestRedraw(nullptr); }).join(), "off the thread that owns");
  EXPECT_DEATH(std::thread([&window] { window.SetTitle(u"other"); }).join(), "off the thread that owns");
  GTEST_FLAG_SET(death_test_style, style);
}
#endif

}  // namespace
}  // namespace qz::ui
