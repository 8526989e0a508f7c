#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "foundation/theme.h"
#include "foundation/theme_state.h"
#include "testing/element_fakes.h"
#include "ui/element.h"
#include "ui/render/display_list.h"
#include "ui/render/renderer.h"
#include "ui/theme_tokens.h"
#include "ui_test_support.h"

namespace qz::ui {
namespace {

using render::DisplayList;
using render::DrawCommand;
using render::DrawKind;
using test::ProbeElement;

using test::kBlue;
using test::kGreen;
using test::kRed;

using test::Kind;
std::uint32_t Alpha(const DrawCommand& c) { return c.color >> 24; }
std::uint32_t ExpectedAlpha(float opacity) { return static_cast<std::uint32_t>(255.0f * opacity + 0.5f); }

class CorePaint : public ::testing::Test {
 protected:
  // Records one frame of `root` into the list.
  void PaintFrame(Element& root) {
    list.Clear();
    renderer.BeginRecording(&list);
    PaintElement(root, renderer);
    renderer.EndRecording();
  }

  std::shared_ptr<ProbeElement> Box(Rect bounds, Color paint = {}) {
    auto e = ProbeElement::Make();
    e->bounds = bounds;
    e->paintColor = paint;
    return e;
  }

  test::RecordingPainter painter;
  test::ScopedPainter installed{&painter};
  DisplayList list;
  Renderer renderer;
};

TEST_F(CorePaint, BackgroundStaysOutsideTheClipWhileContentChildrenAndOverlayAreInside) {
  auto root = Box({10, 10, 100, 50}, kRed);
  root->SetBackgroundColor(kBlue);
  root->SetCornerRadius(4);
  root->SetClipsChildren(true);
  root->overlayColor = kGreen;
  auto child = Box({20, 20, 200, 10}, kGreen);
  root->AddChild(child);

  PaintFrame(*root);
  const auto& c = list.Commands();
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0].kind, Kind(DrawKind::RoundedRect));  // the background, through the painter
  EXPECT_EQ(c[0].clipRect, 0);
  EXPECT_EQ(c[0].extra, 4.0f);
  EXPECT_EQ(c[1].kind, Kind(DrawKind::FillRect));  // Paint
  EXPECT_EQ(c[2].kind, Kind(DrawKind::FillRect));  // the child
  EXPECT_EQ(c[3].kind, Kind(DrawKind::Line));      // the overlay, after the children
  for (int i = 1; i < 4; ++i) {
    EXPECT_NE(c[i].clipRect, 0) << i;
    EXPECT_EQ(list.ClipRects()[c[i].clipRect], (Rect{10, 10, 100, 50})) << i;
  }
  EXPECT_EQ(renderer.ClipImbalance(), 0u);
}

TEST_F(CorePaint, LaterChildrenPaintOverEarlierOnesAndHiddenOnesAreSkipped) {
  auto root = Box({0, 0, 100, 100});
  auto first = Box({0, 0, 10, 10}, kRed);
  auto hidden = Box({0, 0, 10, 10}, kBlue);
  hidden->visible = false;
  auto suppressed = Box({0, 0, 10, 10}, kBlue);
  suppressed->paintSuppressed = true;
  auto empty = Box({0, 0, 0, 10}, kBlue);
  auto last = Box({0, 0, 10, 10}, kGreen);
  for (auto& e : {first, hidden, suppressed, empty, last}) root->AddChild(e);

  PaintFrame(*root);
  ASSERT_EQ(list.Commands().size(), 2u);
  EXPECT_EQ(list.Commands()[0].color, PackColor(kRed));
  EXPECT_EQ(list.Commands()[1].color, PackColor(kGreen));
}

TEST_F(CorePaint, OpacityMultipliesDownTheTreeAndZeroStillPaints) {
  struct Case {
    float parent;
    float child;
  };
  const Case cases[] = {{0.5f, 0.5f}, {1.0f, 0.25f}, {0.0f, 1.0f}, {1.0f, 1.0f}};
  for (const Case& k : cases) {
    auto root = Box({0, 0, 100, 100});
    root->SetOpacity(k.parent);
    auto child = Box({0, 0, 10, 10}, kRed);
    child->SetOpacity(k.child);
    root->AddChild(child);
    PaintFrame(*root);
    ASSERT_EQ(list.Commands().size(), 1u) << k.parent << " " << k.child;
    EXPECT_EQ(Alpha(list.Commands()[0]), ExpectedAlpha(k.parent * k.child)) << k.parent << " " << k.child;
  }
}

TEST_F(CorePaint, DisabledContentIsDimmedOnceAtTheTopmostDisabledElement) {
  const float dim = CurrentTheme().mutedOpacity;
  auto root = Box({0, 0, 100, 100});
  auto panel = Box({0, 0, 50, 50}, kRed);
  auto inner = Box({0, 0, 10, 10}, kGreen);
  auto innerDisabledToo = Box({10, 0, 10, 10}, kBlue);
  panel->enabled = false;
  innerDisabledToo->enabled = false;
  panel->AddChild(inner);
  panel->AddChild(innerDisabledToo);
  root->AddChild(panel);

  PaintFrame(*root);
  ASSERT_EQ(list.Commands().size(), 3u);
  for (const DrawCommand& c : list.Commands()) EXPECT_EQ(Alpha(c), ExpectedAlpha(dim));

  // A disabled root is dimmed too.
  root->enabled = false;
  root->paintColor = kRed;
  panel->enabled = true;
  innerDisabledToo->enabled = true;
  PaintFrame(*root);
  for (const DrawCommand& c : list.Commands()) EXPECT_EQ(Alpha(c), ExpectedAlpha(dim));
}

TEST_F(CorePaint, PresentationMotionFadesAndSlidesTheElementsThatSlideWithIt) {
  auto root = Box({0, 0, 100, 100});
  auto card = Box({0, 0, 50, 50}, kRed);
  auto effect = std::make_unique<test::FakeEffect>();
  effect->opacity = 0.5f;
  effect->slide = 0.5f;
  card->presentationMotion = std::move(effect);
  card->slidesWithPresentation = true;
  auto label = Box({0, 0, 10, 10}, kGreen);
  label->slidesWithPresentation = true;  // moves with its ancestor's motion
  auto still = Box({0, 0, 10, 10}, kBlue);
  card->AddChild(label);
  card->AddChild(still);
  root->AddChild(card);

  PaintFrame(*root);
  const auto& c = list.Commands();
  ASSERT_EQ(c.size(), 3u);
  const float slide = CurrentTheme().motionDistance * 0.5f;
  EXPECT_EQ(Alpha(c[0]), ExpectedAlpha(0.5f));
  EXPECT_FLOAT_EQ(list.Matrices()[c[0].transform].dy, slide);
  // The label slides once more on top of the card's translation.
  EXPECT_FLOAT_EQ(list.Matrices()[c[1].transform].dy, 2 * slide);
  EXPECT_FLOAT_EQ(list.Matrices()[c[2].transform].dy, slide);
  EXPECT_TRUE(list.CurrentTransform().IsIdentity());
}

TEST_F(CorePaint, AFadingOutElementIsStillPainted) {
  auto root = Box({0, 0, 100, 100});
  auto card = Box({0, 0, 50, 50}, kRed);
  auto effect = std::make_unique<test::FakeEffect>();
  test::FakeEffect* fx = effect.get();
  card->presentationMotion = std::move(effect);
  root->AddChild(card);
  fx->hiding = true;
  fx->opacity = 0.25f;
  card->SetVisible(false);
  PaintFrame(*root);
  ASSERT_EQ(list.Commands().size(), 1u);
  EXPECT_EQ(Alpha(list.Commands()[0]), ExpectedAlpha(0.25f));

  fx->hiding = false;  // the fade ended
  PaintFrame(*root);
  EXPECT_TRUE(list.Commands().empty());
}

TEST_F(CorePaint, BackgroundRequestCarriesResolvedStyleAndTheDisabledState) {
  auto root = Box({0, 0, 100, 100});
  auto e = Box({5, 6, 70, 20});
  root->AddChild(e);

  PaintFrame(*root);  // transparent, no border: nothing asked
  EXPECT_TRUE(painter.states.empty());

  e->SetBorderWidth(2);  // a visible border is enough
  e->SetPointerLight(true);
  PaintFrame(*root);
  ASSERT_EQ(painter.states.size(), 1u);
  EXPECT_EQ(painter.parts[0], ChromePart::Surface);
  EXPECT_EQ(painter.states[0].rect, (Rect{5, 6, 70, 20}));
  EXPECT_EQ(painter.states[0].strokeWidth, 2.0f);
  EXPECT_EQ(painter.states[0].flags, 0);
  EXPECT_TRUE(painter.states[0].pointerLight);

  const Theme& theme = CurrentTheme();
  e->SetBackgroundToken(ThemeColorToken(&Theme::accent));
  e->SetCornerRadiusToken(ThemeMetricToken(&Theme::radiusMedium));
  root->enabled = false;  // disabled through an ancestor
  PaintFrame(*root);
  ASSERT_EQ(painter.states.size(), 2u);
  EXPECT_EQ(painter.states[1].fill, theme.accent);
  EXPECT_EQ(painter.states[1].cornerRadius, theme.radiusMedium);
  EXPECT_EQ(painter.states[1].flags, kChromeDisabled);
}

TEST_F(CorePaint, PaintingClearsTheRepaintFlag) {
  auto root = Box({0, 0, 100, 100});
  auto child = Box({0, 0, 10, 10});
  root->AddChild(child);
  root->dirtyFlags = kDirtyAll;
  child->dirtyFlags = kDirtyRepaint;
  PaintFrame(*root);
  EXPECT_EQ(root->dirtyFlags, kDirtyMeasure | kDirtyArrange);
  EXPECT_EQ(child->dirtyFlags, 0u);
}

TEST_F(CorePaint, RepaintingASteadyTreeReusesTheListsStorage) {
  auto root = Box({0, 0, 800, 600}, kBlue);
  root->SetClipsChildren(true);
  for (int i = 0; i < 50; ++i) {
    auto row = Box({0, static_cast<float>(i) * 12, 800, 12}, kRed);
    row->SetOpacity(0.9f);
    row->overlayColor = kGreen;
    root->AddChild(row);
  }
  PaintFrame(*root);
  const std::size_t count = list.Commands().size();
  const DrawCommand* storage = list.Commands().data();
  PaintFrame(*root);
  EXPECT_EQ(list.Commands().size(), count);
  EXPECT_EQ(list.Commands().data(), storage);
}

}  // namespace
}  // namespace qz::ui
