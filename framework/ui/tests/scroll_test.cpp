#include "ui/scroll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/theme_state.h"
#include "testing/element_fakes.h"
#include "ui/cursor.h"
#include "ui/motion.h"
#include "ui/panels.h"
#include "ui_test_support.h"

namespace qz::ui {
namespace {

using test::ProbeElement;
using test::RecordingPainter;
using test::ScopedPainter;

using test::kInf;
using test::kNaN;

// UI scale 1, animations on whatever the desktop says, and no motion left
// over from another test; the settings go back afterwards.
class ScrollLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    scale_ = UiScale();
    setting_ = AnimationSetting();
    level_ = MotionLevel();
    SetUiScale(1.0f);
    SetAnimationSetting(1);
    SetMotionLevel(0);
    const SystemMotionPreferences desktop{true, false};
    OverrideSystemMotionPreferences(&desktop);
    Drain();
  }
  void TearDown() override {
    Drain();
    OverrideSystemMotionPreferences(nullptr);
    SetAnimationSetting(setting_);
    SetMotionLevel(level_);
    SetUiScale(scale_);
  }

  static void Drain() {
    for (int i = 0; i < 1000 && ActiveMotionCount() > 0; ++i) AdvanceAllMotion(0.1);
  }

  static void LayOut(Element& element, const Rect& rect) {
    element.Measure(SizeConstraints::Exact(rect.width, rect.height));
    element.Arrange(rect);
  }

  // A viewer over a (200 x contentHeight) probe, laid out at (0, 100) with
  // 300 x 500: the viewport runs from y 100 to 600.
  struct Viewer {
    std::shared_ptr<ScrollViewer> viewer = std::make_shared<ScrollViewer>();
    std::shared_ptr<ProbeElement> content;
    void LayOut() { ScrollLayout::LayOut(*viewer, kRect); }
  };
  static constexpr Rect kRect{0, 100, 300, 500};

  static Viewer MakeViewer(float contentHeight, int barMode = 0) {
    Viewer v;
    v.content = ProbeElement::Make({200, contentHeight});
    v.viewer->SetScrollBarMode(barMode);
    v.viewer->SetContent(v.content);
    v.LayOut();
    return v;
  }

  static PointerEvent Wheel(float notches) {
    PointerEvent e;
    e.wheelDeltaY = notches;
    return e;
  }
  static PointerEvent PixelWheel(float pixels) {
    PointerEvent e;
    e.precise = true;
    e.pixelDeltaY = pixels;
    e.wheelDeltaY = pixels / 48.0f;
    return e;
  }
  static PointerEvent Button(int button, Point at) {
    PointerEvent e;
    e.button = button;
    e.windowPosition = at;
    return e;
  }

 private:
  float scale_ = 1.0f;
  int setting_ = 0;
  int level_ = 0;
};

// ---- ScrollViewer layout

TEST_F(ScrollLayout, ShortContentDoesNotScroll) {
  for (int mode : {0, 1}) {
    Viewer v = MakeViewer(300, mode);
    ScrollViewer& viewer = *v.viewer;
    EXPECT_EQ(viewer.MaxOffsetY(), 0.0f) << "mode " << mode;
    EXPECT_FALSE(viewer.OnPointerWheel(Wheel(-1))) << "mode " << mode;
    EXPECT_FALSE(viewer.OnPointerDown(Button(3, {10, 200}))) << "mode " << mode;
    EXPECT_FALSE(viewer.panning);
    // Mode 1 hides the bar and gives its room to the content.
    EXPECT_EQ(viewer.bar->visible, mode == 0) << "mode " << mode;
    EXPECT_FLOAT_EQ(v.content->bounds.width, mode == 0 ? 280 : 300) << "mode " << mode;
    EXPECT_EQ(viewer.ViewportRect(), (Rect{0, 100, mode == 0 ? 280.0f : 300.0f, 500})) << "mode " << mode;
  }
}

TEST_F(ScrollLayout, TallContentScrollsWithinItsRange) {
  for (int mode : {0, 1}) {
    Viewer v = MakeViewer(2000, mode);
    ScrollViewer& viewer = *v.viewer;
    EXPECT_TRUE(viewer.bar->visible) << "mode " << mode;
    EXPECT_FLOAT_EQ(viewer.MaxOffsetY(), 1500) << "mode " << mode;
    viewer.ScrollTo(0, 5000);
    EXPECT_FLOAT_EQ(viewer.offsetY, 1500) << "mode " << mode;
    v.LayOut();
    EXPECT_EQ(v.content->bounds, (Rect{0, 100 - 1500, 280, 2000})) << "mode " << mode;
    EXPECT_FLOAT_EQ(viewer.bar->Value(), 1500);
    EXPECT_FLOAT_EQ(viewer.bar->ContentLength(), 2000);
    EXPECT_FLOAT_EQ(viewer.bar->ViewportLength(), 500);
    EXPECT_EQ(viewer.bar->bounds, (Rect{288, 100, 12, 500}));
  }
}

TEST_F(ScrollLayout, MeasureReservesTheBarOnlyWhenItShows) {
  struct Case {
    const char* name;
    int mode;
    float contentHeight;
    SizeConstraints constraints;
    Size expected;
    float contentWidthOffered;
  };
  // Bar space is the thickness 12 and the gap 8.
  const Case cases[] = {
      {"mode 0, unbounded", 0, 300, {0, 1e9f, 0, 1e9f}, {220, 300}, 1e8f},
      {"mode 0, bounded", 0, 300, {0, 400, 0, 200}, {400, 200}, 380},
      {"mode 1, fits", 1, 100, {0, 400, 0, 200}, {400, 200}, 400},
      {"mode 1, too tall: measured again narrower", 1, 300, {0, 400, 0, 200}, {400, 200}, 380},
      {"mode 1, unbounded width", 1, 300, {0, 1e9f, 0, 1e9f}, {200, 300}, 1e8f},
  };
  for (const Case& c : cases) {
    ScrollViewer viewer;
    auto content = ProbeElement::Make({200, c.contentHeight});
    viewer.SetScrollBarMode(c.mode);
    viewer.SetContent(content);
    EXPECT_EQ(viewer.MeasureContent(c.constraints), c.expected) << c.name;
    EXPECT_FLOAT_EQ(content->lastConstraints.maxWidth, c.contentWidthOffered) << c.name;
    EXPECT_FLOAT_EQ(viewer.contentHeight, c.contentHeight) << c.name;
  }
  ScrollViewer empty;
  EXPECT_EQ(empty.MeasureContent({0, 1e9f, 0, 1e9f}), (Size{20, 0}));
  empty.SetScrollBarMode(1);
  EXPECT_EQ(empty.MeasureContent({0, 1e9f, 0, 1e9f}), (Size{0, 0}));
}

TEST_F(ScrollLayout, ContentAndModesCanChange) {
  Viewer v = MakeViewer(2000);
  ScrollViewer& viewer = *v.viewer;
  viewer.ScrollTo(0, 1200);
  ASSERT_EQ(viewer.children.size(), 2u);
  EXPECT_EQ(viewer.children[0], v.content);
  EXPECT_EQ(viewer.children[1], viewer.bar);

  // The offset survives new content and is clamped at the next arrangement.
  auto shorter = ProbeElement::Make({200, 1000});
  viewer.ScrollBy(50);
  viewer.SetContent(shorter);
  EXPECT_EQ(viewer.pendingDelta, 0.0f);
  EXPECT_FLOAT_EQ(viewer.offsetY, 1200);
  v.LayOut();
  EXPECT_FLOAT_EQ(viewer.offsetY, 500);
  EXPECT_EQ(v.content->parent, nullptr);

  viewer.SetContent(nullptr);
  ASSERT_EQ(viewer.children.size(), 1u);
  EXPECT_EQ(viewer.children[0], viewer.bar);
  v.LayOut();
  EXPECT_EQ(viewer.offsetY, 0.0f);

  // Unknown modes count as 0; mode 0 brings the bar back.
  viewer.SetContent(ProbeElement::Make({200, 100}));
  viewer.SetScrollBarMode(1);
  v.LayOut();
  EXPECT_FALSE(viewer.bar->visible);
  viewer.SetScrollBarMode(7);
  EXPECT_EQ(viewer.barMode, 0);
  EXPECT_TRUE(viewer.bar->visible);
  EXPECT_TRUE(viewer.barShown);
}

// ---- Scrolling

TEST_F(ScrollLayout, WheelNotchesAnimateTowardsAClampedTarget) {
  Viewer v = MakeViewer(2000);
  ScrollViewer& viewer = *v.viewer;
  EXPECT_TRUE(viewer.OnPointerWheel(Wheel(-3)));
  EXPECT_FLOAT_EQ(viewer.motion.target, 144);
  EXPECT_TRUE(viewer.Scheduled());
  EXPECT_EQ(viewer.offsetY, 0.0f);

  AdvanceAllMotion(0.03);
  EXPECT_GT(viewer.offsetY, 0.0f);
  EXPECT_LT(viewer.offsetY, 144.0f);
  EXPECT_NE(viewer.dirtyFlags & kDirtyArrange, 0u);
  // A notch during the motion adds to its target.
  EXPECT_TRUE(viewer.OnPointerWheel(Wheel(-1)));
  EXPECT_FLOAT_EQ(viewer.motion.target, 192);
  for (int i = 0; i < 20; ++i) AdvanceAllMotion(0.016);
  EXPECT_FLOAT_EQ(viewer.offsetY, 192);
  EXPECT_FALSE(viewer.Scheduled());
  v.LayOut();
  EXPECT_FLOAT_EQ(v.content->bounds.y, 100 - 192);

  // Targets stop at the ends.
  EXPECT_TRUE(viewer.OnPointerWheel(Wheel(-1000)));
  EXPECT_FLOAT_EQ(viewer.motion.target, 1500);
  Drain();
  EXPECT_FLOAT_EQ(viewer.offsetY, 1500);
}

TEST_F(ScrollLayout, PreciseInputAndSwitchedOffMotionApplyAtOnce) {
  struct Case {
    const char* name;
    int animationSetting;
    PointerEvent event;
    float expected;
  };
  const Case cases[] = {
      {"pixel delta", 1, PixelWheel(-30), 30},
      {"pixel delta past the start", 1, PixelWheel(100), 0},
      {"notches without animations", 2, Wheel(-3), 144},
  };
  for (const Case& c : cases) {
    SetAnimationSetting(c.animationSetting);
    Viewer v = MakeViewer(2000);
    EXPECT_TRUE(v.viewer->OnPointerWheel(c.event)) << c.name;
    EXPECT_FLOAT_EQ(v.viewer->offsetY, c.expected) << c.name;
    EXPECT_FALSE(v.viewer->Scheduled()) << c.name;
  }
}

TEST_F(ScrollLayout, DirectScrollsStopTheWheelMotion) {
  struct Case {
    const char* name;
    std::function<void(ScrollViewer&)> act;
    float expected;  // offsetY after the next layout
  };
  const Case cases[] = {
      {"scroll to", [](ScrollViewer& s) { s.ScrollTo(0, 700); }, 700},
      {"scroll by", [](ScrollViewer& s) { s.ScrollBy(-10); }, 0},
      {"the bar", [](ScrollViewer& s) { s.bar->SetValue(900, true); }, 900},
      {"panning",
       [](ScrollViewer& s) {
         s.OnPointerDown(Button(3, {10, 300}));
       },
       0},
  };
  for (const Case& c : cases) {
    Viewer v = MakeViewer(2000);
    ASSERT_TRUE(v.viewer->OnPointerWheel(Wheel(-5)));
    ASSERT_TRUE(v.viewer->Scheduled());
    c.act(*v.viewer);
    EXPECT_FALSE(v.viewer->Scheduled()) << c.name;
    EXPECT_FALSE(v.viewer->motion.running) << c.name;
    v.LayOut();
    EXPECT_FLOAT_EQ(v.viewer->offsetY, c.expected) << c.name;
    v.viewer->OnPointerUp(Button(3, {}));
  }
}

TEST_F(ScrollLayout, ScrollByWaitsForTheNextArrangement) {
  Viewer v = MakeViewer(2000);
  ScrollViewer& viewer = *v.viewer;
  viewer.dirtyFlags = 0;
  for (float ignored : {0.005f, -0.005f, kNaN, kInf, -kInf}) {
    viewer.ScrollBy(ignored);
    EXPECT_EQ(viewer.pendingDelta, 0.0f);
  }
  EXPECT_EQ(viewer.dirtyFlags, 0u);

  viewer.ScrollBy(100);
  EXPECT_EQ(viewer.offsetY, 0.0f);
  EXPECT_EQ(viewer.dirtyFlags & (kDirtyMeasure | kDirtyArrange), kDirtyMeasure | kDirtyArrange);
  v.LayOut();
  EXPECT_FLOAT_EQ(viewer.offsetY, 100);
  EXPECT_EQ(viewer.pendingDelta, 0.0f);

  viewer.ScrollBy(3e38f);
  viewer.ScrollBy(3e38f);
  v.LayOut();
  EXPECT_FLOAT_EQ(viewer.offsetY, 1500);
}

TEST_F(ScrollLayout, TheBarMovesTheContentAndFollowsIt) {
  Viewer v = MakeViewer(2000);
  ScrollViewer& viewer = *v.viewer;
  EXPECT_EQ(viewer.bar->accessibleName, u"Vertical scroll bar");
  viewer.bar->SetValue(300, true);
  EXPECT_FLOAT_EQ(viewer.offsetY, 300);
  v.LayOut();
  EXPECT_FLOAT_EQ(v.content->bounds.y, 100 - 300);
  // A value mirrored without notification leaves the viewer alone.
  viewer.bar->SetValue(50, false);
  EXPECT_FLOAT_EQ(viewer.offsetY, 300);
  v.LayOut();
  EXPECT_FLOAT_EQ(viewer.bar->Value(), 300);
  // Scrolling mirrors into the bar at the arrangement.
  viewer.ScrollTo(0, 1000);
  v.LayOut();
  EXPECT_FLOAT_EQ(viewer.bar->Value(), 1000);
}

TEST_F(ScrollLayout, MiddleButtonPansTheContent) {
  Viewer v = MakeViewer(2000);
  ScrollViewer& viewer = *v.viewer;
  viewer.ScrollTo(0, 200);
  EXPECT_FALSE(viewer.OnPointerDown(Button(1, {10, 400})));
  EXPECT_FALSE(viewer.OnPointerMove(Button(0, {10, 300})));
  EXPECT_EQ(viewer.CursorAt({10, 400}), kCursorDefault);

  EXPECT_TRUE(viewer.OnPointerDown(Button(3, {10, 400})));
  EXPECT_TRUE(viewer.pressed);
  EXPECT_EQ(viewer.CursorAt({10, 400}), kCursorGrabbing);
  EXPECT_TRUE(viewer.OnPointerMove(Button(0, {10, 300})));
  EXPECT_FLOAT_EQ(viewer.offsetY, 300);
  EXPECT_TRUE(viewer.OnPointerMove(Button(0, {10, kNaN})));
  EXPECT_FLOAT_EQ(viewer.offsetY, 300);
  EXPECT_TRUE(viewer.OnPointerMove(Button(0, {10, -5000})));
  EXPECT_FLOAT_EQ(viewer.offsetY, 1500);
  EXPECT_TRUE(viewer.OnPointerUp(Button(1, {10, 0})));
  EXPECT_FALSE(viewer.panning);
  EXPECT_FALSE(viewer.pressed);
  EXPECT_EQ(viewer.CursorAt({10, 400}), kCursorDefault);
  EXPECT_FALSE(viewer.OnPointerUp(Button(3, {10, 0})));

  // Losing the pointer ends panning too.
  EXPECT_TRUE(viewer.OnPointerDown(Button(3, {10, 400})));
  EXPECT_TRUE(viewer.OnPointerCancel());
  EXPECT_FALSE(viewer.panning);
  EXPECT_FALSE(viewer.OnPointerCancel());
}

TEST_F(ScrollLayout, OffsetsFromOutsideStayFiniteAndInRange) {
  Viewer v = MakeViewer(2000);
  ScrollViewer& viewer = *v.viewer;
  viewer.ScrollTo(0, 400);
  viewer.ScrollTo(kNaN, kNaN);
  EXPECT_FLOAT_EQ(viewer.offsetY, 400);
  viewer.ScrollTo(kInf, kInf);
  EXPECT_FLOAT_EQ(viewer.offsetY, 1500);
  EXPECT_FLOAT_EQ(viewer.offsetX, 0);  // the content is narrower than the viewport
  viewer.ScrollTo(-kInf, -kInf);
  EXPECT_EQ(viewer.offsetY, 0.0f);

  PointerEvent odd = Wheel(kNaN);
  odd.pixelDeltaY = kInf;
  viewer.OnPointerWheel(odd);
  odd.precise = true;
  viewer.OnPointerWheel(odd);
  Drain();
  EXPECT_TRUE(std::isfinite(viewer.offsetY));
  EXPECT_GE(viewer.offsetY, 0.0f);
  EXPECT_LE(viewer.offsetY, 1500.0f);

  // Offsets written directly are re-clamped by the arrangement.
  viewer.offsetY = kNaN;
  viewer.offsetX = kInf;
  v.LayOut();
  EXPECT_EQ(viewer.offsetY, 0.0f);
  EXPECT_EQ(viewer.offsetX, 0.0f);
  EXPECT_TRUE(std::isfinite(v.content->bounds.y));
}

// ---- Revealing

TEST_F(ScrollLayout, RevealScrollsTheLeastDistance) {
  struct Case {
    const char* name;
    float start;  // offsetY before
    Rect target;
    float expected;
  };
  // The viewport runs from y 100 to 600.
  const Case cases[] = {
      {"below: bottoms aligned", 200, {0, 620, 10, 40}, 260},
      {"above: tops aligned", 200, {0, 50, 10, 40}, 150},
      {"inside: stays", 200, {0, 300, 10, 40}, 200},
      {"taller and overlapping: stays", 200, {0, 0, 10, 900}, 200},
      {"taller and below: tops aligned", 200, {0, 700, 10, 900}, 800},
      {"taller and above: bottoms aligned", 1200, {0, -1000, 10, 900}, 500},
      {"clamped to the range", 200, {0, -500, 10, 40}, 0},
      {"not a number: stays", 200, {0, kNaN, 10, 40}, 200},
      {"infinite: stays", 200, {0, 0, 10, kInf}, 200},
  };
  for (const Case& c : cases) {
    Viewer v = MakeViewer(2000);
    v.viewer->ScrollTo(0, c.start);
    v.viewer->ScrollRectIntoView(c.target);
    EXPECT_FLOAT_EQ(v.viewer->offsetY, c.expected) << c.name;
  }
}

TEST_F(ScrollLayout, BringIntoViewMovesEveryEnclosingViewer) {
  // An outer viewer 400 high over a column: 1000 of filler, an inner viewer
  // 200 high (over 500 of filler and the 40-high target) and 1000 more.
  auto outer = std::make_shared<ScrollViewer>();
  auto column = std::make_shared<StackPanel>(1);
  auto inner = std::make_shared<ScrollViewer>();
  inner->SetFixedSize(0, 200);
  auto innerColumn = std::make_shared<StackPanel>(1);
  auto target = ProbeElement::Make({50, 40});
  innerColumn->AddChild(ProbeElement::Make({50, 500}));
  innerColumn->AddChild(target);
  inner->SetContent(innerColumn);
  column->AddChild(ProbeElement::Make({50, 1000}));
  column->AddChild(inner);
  column->AddChild(ProbeElement::Make({50, 1000}));
  outer->SetContent(column);
  const Rect rect{0, 0, 300, 400};
  LayOut(*outer, rect);
  ASSERT_FLOAT_EQ(target->bounds.y, 1500);

  // A press inside the element does not scroll.
  BringIntoViewUnlessHit(target.get(), Point{10, 1510});
  EXPECT_EQ(inner->offsetY, 0.0f);
  EXPECT_EQ(outer->offsetY, 0.0f);

  BringIntoViewUnlessHit(target.get(), Point{10, 10});
  EXPECT_FLOAT_EQ(inner->offsetY, 340);
  // The outer viewer reveals the element where the inner scroll puts it.
  EXPECT_FLOAT_EQ(outer->offsetY, 800);
  LayOut(*outer, rect);
  EXPECT_FLOAT_EQ(target->bounds.Bottom(), 400);
  EXPECT_LE(inner->bounds.y, target->bounds.y);

  BringIntoView(nullptr);
  BringIntoViewUnlessHit(nullptr, std::nullopt);
}

// ---- Virtualised content

// A list of fixed-height rows that realises only the rows it is shown.
class RowList : public Element, public VirtualizedContent {
 public:
  explicit RowList(int rows) : rows_(rows) {}
  Size MeasureContent(const SizeConstraints&) override {
    ++measures;
    return {100, static_cast<float>(rows_) * kRowHeight};
  }
  void SetViewport(const Rect& value) override {
    viewport = value;
    ++viewportCalls;
  }
  void OnArrange(const Rect& content) override {
    ++arranges;
    const float top = std::max(viewport.y, content.y) - content.y;
    const float bottom = std::min(viewport.Bottom(), content.Bottom()) - content.y;
    firstRow = static_cast<int>(std::floor(top / kRowHeight));
    rowCount = bottom > top ? static_cast<int>(std::ceil(bottom / kRowHeight)) - firstRow : 0;
    realised += rowCount;
  }
  static constexpr float kRowHeight = 20;
  Rect viewport;
  int viewportCalls = 0;
  int measures = 0;
  int arranges = 0;
  int firstRow = 0;
  int rowCount = 0;
  long realised = 0;

 private:
  int rows_;
};

TEST_F(ScrollLayout, VirtualizedContentIsToldWhatIsVisible) {
  auto viewer = std::make_shared<ScrollViewer>();
  auto list = std::make_shared<RowList>(1000000);
  viewer->SetContent(list);
  LayOut(*viewer, kRect);
  EXPECT_EQ(list->viewportCalls, 1);
  EXPECT_EQ(list->viewport, viewer->ViewportRect());
  EXPECT_EQ(list->firstRow, 0);
  EXPECT_EQ(list->rowCount, 25);

  viewer->ScrollTo(0, 50010);
  LayOut(*viewer, kRect);
  EXPECT_EQ(list->viewport, (Rect{0, 100, 280, 500}));
  EXPECT_EQ(list->firstRow, 2500);
  EXPECT_EQ(list->rowCount, 26);

  // A wheel animation re-arranges each frame; only visible rows are touched.
  list->realised = 0;
  const int arrangesBefore = list->arranges;
  viewer->OnPointerWheel(Wheel(-10));
  int frames = 0;
  while (viewer->Scheduled() && frames < 100) {
    AdvanceAllMotion(0.016);
    viewer->Arrange(kRect);
    ++frames;
  }
  EXPECT_EQ(list->arranges - arrangesBefore, frames);
  EXPECT_LE(list->realised, static_cast<long>(frames) * 26);
  EXPECT_EQ(list->firstRow, (50010 + 480) / 20);
}

// ---- ScrollArea

class AreaHost : public Element {
 public:
  ScrollArea area;
};

TEST_F(ScrollLayout, ScrollAreaPlacesItsBarAlongOneEdge) {
  struct Case {
    const char* name;
    int axis;
    float content;
    float viewport;
    Rect bar;
    Rect rest;
  };
  const Rect host{10, 20, 200, 100};
  const Case cases[] = {
      {"vertical", 1, 300, 100, {198, 20, 12, 100}, {10, 20, 188, 100}},
      {"horizontal", 0, 300, 200, {10, 108, 200, 12}, {10, 20, 200, 88}},
      {"nothing to scroll", 1, 100.4f, 100, {}, host},
  };
  for (const Case& c : cases) {
    auto owner = std::make_shared<AreaHost>();
    ScrollArea& area = owner->area;
    area.Attach(owner.get(), c.axis);
    ASSERT_EQ(owner->children.size(), 1u) << c.name;
    EXPECT_EQ(owner->children[0], area.bar) << c.name;
    EXPECT_EQ(area.bar->Orientation(), c.axis == 1 ? 0 : 1) << c.name;
    area.SetExtent(c.content, c.viewport);
    const Rect rest = area.Layout(host);
    EXPECT_EQ(rest, c.rest) << c.name;
    EXPECT_EQ(area.ViewportRect(host), c.rest) << c.name;
    EXPECT_EQ(area.bar->visible, area.IsScrollable()) << c.name;
    if (area.IsScrollable()) {
      EXPECT_EQ(area.bar->bounds, c.bar) << c.name;
      EXPECT_TRUE(area.HitsBar({c.bar.x + 1, c.bar.y + 1})) << c.name;
    }
    EXPECT_FALSE(area.HitsBar({host.x + 1, host.y + 1})) << c.name;
  }
}

TEST_F(ScrollLayout, ScrollAreaReportsOnlyTheUsersMoves) {
  auto owner = std::make_shared<AreaHost>();
  ScrollArea& area = owner->area;
  EXPECT_EQ(area.Value(), 0.0f);
  EXPECT_FALSE(area.IsScrollable());
  EXPECT_EQ(area.Layout({0, 0, 50, 50}), (Rect{0, 0, 50, 50}));
  area.SetValue(5, true);  // no bar yet: nothing

  std::vector<float> reports;
  area.onScroll = [&](float value) { reports.push_back(value); };
  area.Attach(owner.get(), 1);
  area.SetExtent(1000, 100);
  area.SetValue(120, false);
  EXPECT_FLOAT_EQ(area.Value(), 120);
  area.SetValue(5000, true);
  EXPECT_FLOAT_EQ(area.Value(), 900);
  area.bar->SetValue(300, true);  // as the user would
  EXPECT_EQ(reports, (std::vector<float>{900, 300}));

  area.SetLineStep(0.2f);
  EXPECT_EQ(area.bar->lineStep, 1.0f);
  area.SetLineStep(kNaN);
  EXPECT_EQ(area.bar->lineStep, 1.0f);
  area.SetLineStep(30);
  EXPECT_EQ(area.bar->lineStep, 30.0f);

  // Attaching again moves the area to a new bar and host.
  auto other = std::make_shared<AreaHost>();
  area.Attach(other.get(), 0);
  EXPECT_TRUE(owner->children.empty());
  ASSERT_EQ(other->children.size(), 1u);
}

TEST_F(ScrollLayout, BarsOutlivingTheirOwnersCallNothing) {
  auto host = std::make_shared<Element>();
  std::shared_ptr<ScrollBar> bar;
  {
    ScrollArea area;
    area.onScroll = [](float) { FAIL() << "the area is gone"; };
    area.Attach(host.get(), 1);
    bar = area.bar;
  }
  bar->SetExtent(100, 10);
  bar->SetValue(50, true);

  std::shared_ptr<ScrollBar> viewerBar;
  {
    ScrollViewer viewer;
    viewerBar = viewer.bar;
  }
  viewerBar->SetExtent(100, 10);
  viewerBar->SetValue(50, true);
  EXPECT_FLOAT_EQ(viewerBar->Value(), 50);
}

// ---- ScrollBar

TEST_F(ScrollLayout, ScrollBarKeepsItsValueInRange) {
  ScrollBar bar(0);
  std::vector<float> notified;
  bar.onValueChanged = [&](float v) { notified.push_back(v); };
  bar.SetValue(10, true);  // no range yet
  EXPECT_EQ(bar.Value(), 0.0f);
  bar.SetExtent(1000, 200);
  EXPECT_FLOAT_EQ(bar.Range(), 800);
  EXPECT_TRUE(bar.IsScrollable());
  bar.SetValue(900, true);
  bar.SetValue(900, true);  // unchanged: no second call
  bar.SetValue(kNaN, true);
  bar.ScrollBy(-100, false);
  bar.ScrollByPages(-1, true);
  EXPECT_EQ(notified, (std::vector<float>{800, 500}));
  // A smaller range clamps the value without telling anyone.
  bar.SetExtent(400, 200);
  EXPECT_FLOAT_EQ(bar.Value(), 200);
  bar.SetExtent(-5, kNaN);
  EXPECT_EQ(bar.ContentLength(), 0.0f);
  EXPECT_EQ(bar.ViewportLength(), 0.0f);
  EXPECT_EQ(bar.Value(), 0.0f);
  EXPECT_EQ(notified.size(), 2u);
  EXPECT_EQ(bar.MeasureContent({0, 1e9f, 0, 1e9f}), (Size{12, 0}));
  EXPECT_EQ(ScrollBar(1).MeasureContent({0, 1e9f, 0, 1e9f}), (Size{0, 12}));
  EXPECT_EQ(ScrollBar(1).accessibleName, u"Horizontal scroll bar");
}

TEST_F(ScrollLayout, ScrollBarSurvivesACallbackThatDropsIt) {
  auto holder = std::make_shared<Element>();
  auto bar = std::make_shared<ScrollBar>(0);
  holder->AddChild(bar);
  bar->SetExtent(100, 10);
  std::weak_ptr<ScrollBar> watch = bar;
  bar->onValueChanged = [&](float) {
    holder->RemoveAllChildren();
    bar.reset();
  };
  ScrollBar* raw = bar.get();
  raw->SetValue(20, true);
  EXPECT_TRUE(watch.expired());
}

// ---- Splitter

TEST_F(ScrollLayout, SplitterDividesByRatioWithinPaneMinimums) {
  struct Case {
    const char* name;
    int orientation;
    float ratio;
    Rect rect;
    Rect first;
    Rect handle;
    Rect second;
  };
  const Case cases[] = {
      {"stacked, a quarter",
       1,
       0.25f,
       {0, 0, 300, 600},
       {0, 0, 300, 147.5f},
       {0, 147.5f, 300, 5},
       {0, 152.5f, 300, 447.5f}},
      {"stacked, the smallest ratio",
       1,
       0.05f,
       {0, 0, 300, 600},
       {0, 0, 300, 120},
       {0, 120, 300, 5},
       {0, 125, 300, 475}},
      {"stacked, the largest ratio",
       1,
       0.95f,
       {0, 0, 300, 600},
       {0, 0, 300, 475},
       {0, 475, 300, 5},
       {0, 480, 300, 120}},
      {"stacked, too low for the ratio",
       1,
       0.25f,
       {0, 0, 300, 200},
       {0, 0, 300, 120},
       {0, 120, 300, 5},
       {0, 125, 300, 75}},
      {"side by side, half",
       0,
       0.5f,
       {10, 20, 600, 100},
       {10, 20, 297.5f, 100},
       {307.5f, 20, 5, 100},
       {312.5f, 20, 297.5f, 100}},
  };
  for (const Case& c : cases) {
    Splitter splitter(c.orientation);
    auto first = ProbeElement::Make({1, 1});
    auto second = ProbeElement::Make({1, 1});
    splitter.SetSecondPane(second);
    splitter.SetFirstPane(first);
    ASSERT_EQ(splitter.children.size(), 2u);
    EXPECT_EQ(splitter.children[0], first);
    splitter.SetRatio(c.ratio);
    LayOut(splitter, c.rect);
    EXPECT_EQ(first->bounds, c.first) << c.name;
    EXPECT_EQ(splitter.handleRect, c.handle) << c.name;
    EXPECT_EQ(second->bounds, c.second) << c.name;
    // Panes are measured to their exact rectangles.
    EXPECT_FLOAT_EQ(second->lastConstraints.minHeight, c.second.height) << c.name;
  }
}

TEST_F(ScrollLayout, SplitterWithMissingPanes) {
  Splitter splitter(0);
  EXPECT_EQ(splitter.MeasureContent({0, 1e9f, 0, 1e9f}), (Size{400, 300}));
  EXPECT_EQ(splitter.MeasureContent({0, 250, 0, 150}), (Size{250, 150}));
  auto only = ProbeElement::Make({1, 1});
  splitter.SetSecondPane(only);
  LayOut(splitter, {5, 5, 400, 300});
  EXPECT_EQ(only->bounds, (Rect{5, 5, 400, 300}));
  EXPECT_EQ(splitter.handleRect, (Rect{}));
  EXPECT_FALSE(splitter.OnPointerDown(Button(1, {5, 5})));

  RecordingPainter painter;
  ScopedPainter scoped(&painter);
  Renderer renderer;
  splitter.PaintOverlay(renderer);
  EXPECT_TRUE(painter.parts.empty());
}

TEST_F(ScrollLayout, SplitterHandleDragsWithinTheRatioLimits) {
  Splitter splitter(1);
  splitter.SetFirstPane(ProbeElement::Make({1, 1}));
  splitter.SetSecondPane(ProbeElement::Make({1, 1}));
  const Rect rect{0, 100, 300, 600};
  LayOut(splitter, rect);
  EXPECT_EQ(splitter.CursorAt({10, 250}), kCursorResizeVertical);
  EXPECT_EQ(splitter.CursorAt({10, 400}), kCursorArrow);
  EXPECT_FALSE(splitter.OnPointerDown(Button(1, {10, 400})));
  EXPECT_FALSE(splitter.OnPointerDown(Button(3, {10, 250})));
  EXPECT_FALSE(splitter.OnPointerMove(Button(0, {10, 400})));

  ASSERT_TRUE(splitter.OnPointerDown(Button(1, {10, 250})));
  EXPECT_TRUE(splitter.dragging);
  EXPECT_TRUE(splitter.pressed);
  EXPECT_EQ(splitter.CursorAt({10, 600}), kCursorResizeVertical);
  struct Step {
    float y;
    float ratio;
  };
  const Step steps[] = {{400, 0.5f}, {-500, 0.05f}, {5000, 0.95f}, {kNaN, 0.95f}, {kInf, 0.95f}, {250, 0.25f}};
  for (const Step& s : steps) {
    EXPECT_TRUE(splitter.OnPointerMove(Button(0, {10, s.y})));
    EXPECT_FLOAT_EQ(splitter.ratio, s.ratio) << "pointer at " << s.y;
  }
  EXPECT_FALSE(splitter.OnPointerUp(Button(3, {10, 250})));
  EXPECT_TRUE(splitter.OnPointerUp(Button(1, {10, 250})));
  EXPECT_FALSE(splitter.dragging);
  EXPECT_FALSE(splitter.pressed);

  // Losing the pointer mid-drag ends the drag.
  ASSERT_TRUE(splitter.OnPointerDown(Button(1, {10, 250})));
  EXPECT_TRUE(splitter.OnPointerCancel());
  EXPECT_FALSE(splitter.dragging);
  EXPECT_FALSE(splitter.OnPointerCancel());

  splitter.SetRatio(kNaN);
  EXPECT_FLOAT_EQ(splitter.ratio, 0.25f);
  splitter.SetRatio(-kInf);
  EXPECT_FLOAT_EQ(splitter.ratio, 0.05f);
  Splitter sideways(0);
  EXPECT_EQ(sideways.CursorAt({0, 0}), kCursorArrow);
}

TEST_F(ScrollLayout, SplitterPaintsItsHandleThroughTheChromePainter) {
  RecordingPainter painter;
  ScopedPainter scoped(&painter);
  Renderer renderer;
  for (int orientation : {0, 1}) {
    Splitter splitter(orientation);
    splitter.SetFirstPane(ProbeElement::Make({1, 1}));
    splitter.SetSecondPane(ProbeElement::Make({1, 1}));
    LayOut(splitter, {0, 0, 600, 600});
    painter.parts.clear();
    painter.states.clear();
    splitter.PaintOverlay(renderer);
    splitter.OnPointerDown(Button(1, {splitter.handleRect.x + 1, splitter.handleRect.y + 1}));
    splitter.PaintOverlay(renderer);
    ASSERT_EQ(painter.parts.size(), 2u);
    EXPECT_EQ(static_cast<int>(painter.parts[0]), 7);
    const ChromeState& normal = painter.states[0];
    const ChromeState& dragged = painter.states[1];
    EXPECT_EQ(normal.rect, splitter.handleRect);
    EXPECT_EQ(normal.flags, 0);
    EXPECT_EQ(dragged.flags, kChromePressed);
    // A vertical line for side-by-side panes, a horizontal one otherwise.
    EXPECT_EQ(normal.variant, orientation == 0 ? 2 : 1);
    EXPECT_EQ(normal.strokeWidth, 0.0f);
    EXPECT_NE(normal.fill, dragged.fill);
  }
}

}  // namespace
}  // namespace qz::ui
