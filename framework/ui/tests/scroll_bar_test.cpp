#include "ui/scroll_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "testing/element_fakes.h"
#include "ui/chrome_painter.h"
#include "ui/input_events.h"
#include "ui/render/display_list.h"
#include "ui/render/renderer.h"
#include "ui/virtual_keys.h"
#include "ui_test_support.h"

namespace qz::ui {
namespace {

using test::kNaN;

using test::RecordingPainter;

// A vertical bar 12 wide and 200 long at (0, 0) over content 1000 and
// viewport 200 unless the test says otherwise.
std::shared_ptr<ScrollBar> MakeBar(int orientation, float content = 1000, float viewport = 200,
                                   float buttonLength = 0) {
  auto bar = std::make_shared<ScrollBar>(orientation);
  bar->bounds = orientation == 0 ? Rect{0, 0, 12, 200} : Rect{0, 0, 200, 12};
  bar->buttonLength = buttonLength;
  bar->SetExtent(content, viewport);
  return bar;
}

PointerEvent At(float x, float y) {
  PointerEvent e;
  e.windowPosition = {x, y};
  e.localPosition = {x, y};
  e.button = 1;
  return e;
}

PointerEvent Wheel(float notches) {
  PointerEvent e;
  e.wheelDeltaY = notches;
  return e;
}

KeyEvent Key(int vk, std::uint32_t modifiers = 0) {
  KeyEvent e;
  e.virtualKey = vk;
  e.modifiers = modifiers;
  return e;
}

RecordingPainter PaintBar(ScrollBar& bar) {
  RecordingPainter painter;
  const test::ScopedPainter installed(&painter);
  render::DisplayList list;
  Renderer renderer;
  renderer.BeginRecording(&list);
  bar.Paint(renderer);
  renderer.EndRecording();
  return painter;
}

TEST(ScrollBarInput, HalfAPixelOfOverflowIsNotScrollable) {
  auto bar = MakeBar(0, 100, 99.6f);
  EXPECT_FALSE(bar->IsScrollable());
  EXPECT_FALSE(bar->OnPointerDown(At(6, 100)));
  EXPECT_FALSE(bar->OnKeyDown(Key(kVkDown)));
  EXPECT_FALSE(bar->OnPointerWheel(Wheel(-1)));
  EXPECT_EQ(bar->ThumbRect(), Rect{});
  const RecordingPainter painted = PaintBar(*bar);
  EXPECT_EQ(painted.parts, (std::vector<ChromePart>{ChromePart::ScrollTrack}));
}

TEST(ScrollBarInput, SetExtentClampsSilently) {
  auto bar = MakeBar(0, 100, 20);
  int calls = 0;
  bar->onValueChanged = [&](float) { ++calls; };
  bar->SetValue(80, false);
  bar->SetExtent(100, 40);
  EXPECT_FLOAT_EQ(bar->Value(), 60);
  EXPECT_EQ(calls, 0);
  // A zero viewport pages by one unit.
  bar->SetExtent(100, 0);
  bar->ScrollByPages(2, true);
  EXPECT_FLOAT_EQ(bar->Value(), 62);
  EXPECT_EQ(calls, 1);
}

TEST(ScrollBarInput, KeysFollowTheAxisAndIgnoreModifiers) {
  struct Case {
    const char* name;
    int orientation;
    int key;
    std::uint32_t modifiers;
    bool handled;
    float value;  // from 400 over a range of 800
  };
  const Case cases[] = {
      {"vertical down", 0, kVkDown, 0, true, 424},
      {"vertical up", 0, kVkUp, 0, true, 376},
      {"vertical right", 0, kVkRight, 0, false, 400},
      {"horizontal left", 1, kVkLeft, 0, true, 376},
      {"horizontal down", 1, kVkDown, 0, false, 400},
      {"page up", 0, kVkPrior, 0, true, 200},
      {"page down", 1, kVkNext, 0, true, 600},
      {"home", 0, kVkHome, 0, true, 0},
      {"end", 1, kVkEnd, 0, true, 800},
      {"ctrl down", 0, kVkDown, kModCtrl, false, 400},
      {"shift end", 0, kVkEnd, kModShift, false, 400},
      {"alt home", 1, kVkHome, kModAlt, false, 400},
      {"a letter", 0, 'A', 0, false, 400},
  };
  for (const Case& c : cases) {
    auto bar = MakeBar(c.orientation);
    bar->SetValue(400, false);
    EXPECT_EQ(bar->OnKeyDown(Key(c.key, c.modifiers)), c.handled) << c.name;
    EXPECT_FLOAT_EQ(bar->Value(), c.value) << c.name;
  }
}

TEST(ScrollBarInput, EndAtTheEndIsHandledWithoutACall) {
  auto bar = MakeBar(0);
  bar->SetValue(800, false);
  int calls = 0;
  bar->onValueChanged = [&](float) { ++calls; };
  EXPECT_TRUE(bar->OnKeyDown(Key(kVkEnd)));
  EXPECT_EQ(calls, 0);
}

TEST(ScrollBarInput, WheelNotchesAndPixelDeltas) {
  struct Case {
    const char* name;
    int orientation;
    PointerEvent event;
    bool handled;
    float value;  // from 400
  };
  PointerEvent notchDown = Wheel(-1);
  PointerEvent notchUp = Wheel(1);
  PointerEvent pixels;
  pixels.precise = true;
  pixels.pixelDeltaY = -30;
  pixels.pixelDeltaX = 10;
  PointerEvent sideways = pixels;
  sideways.pixelDeltaX = 0;
  PointerEvent none;
  PointerEvent nan = Wheel(kNaN);
  const Case cases[] = {
      {"a notch down on a vertical bar", 0, notchDown, true, 472},
      {"a notch up on a horizontal bar", 1, notchUp, true, 328},
      {"pixels on a vertical bar take the vertical delta", 0, pixels, true, 430},
      {"pixels on a horizontal bar take the horizontal delta", 1, pixels, true, 390},
      {"a horizontal bar without a horizontal delta", 1, sideways, true, 430},
      {"no motion", 0, none, false, 400},
      {"not a number", 0, nan, false, 400},
  };
  for (const Case& c : cases) {
    auto bar = MakeBar(c.orientation);
    bar->SetValue(400, false);
    EXPECT_EQ(bar->OnPointerWheel(c.event), c.handled) << c.name;
    EXPECT_FLOAT_EQ(bar->Value(), c.value) << c.name;
  }
}

TEST(ScrollBarInput, DisabledBarsTakeNoPressButStillTheWheel) {
  auto own = MakeBar(0);
  own->enabled = false;
  auto holder = std::make_shared<Element>();
  auto inside = MakeBar(0);
  holder->AddChild(inside);
  holder->enabled = false;
  for (ScrollBar* bar : {own.get(), inside.get()}) {
    EXPECT_FALSE(bar->OnPointerDown(At(6, 150)));
    EXPECT_FALSE(bar->OnKeyDown(Key(kVkDown)));
    EXPECT_TRUE(bar->OnPointerWheel(Wheel(-1)));
    EXPECT_FLOAT_EQ(bar->Value(), 72);
  }
}

TEST(ScrollBarInput, TrackPressesPageOnceTowardsThePointer) {
  auto bar = MakeBar(0);  // thumb 40 long at the top
  EXPECT_EQ(bar->ThumbRect(), (Rect{2, 0, 8, 40}));
  EXPECT_TRUE(bar->OnPointerDown(At(6, 150)));
  EXPECT_FLOAT_EQ(bar->Value(), 200);
  EXPECT_FALSE(bar->IsDragging());
  EXPECT_TRUE(bar->OnPointerDown(At(6, 2)));
  EXPECT_FLOAT_EQ(bar->Value(), 0);
}

TEST(ScrollBarInput, ThumbDragFollowsThePointerAndEscapeRestores) {
  auto bar = MakeBar(0);
  bar->SetValue(400, false);  // thumb at 80..120 on a 200 track
  std::vector<float> notified;
  bar->onValueChanged = [&](float v) { notified.push_back(v); };
  ASSERT_TRUE(bar->OnPointerDown(At(6, 90)));
  ASSERT_TRUE(bar->IsDragging());
  EXPECT_TRUE(bar->OnPointerMove(At(6, 130)));  // 40 further: 40 / 160 of 800
  EXPECT_FLOAT_EQ(bar->Value(), 600);
  EXPECT_TRUE(bar->OnPointerMove(At(6, 1000)));
  EXPECT_FLOAT_EQ(bar->Value(), 800);
  EXPECT_TRUE(bar->OnKeyDown(Key(kVkEscape)));
  EXPECT_FALSE(bar->IsDragging());
  EXPECT_FLOAT_EQ(bar->Value(), 400);
  EXPECT_EQ(notified, (std::vector<float>{600, 800, 400}));
  EXPECT_FALSE(bar->OnPointerMove(At(6, 10)));

  // A release keeps the dragged value.
  ASSERT_TRUE(bar->OnPointerDown(At(6, 90)));
  EXPECT_TRUE(bar->OnPointerMove(At(6, 70)));
  EXPECT_TRUE(bar->OnPointerUp(At(6, 70)));
  EXPECT_FLOAT_EQ(bar->Value(), 300);
  EXPECT_FALSE(bar->OnPointerUp(At(6, 70)));
}

TEST(ScrollBarInput, ATrackShorterThanTheThumbDoesNotDrag) {
  auto bar = MakeBar(0);
  bar->bounds = {0, 0, 12, 16};
  EXPECT_EQ(bar->ThumbRect(), (Rect{2, 0, 8, 24}));
  ASSERT_TRUE(bar->OnPointerDown(At(6, 5)));
  ASSERT_TRUE(bar->IsDragging());
  EXPECT_TRUE(bar->OnPointerMove(At(6, 15)));
  EXPECT_FLOAT_EQ(bar->Value(), 0);
}

TEST(ScrollBarInput, HeldArrowButtonsRepeatAfterTheDelay) {
  auto bar = MakeBar(0, 1000, 200, 12);  // buttons 0..12 and 188..200
  EXPECT_EQ(bar->StepperRect(-1), (Rect{0, 0, 12, 12}));
  EXPECT_EQ(bar->StepperRect(1), (Rect{0, 188, 12, 12}));
  EXPECT_EQ(bar->StepperRect(0), Rect{});
  EXPECT_FLOAT_EQ(bar->TrackLength(), 176);
  ASSERT_TRUE(bar->OnPointerDown(At(6, 195)));
  EXPECT_FLOAT_EQ(bar->Value(), 24);  // one step at the press
  EXPECT_TRUE(bar->Scheduled());
  EXPECT_TRUE(bar->AdvanceMotion(0.39));
  EXPECT_FLOAT_EQ(bar->Value(), 24);
  EXPECT_TRUE(bar->AdvanceMotion(0.01));  // 0.4 s
  EXPECT_FLOAT_EQ(bar->Value(), 48);
  EXPECT_TRUE(bar->AdvanceMotion(0.05));
  EXPECT_FLOAT_EQ(bar->Value(), 72);
  // Off the button the clock runs on without steps...
  EXPECT_TRUE(bar->OnPointerMove(At(6, 100)));
  EXPECT_TRUE(bar->AdvanceMotion(0.1));
  EXPECT_FLOAT_EQ(bar->Value(), 72);
  // ...and back on it the steps that fell due come at once.
  EXPECT_TRUE(bar->OnPointerMove(At(6, 195)));
  EXPECT_TRUE(bar->AdvanceMotion(0.0));
  EXPECT_FLOAT_EQ(bar->Value(), 120);
  EXPECT_TRUE(bar->OnPointerUp(At(6, 195)));
  EXPECT_FALSE(bar->Scheduled());
  EXPECT_FALSE(bar->AdvanceMotion(1.0));
  EXPECT_FLOAT_EQ(bar->Value(), 120);
}

TEST(ScrollBarInput, ACallbackThatDropsTheBarEndsTheRepeat) {
  for (const bool atPress : {true, false}) {
    auto holder = std::make_shared<Element>();
    auto bar = MakeBar(0, 1000, 200, 12);
    holder->AddChild(bar);
    std::weak_ptr<ScrollBar> watch = bar;
    ScrollBar* raw = bar.get();
    int calls = 0;
    auto drop = [&](float) {
      ++calls;
      holder->RemoveAllChildren();
      bar.reset();
    };
    if (atPress) raw->onValueChanged = drop;
    ASSERT_TRUE(raw->OnPointerDown(At(6, 195)));
    if (!atPress) {
      raw->onValueChanged = drop;
      EXPECT_FALSE(raw->AdvanceMotion(1.0));  // twenty steps due; the first drops the bar
    }
    EXPECT_TRUE(watch.expired()) << atPress;
    EXPECT_EQ(calls, 1) << atPress;
  }
}

TEST(ScrollBarPaint, TrackThumbAndStatesReachThePainter) {
  auto bar = MakeBar(1);
  bar->SetValue(400, false);
  {
    const RecordingPainter painted = PaintBar(*bar);
    ASSERT_EQ(painted.parts, (std::vector<ChromePart>{ChromePart::ScrollTrack, ChromePart::ScrollThumb}));
    EXPECT_EQ(painted.states[0].rect, (Rect{0, 0, 200, 12}));
    EXPECT_EQ(painted.states[0].variant, 1);
    EXPECT_EQ(painted.states[1].rect, (Rect{80, 2, 40, 8}));
    EXPECT_EQ(painted.states[1].flags, 0);
  }
  bar->hovered = true;
  ASSERT_TRUE(bar->OnPointerDown(At(90, 6)));
  {
    const RecordingPainter painted = PaintBar(*bar);
    ASSERT_EQ(painted.states.size(), 2u);
    EXPECT_EQ(painted.states[1].flags, kChromeHovered | kChromePressed);
  }
  EXPECT_TRUE(bar->OnPointerCancel());
  bar->enabled = false;
  {
    const RecordingPainter painted = PaintBar(*bar);
    ASSERT_EQ(painted.states.size(), 2u);
    EXPECT_EQ(painted.states[1].flags, kChromeDisabled | kChromeHovered);
  }
}

TEST(ScrollBarPaint, ArrowButtonsPaintFaceAndGlyph) {
  auto bar = MakeBar(0, 1000, 200, 12);
  ASSERT_TRUE(bar->OnPointerDown(At(6, 5)));  // the top button, at 0 already
  const RecordingPainter painted = PaintBar(*bar);
  const std::vector<ChromePart> expected{ChromePart::ScrollTrack, ChromePart::AccentButton, ChromePart::ArrowUp,
                                         ChromePart::Button,      ChromePart::ArrowDown,    ChromePart::ScrollThumb};
  ASSERT_EQ(painted.parts, expected);
  EXPECT_EQ(painted.states[0].rect, (Rect{0, 12, 12, 176}));
  EXPECT_EQ(painted.states[1].flags, kChromePressed);
  EXPECT_EQ(painted.states[3].flags, 0);
  EXPECT_TRUE(bar->OnPointerUp(At(6, 5)));
}

TEST(ScrollBarAccess, RangeValueFollowsTheBar) {
  auto bar = MakeBar(0);
  const AccessibleRange info = bar->RangeInfo();
  EXPECT_EQ(info.maximum, 800.0);
  EXPECT_EQ(info.smallChange, 24.0);
  EXPECT_EQ(info.largeChange, 200.0);
  EXPECT_EQ(bar->TooltipText({}), u"Scroll vertically");
  EXPECT_TRUE(bar->focusable);
  EXPECT_FALSE(bar->SetRangeValue(static_cast<double>(kNaN)));
}

}  // namespace
}  // namespace qz::ui
