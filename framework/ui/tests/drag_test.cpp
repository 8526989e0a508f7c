#include "ui/drag.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "testing/test_window.h"
#include "ui/element.h"
#include "ui/render/display_list.h"
#include "ui/render/renderer.h"

namespace qz::ui {
namespace {

using Log = std::vector<std::string>;

// An element that logs the drag operations it receives as "name:operation"
// and answers as configured.
class DragProbe : public Element {
 public:
  static std::shared_ptr<DragProbe> Make(std::string name, Rect area, Log* log) {
    auto e = std::make_shared<DragProbe>();
    e->name = std::move(name);
    e->bounds = area;
    e->log = log;
    return e;
  }

  bool OnDragEnter(const DragEvent& event) override {
    Record("enter", event);
    if (onEnter) onEnter();
    return accepts;
  }
  int OnDragOver(const DragEvent& event) override {
    Record("over", event);
    if (onOver) onOver();
    return effect;
  }
  void OnDragLeave() override {
    log->push_back(name + ":leave");
    if (onLeave) onLeave();
  }
  bool OnDrop(const DragEvent& event) override {
    Record("drop", event);
    if (onDrop) onDrop();
    return handles;
  }

  std::string name;
  Log* log = nullptr;
  bool accepts = false;
  int effect = 0;
  bool handles = true;
  std::function<void()> onEnter, onOver, onLeave, onDrop;
  Point lastPosition;
  std::uint32_t lastModifiers = 0;
  std::string lastFormat;

 private:
  void Record(const char* operation, const DragEvent& event) {
    log->push_back(name + ":" + operation);
    lastPosition = event.position;
    lastModifiers = event.modifiers;
    lastFormat = event.payload ? event.payload->format : "(none)";
  }
};

DragPayload PayloadOf(std::string format) {
  DragPayload payload;
  payload.format = std::move(format);
  payload.object = std::make_shared<int>(7);
  return payload;
}

// root (0,0,200,200) holds panel (0,0,200,100) with leaf (0,0,50,50), and
// other (0,100,200,100). Nothing accepts until a test says so; a session is
// running.
class DragTargets : public ::testing::Test {
 public:
  void SetUp() override {
    root->AddChild(panel);
    panel->AddChild(leaf);
    root->AddChild(other);
    session.Begin(PayloadOf("clip"), nullptr, {1, 1});
  }

  Log Take() { return std::exchange(log, {}); }

  Log log;
  DragSession session;
  std::shared_ptr<DragProbe> root = DragProbe::Make("root", {0, 0, 200, 200}, &log);
  std::shared_ptr<DragProbe> panel = DragProbe::Make("panel", {0, 0, 200, 100}, &log);
  std::shared_ptr<DragProbe> leaf = DragProbe::Make("leaf", {0, 0, 50, 50}, &log);
  std::shared_ptr<DragProbe> other = DragProbe::Make("other", {0, 100, 200, 100}, &log);
};

TEST_F(DragTargets, RefusingLeafIsPassedEverySearchAndTheAcceptingPanelIsKept) {
  panel->accepts = true;
  panel->effect = 1;
  EXPECT_EQ(session.DragOver(root.get(), {10, 10}, 0), DropEffect::Copy);
  EXPECT_EQ(Take(), (Log{"leaf:enter", "leaf:over", "leaf:leave", "panel:enter", "panel:over"}));
  EXPECT_EQ(session.CurrentTarget(), panel.get());
  EXPECT_EQ(session.LastEffect(), DropEffect::Copy);

  EXPECT_EQ(session.DragOver(root.get(), {12, 12}, 0), DropEffect::Copy);
  EXPECT_EQ(Take(), (Log{"leaf:enter", "leaf:over", "leaf:leave", "panel:over"}));
}

TEST_F(DragTargets, EventsCarryPositionModifiersAndThePayload) {
  panel->accepts = true;
  session.DragOver(root.get(), {60, 20}, kModCtrl | kModAlt);
  EXPECT_EQ(panel->lastPosition, (Point{60, 20}));
  EXPECT_EQ(panel->lastModifiers, kModCtrl | kModAlt);
  EXPECT_EQ(panel->lastFormat, "clip");
  EXPECT_EQ(session.Payload().format, "clip");
  EXPECT_EQ(session.Position(), (Point{60, 20}));
}

TEST_F(DragTargets, ATargetAnsweringNoEffectStaysTheTarget) {
  struct Case {
    const char* name;
    bool acceptsFirst;
    int effectFirst;
    int effectLater;
    DropEffect first;
  };
  const Case cases[] = {
      {"accepted, then refuses the effect", true, 2, 0, DropEffect::Move},
      {"entered with true but never an effect", true, 0, 0, DropEffect::None},
      {"no enter but an effect", false, 3, 0, DropEffect::Link},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.Begin(PayloadOf("clip"), nullptr, {});
    other->accepts = c.acceptsFirst;
    other->effect = c.effectFirst;
    EXPECT_EQ(session.DragOver(root.get(), {20, 150}, 0), c.first);
    EXPECT_EQ(session.CurrentTarget(), other.get());

    other->accepts = false;
    other->effect = c.effectLater;
    Take();
    EXPECT_EQ(session.DragOver(root.get(), {25, 150}, 0), DropEffect::None);
    EXPECT_EQ(Take(), (Log{"other:over"}));
    EXPECT_EQ(session.CurrentTarget(), other.get());
    EXPECT_EQ(session.LastEffect(), DropEffect::None);
  }
}

TEST_F(DragTargets, MovingToAnotherAcceptingElementLeavesTheOldOneAfterTheNewOneAnswered) {
  panel->accepts = true;
  other->accepts = true;
  other->effect = 2;
  session.DragOver(root.get(), {100, 50}, 0);
  Take();
  EXPECT_EQ(session.DragOver(root.get(), {100, 150}, 0), DropEffect::Move);
  EXPECT_EQ(Take(), (Log{"other:enter", "other:over", "panel:leave"}));
  EXPECT_EQ(session.CurrentTarget(), other.get());
}

TEST_F(DragTargets, NothingAcceptingClearsTheTargetWithALeave) {
  panel->accepts = true;
  session.DragOver(root.get(), {100, 50}, 0);
  Take();
  EXPECT_EQ(session.DragOver(root.get(), {100, 150}, 0), DropEffect::None);
  EXPECT_EQ(Take(),
            (Log{"other:enter", "other:over", "other:leave", "root:enter", "root:over", "root:leave", "panel:leave"}));
  EXPECT_EQ(session.CurrentTarget(), nullptr);
  EXPECT_TRUE(session.IsActive());
}

TEST_F(DragTargets, ATargetRemovedOrDestroyedBetweenMovesIsForgottenSilently) {
  struct Case {
    const char* name;
    bool destroy;
  };
  for (const Case c : {Case{"removed from the tree", false}, Case{"destroyed", true}}) {
    SCOPED_TRACE(c.name);
    auto extra = DragProbe::Make("extra", {150, 0, 50, 50}, &log);
    extra->accepts = true;
    panel->AddChild(extra);
    session.DragOver(root.get(), {160, 10}, 0);
    ASSERT_EQ(session.CurrentTarget(), extra.get());
    Take();

    panel->RemoveChild(extra.get());
    if (c.destroy) extra.reset();
    session.DropStaleTarget(root.get());
    EXPECT_EQ(session.CurrentTarget(), nullptr);
    EXPECT_EQ(session.LastEffect(), DropEffect::None);
    session.DragOver(root.get(), {160, 10}, 0);
    EXPECT_EQ(Take(), (Log{"panel:enter", "panel:over", "panel:leave", "root:enter", "root:over", "root:leave"}));
  }
}

TEST_F(DragTargets, DropOnATargetSendsDropThenLeaveAndEndsTheSession) {
  panel->accepts = true;
  session.DragOver(root.get(), {100, 50}, 0);
  Take();
  bool endedElsewhere = true;
  EXPECT_TRUE(session.Drop(root.get(), {110, 60}, kModShift, &endedElsewhere));
  EXPECT_FALSE(endedElsewhere);
  EXPECT_EQ(Take(), (Log{"panel:over", "panel:drop", "panel:leave"}));
  EXPECT_EQ(panel->lastModifiers, kModShift);
  EXPECT_FALSE(session.IsActive());
  EXPECT_EQ(session.Position(), (Point{110, 60}));
  EXPECT_EQ(session.Payload().format, "");
  EXPECT_EQ(session.CurrentTarget(), nullptr);
}

TEST_F(DragTargets, DropWithoutATargetEndsTheSessionUnhandled) {
  bool endedElsewhere = true;
  EXPECT_FALSE(session.Drop(root.get(), {100, 150}, 0, &endedElsewhere));
  EXPECT_FALSE(endedElsewhere);
  EXPECT_FALSE(session.IsActive());
  EXPECT_FALSE(session.Drop(root.get(), {100, 150}, 0, &endedElsewhere));  // no session: neutral
}

TEST_F(DragTargets, ADropThatBeginsANewDragLeavesItRunning) {
  panel->accepts = true;
  panel->onDrop = [&] { session.Begin(PayloadOf("follow-up"), nullptr, {5, 5}); };
  bool endedElsewhere = false;
  EXPECT_TRUE(session.Drop(root.get(), {100, 50}, 0, &endedElsewhere));
  EXPECT_TRUE(endedElsewhere);
  EXPECT_TRUE(session.IsActive());
  EXPECT_EQ(session.Payload().format, "follow-up");
  EXPECT_EQ(session.SessionsBegun(), 2u);
  EXPECT_EQ(session.CurrentTarget(), nullptr);
  EXPECT_EQ(Take(), (Log{"panel:enter", "panel:over", "panel:drop"}));
}

TEST_F(DragTargets, SessionsEndedDuringACallbackStopTheOperation) {
  struct Case {
    const char* name;
    std::function<std::function<void()>&(DragTargets&)> hook;
    Log expected;
  };
  const Case cases[] = {
      {"during enter", [](DragTargets& t) -> std::function<void()>& { return t.leaf->onEnter; }, {"leaf:enter"}},
      {"during over",
       [](DragTargets& t) -> std::function<void()>& { return t.leaf->onOver; },
       {"leaf:enter", "leaf:over"}},
      {"during leave",
       [](DragTargets& t) -> std::function<void()>& { return t.leaf->onLeave; },
       {"leaf:enter", "leaf:over", "leaf:leave"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.Begin(PayloadOf("clip"), nullptr, {});
    panel->accepts = true;
    c.hook(*this) = [&] { session.End(); };
    Take();
    EXPECT_EQ(session.DragOver(root.get(), {10, 10}, 0), DropEffect::None);
    EXPECT_EQ(Take(), c.expected);
    EXPECT_FALSE(session.IsActive());
    bool endedElsewhere = false;
    session.Begin(PayloadOf("clip"), nullptr, {});
    EXPECT_FALSE(session.Drop(root.get(), {10, 10}, 0, &endedElsewhere));
    EXPECT_TRUE(endedElsewhere);
    c.hook(*this) = nullptr;
  }
}

TEST_F(DragTargets, BeginDuringASessionSendsTheOldTargetNothing) {
  panel->accepts = true;
  session.DragOver(root.get(), {100, 50}, 0);
  Take();
  const std::uint64_t before = session.SessionsBegun();
  session.Begin(PayloadOf("next"), nullptr, {3, 4});
  EXPECT_EQ(session.SessionsBegun(), before + 1);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(session.CurrentTarget(), nullptr);
  EXPECT_EQ(session.Position(), (Point{3, 4}));
}

TEST_F(DragTargets, LeaveEndsTheSessionAndTellsTheTarget) {
  panel->accepts = true;
  session.DragOver(root.get(), {100, 50}, 0);
  Take();
  panel->onLeave = [&] { EXPECT_FALSE(session.IsActive()); };  // already ended when told
  session.Leave(root.get());
  EXPECT_EQ(Take(), (Log{"panel:leave"}));
  EXPECT_FALSE(session.IsActive());
  session.Leave(root.get());  // no session: nothing
  EXPECT_TRUE(Take().empty());
}

TEST_F(DragTargets, ANullRootFindsNothingAndDropsTheTargetSilently) {
  panel->accepts = true;
  panel->effect = 1;
  session.DragOver(root.get(), {100, 50}, 0);
  Take();
  EXPECT_EQ(session.DragOver(nullptr, {100, 50}, 0), DropEffect::None);
  EXPECT_TRUE(Take().empty());
  EXPECT_EQ(session.CurrentTarget(), nullptr);
  EXPECT_FALSE(session.Drop(nullptr, {100, 50}, 0));
  EXPECT_FALSE(session.IsActive());
}

TEST_F(DragTargets, TheSearchStaysInsideTheGivenRoot) {
  root->accepts = true;  // above the subtree the session works on
  EXPECT_EQ(session.DragOver(panel.get(), {10, 10}, 0), DropEffect::None);
  EXPECT_EQ(Take(), (Log{"leaf:enter", "leaf:over", "leaf:leave", "panel:enter", "panel:over", "panel:leave"}));
  EXPECT_EQ(session.CurrentTarget(), nullptr);
}

TEST_F(DragTargets, PositionsThatAreNotFiniteKeepTheLastOneAndHugeOnesAreClamped) {
  panel->accepts = true;
  session.DragOver(root.get(), {30, 40}, 0);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  session.DragOver(root.get(), {nan, nan}, 0);
  EXPECT_EQ(session.Position(), (Point{30, 40}));
  EXPECT_EQ(panel->lastPosition, (Point{30, 40}));
  session.DragOver(root.get(), {std::numeric_limits<float>::infinity(), -1e30f}, 0);
  EXPECT_EQ(session.Position(), (Point{1e6f, -1e6f}));
}

TEST_F(DragTargets, DestroyingTheSessionSendsNothing) {
  panel->accepts = true;
  {
    DragSession local;
    local.Begin(PayloadOf("clip"), nullptr, {});
    local.DragOver(root.get(), {100, 50}, 0);
    Take();
  }
  EXPECT_TRUE(Take().empty());
}

TEST(DragSessionIdle, OperationsWithoutASessionAreNeutral) {
  DragSession session;
  auto root = DragProbe::Make("root", {0, 0, 10, 10}, nullptr);
  EXPECT_FALSE(session.IsActive());
  EXPECT_EQ(session.DragOver(root.get(), {1, 1}, 0), DropEffect::None);
  EXPECT_FALSE(session.Drop(root.get(), {1, 1}, 0));
  session.Leave(root.get());
  session.End();
  EXPECT_EQ(session.Position(), (Point{0, 0}));
  EXPECT_EQ(session.Payload().format, "");
  EXPECT_EQ(session.Payload().object, nullptr);
  EXPECT_EQ(session.LastEffect(), DropEffect::None);
  EXPECT_EQ(session.SessionsBegun(), 0u);
}

TEST(DragSessionGhost, TheGhostPaintsAtTheDragPositionUntilTheSessionEnds) {
  DragSession session;
  render::DisplayList list;
  Renderer renderer;
  renderer.BeginRecording(&list);
  session.PaintGhost(renderer);  // no session

  session.Begin(PayloadOf("clip"),
                [](Renderer& r, Point p) {
                  r.FillRect({p.x, p.y, 10, 10}, {1, 1, 1, 1});
                },
                {40, 50});
  session.PaintGhost(renderer);
  session.DragOver(nullptr, {70, 80}, 0);
  session.PaintGhost(renderer);
  session.End();
  session.PaintGhost(renderer);
  session.Begin(PayloadOf("clip"), nullptr, {1, 1});  // no painter
  session.PaintGhost(renderer);

  ASSERT_EQ(list.Commands().size(), 2u);
  EXPECT_EQ(list.Commands()[0].rect, (Rect{40, 50, 10, 10}));
  EXPECT_EQ(list.Commands()[1].rect, (Rect{70, 80, 10, 10}));
}

TEST(DragHelpers, ThresholdIsStrictlyGreater) {
  struct Case {
    Point a, b;
    float distance;
    bool exceeds;
  };
  const Case cases[] = {
      {{0, 0}, {4, 0}, 4, false},     {{0, 0}, {4.01f, 0}, 4, true}, {{10, 10}, {7, 6}, 5, false},  // exactly 5 away
      {{10, 10}, {7, 5.9f}, 5, true}, {{0, 0}, {0, 0}, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ExceedsDragThreshold(c.a, c.b, c.distance), c.exceeds) << c.b.x << "," << c.b.y;
  }
}

TEST(DragHelpers, RectFromPointsSpansEitherOrder) {
  EXPECT_EQ(RectFromPoints({10, 20}, {4, 30}), (Rect{4, 20, 6, 10}));
  EXPECT_EQ(RectFromPoints({4, 30}, {10, 20}), (Rect{4, 20, 6, 10}));
  EXPECT_EQ(RectFromPoints({3, 3}, {3, 3}), (Rect{3, 3, 0, 0}));
}

TEST(DragAutoScroll, StepsGrowWithTheSquareOfTheDepthIntoTheEdgeBand) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const double depth = 19.0 / 24.0;
  struct Case {
    const char* name;
    Rect viewport;
    Point pointer;
    double elapsed;
    int axes;
    Point step;
  };
  const Case cases[] = {
      {"near the left edge", {0, 0, 200, 100}, {5, 50}, 0.016, 3, {float(-depth * depth * 1200 * 0.016), 0}},
      {"elapsed capped at 0.05 s", {0, 0, 200, 100}, {5, 50}, 0.2, 3, {float(-depth * depth * 1200 * 0.05), 0}},
      {"beyond the edge", {0, 0, 200, 100}, {-10, 50}, 0.016, 3, {-1200 * 0.016f, 0}},
      {"near the right edge", {0, 0, 200, 100}, {195, 50}, 0.016, 1, {float(depth * depth * 1200 * 0.016), 0}},
      {"near the bottom edge", {0, 0, 200, 100}, {100, 95}, 0.016, 2, {0, float(depth * depth * 1200 * 0.016)}},
      {"a corner on both axes", {10, 10, 100, 100}, {10, 110}, 0.01, 3, {-12, 12}},
      {"horizontal only ignores y", {0, 0, 200, 100}, {100, 2}, 0.016, 1, {0, 0}},
      {"the middle", {0, 0, 200, 100}, {100, 50}, 0.016, 3, {0, 0}},
      {"narrow range: the start edge wins",
       {0, 0, 40, 100},
       {20, 50},
       0.01,
       1,
       {float(-(4.0 / 24) * (4.0 / 24) * 12), 0}},
      {"no axes", {0, 0, 200, 100}, {5, 50}, 0.016, 0, {0, 0}},
      {"empty viewport", {0, 0, 0, 100}, {5, 50}, 0.016, 3, {0, 0}},
      {"no time", {0, 0, 200, 100}, {5, 50}, 0.0, 3, {0, 0}},
      {"negative time", {0, 0, 200, 100}, {5, 50}, -1.0, 3, {0, 0}},
      {"time not a number", {0, 0, 200, 100}, {5, 50}, double(nan), 3, {0, 0}},
      {"pointer not a number", {0, 0, 200, 100}, {nan, nan}, 0.016, 3, {0, 0}},
      {"pointer infinitely far", {0, 0, 200, 100}, {inf, -inf}, 0.016, 3, {1200 * 0.016f, -1200 * 0.016f}},
      {"viewport not finite", {-inf, 0, inf, 100}, {5, 50}, 0.016, 3, {0, 0}},
      {"viewport size not a number", {0, 0, nan, 100}, {5, 50}, 0.016, 3, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Point step = c.viewport.AutoScrollDelta(c.pointer, c.elapsed, c.axes);
    EXPECT_NEAR(step.x, c.step.x, 1e-3);
    EXPECT_NEAR(step.y, c.step.y, 1e-3);
  }
  const Rect viewport{0, 0, 200, 100};
  EXPECT_NEAR(viewport.AutoScrollDelta({5, 50}, 0.016, 3).x, -12.03, 0.01);
}

TEST(DragHelpers, TheMarqueeIsAFaintFillADarkOutlineAndLightDashes) {
  render::DisplayList list;
  Renderer renderer;
  renderer.BeginRecording(&list);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (const Rect empty : {Rect{5, 5, 0, 10}, Rect{5, 5, 10, -1}, Rect{nan, 5, 10, 10}, Rect{5, 5, nan, 10}}) {
    PaintMarquee(renderer, empty);
  }
  EXPECT_TRUE(list.Commands().empty());

  PaintMarquee(renderer, RectFromPoints({60, 40}, {10, 20}));
  const Theme& theme = CurrentTheme();
  Color fill = theme.highlightAccent;
  fill.a = 0.12f;
  const auto& commands = list.Commands();
  ASSERT_GE(commands.size(), 6u);
  EXPECT_EQ(commands[0].rect, (Rect{10, 20, 50, 20}));
  EXPECT_EQ(commands[0].color, PackColor(fill));
  EXPECT_EQ(commands[0].stroke, 0);
  EXPECT_EQ(commands[1].color, PackColor(theme.overlayTextBackground));
  EXPECT_EQ(commands[1].stroke, 1);
  for (std::size_t i = 2; i < commands.size(); ++i) {
    EXPECT_EQ(commands[i].color, PackColor(theme.overlayText)) << i;
    EXPECT_EQ(commands[i].kind, static_cast<std::uint8_t>(render::DrawKind::Line)) << i;
  }
}

// ---- The window's side of drags.

class WindowDrags : public ::testing::Test {
 protected:
  void SetUp() override {
    target->accepts = true;
    target->effect = 1;
    window.SetContent(target);
  }

  Log log;
  test::TestWindow window;
  std::shared_ptr<DragProbe> target = DragProbe::Make("target", {0, 0, 100, 100}, &log);
};

TEST_F(WindowDrags, BeginRefusesAnEmptyPayloadAndMarksInternalDrags) {
  EXPECT_FALSE(window.BeginDrag(DragPayload{"empty", nullptr, {}, false}, {5, 5}, nullptr));
  EXPECT_FALSE(window.dragSession.IsActive());

  window.SetPointerState({33, 44}, true, 0);
  EXPECT_TRUE(window.BeginDrag(DragPayload{"files", nullptr, {u"/tmp/a.png"}, false}, {0, 0}, nullptr));
  EXPECT_TRUE(window.dragSession.IsActive());
  EXPECT_TRUE(window.dragSession.Payload().internal);
  EXPECT_EQ(window.dragSession.Position(), (Point{33, 44}));  // (0, 0) means "at the pointer"
}

TEST_F(WindowDrags, PointerMovesReleaseAndCaptureLossDriveTheSession) {
  ASSERT_TRUE(window.BeginDrag(PayloadOf("clip"), {1, 1}, nullptr));
  EXPECT_EQ(window.DragPointerMoved({10, 10}, 0), DropEffect::Copy);
  bool endedElsewhere = true;
  EXPECT_TRUE(window.DragPointerReleased({12, 12}, 0, &endedElsewhere));
  EXPECT_FALSE(endedElsewhere);
  EXPECT_EQ(log, (Log{"target:enter", "target:over", "target:over", "target:drop", "target:leave"}));

  log.clear();
  ASSERT_TRUE(window.BeginDrag(PayloadOf("clip"), {1, 1}, nullptr));
  window.DragPointerMoved({10, 10}, 0);
  window.DragCaptureLost();
  EXPECT_EQ(log, (Log{"target:enter", "target:over", "target:leave"}));
  EXPECT_FALSE(window.dragSession.IsActive());
}

TEST_F(WindowDrags, ReplacingTheContentMidDragForgetsTheOldTarget) {
  ASSERT_TRUE(window.BeginDrag(PayloadOf("clip"), {1, 1}, nullptr));
  window.DragPointerMoved({10, 10}, 0);
  auto replacement = DragProbe::Make("replacement", {0, 0, 100, 100}, &log);
  window.SetContent(replacement);
  log.clear();
  EXPECT_EQ(window.DragPointerMoved({10, 10}, 0), DropEffect::None);
  EXPECT_EQ(log, (Log{"replacement:enter", "replacement:over", "replacement:leave"}));
}

}  // namespace
}  // namespace qz::ui
