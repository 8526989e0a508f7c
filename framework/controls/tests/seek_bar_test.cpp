#include "controls/seek_bar.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

#include "control_test_support.h"
#include "ui/chrome_painter.h"
#include "ui/control_theme.h"
#include "ui/virtual_keys.h"

namespace qz::ui {
namespace {

using test::Key;
using test::PointerAt;

// A bar over x 0..200 in a window, recording its reports.
class SeekBarTest : public test::ControlTest {
 protected:
  void SetUp() override {
    root = std::make_shared<Element>();
    other = std::make_shared<Element>();
    other->focusable = true;
    bar = std::make_shared<SeekBar>();
    root->AddChild(other);
    root->AddChild(bar);
    window.SetContent(root);
    bar->Arrange({0, 0, 200, 28});
    bar->onPositionChanged = [this](float p) { changed.push_back(p); };
    bar->onPositionCommitted = [this](float p) { committed.push_back(p); };
  }
  void TearDown() override { window.SetContent(nullptr); }

  test::TestWindow window;
  std::shared_ptr<Element> root;
  std::shared_ptr<Element> other;
  std::shared_ptr<SeekBar> bar;
  std::vector<float> changed;
  std::vector<float> committed;
};

TEST_F(SeekBarTest, SetPositionClampsAndReportsOnlyChanges) {
  bar->SetPosition(1.7f, true);
  EXPECT_EQ(bar->Position(), 1.0f);
  bar->SetPosition(1.0f, true);
  EXPECT_EQ(changed, (std::vector<float>{1.0f}));
  bar->SetPosition(std::numeric_limits<float>::quiet_NaN(), false);
  EXPECT_EQ(bar->Position(), 0.0f);
}

TEST_F(SeekBarTest, PressOnThePlayheadStillReportsAndADragCommitsItsLastMove) {
  bar->SetPosition(0.5f, false);
  ASSERT_TRUE(bar->OnPointerDown(PointerAt(100, 10)));
  EXPECT_EQ(changed, (std::vector<float>{0.5f}));
  EXPECT_TRUE(bar->dragging);
  ASSERT_TRUE(bar->OnPointerMove(PointerAt(150, 10)));
  ASSERT_TRUE(bar->OnPointerMove(PointerAt(500, 10)));
  ASSERT_TRUE(bar->OnPointerUp(PointerAt(20, 10)));  // the release point is not applied
  EXPECT_EQ(changed, (std::vector<float>{0.5f, 0.75f, 1.0f}));
  EXPECT_EQ(committed, (std::vector<float>{1.0f}));
  EXPECT_FALSE(bar->dragging);
}

TEST_F(SeekBarTest, EscapeEndsTheDragWhereItIsWithoutCommitting) {
  ASSERT_TRUE(bar->OnPointerDown(PointerAt(50, 10)));
  ASSERT_TRUE(bar->OnPointerMove(PointerAt(80, 10)));
  ASSERT_TRUE(bar->OnKeyDown(Key(kVkEscape)));
  EXPECT_FALSE(bar->dragging);
  EXPECT_FLOAT_EQ(bar->Position(), 0.4f);
  EXPECT_TRUE(committed.empty());
  EXPECT_FALSE(bar->OnPointerCancel());
}

TEST_F(SeekBarTest, LosingFocusStopsTheDrag) {
  ASSERT_TRUE(bar->OnPointerDown(PointerAt(50, 10)));
  ASSERT_TRUE(other->Focus());
  ASSERT_TRUE(bar->OnPointerMove(PointerAt(80, 10)));
  EXPECT_FALSE(bar->dragging);
  EXPECT_FALSE(bar->OnPointerUp(PointerAt(80, 10)));
  EXPECT_TRUE(committed.empty());
}

TEST_F(SeekBarTest, KeyStepsCommitAndCtrlWins) {
  struct Case {
    std::int32_t key;
    std::uint32_t modifiers;
    float expected;
  };
  const Case cases[] = {
      {39, kModCtrl | kModShift, 0.005f}, {39, kModShift, 0.105f}, {37, 0, 0.085f}, {36, 0, 0}, {35, 0, 1},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(bar->OnKeyDown(Key(c.key, c.modifiers)));
    EXPECT_NEAR(bar->Position(), c.expected, 1e-6f) << c.key;
  }
  ASSERT_EQ(committed.size(), std::size(cases));
  EXPECT_EQ(committed[3], 0.0f);
  EXPECT_EQ(committed[4], 1.0f);
  EXPECT_FALSE(bar->OnKeyDown(Key(kVkPrior)));
}

TEST_F(SeekBarTest, ReadoutNarrowsTheTrackAndOnlyALengthChangeMeasuresAgain) {
  const float full = bar->TrackRect().width;
  bar->SetReadout(u"00:01 / 00:10");
  const float small = CurrentControlTheme().fontSizeSmall * 0.5f;
  EXPECT_FLOAT_EQ(bar->TrackRect().width, full - (13 * small + CurrentControlTheme().spaceS));
  bar->dirtyFlags = 0;
  bar->SetReadout(u"00:02 / 00:10");
  EXPECT_EQ(bar->dirtyFlags & kDirtyMeasure, 0u);
  EXPECT_NE(bar->dirtyFlags & kDirtyRepaint, 0u);
  bar->SetReadout(u"0:02 / 0:10");
  EXPECT_NE(bar->dirtyFlags & kDirtyMeasure, 0u);
}

TEST_F(SeekBarTest, AccessibilitySetsAndCommitsFiniteValuesOnly) {
  EXPECT_FALSE(bar->SetRangeValue(std::numeric_limits<double>::quiet_NaN()));
  EXPECT_FALSE(bar->SetRangeValue(std::numeric_limits<double>::infinity()));
  EXPECT_TRUE(changed.empty());
  EXPECT_TRUE(bar->SetRangeValue(0.5));
  EXPECT_EQ(changed, (std::vector<float>{0.5f}));
  EXPECT_EQ(committed, (std::vector<float>{0.5f}));
  EXPECT_EQ(bar->RangeInfo().largeChange, 0.1);
  bar->SetVisible(false);
  EXPECT_FALSE(bar->SetRangeValue(0.2));
}

TEST_F(SeekBarTest, HoverMarkerFollowsThePointerUntilItLeaves) {
  bar->SetPosition(0.25f, false);
  bar->SetHovered(true);
  EXPECT_FALSE(bar->OnPointerMove(PointerAt(100, 10)));
  EXPECT_FLOAT_EQ(bar->HoverPosition(), 0.5f);
  PaintFrame(*bar);
  const auto tracks = Parts(ChromePart::ProgressTrack);
  ASSERT_EQ(tracks.size(), 2u);
  EXPECT_FLOAT_EQ(tracks[1].rect.width, 50);
  const auto marks = OfKind(render::DrawKind::FillRect);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_FLOAT_EQ(marks[0].rect.x, 99.5f);
  EXPECT_FALSE(bar->OnPointerLeave());
  EXPECT_EQ(bar->HoverPosition(), -1.0f);
}

TEST_F(SeekBarTest, CommitCallbackMayRemoveTheBar) {
  SeekBar* raw = bar.get();
  bar->onPositionCommitted = [this](float) {
    root->RemoveChild(bar);
    bar.reset();
  };
  EXPECT_TRUE(raw->OnKeyDown(Key(kVkRight)));
  EXPECT_EQ(bar, nullptr);
}

}  // namespace
}  // namespace qz::ui
