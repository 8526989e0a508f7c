#include "project/track.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "project/tests/model_test_support.h"
#include "project/tests/test_values.h"

namespace pn::project {
namespace {

using test::AddTransition;
using test::CutTransition;
using test::kSecond;
using test::MakeClip;
using test::MakeTrack;

using test::k25;

// Audio clips keep tick precision, so small tick values stay exact.
Clip Audio(std::uint64_t id, std::int64_t start, std::int64_t duration) {
  return MakeClip(id, start, duration, ClipKind::Audio);
}

TEST(ModelTrack, CreateGivesTheDefaultsOfANewTrack) {
  const Track track = Track::Create(7, kTrackAudio, u"A1");
  const Track::Data& data = track.GetData();
  EXPECT_EQ(data.id, 7u);
  EXPECT_EQ(data.kind, kTrackAudio);
  EXPECT_EQ(data.name, u"A1");
  EXPECT_TRUE(data.enabled);
  EXPECT_FALSE(data.locked);
  EXPECT_TRUE(data.syncLocked);
  EXPECT_FALSE(data.muted);
  EXPECT_FALSE(data.soloed);
  EXPECT_TRUE(data.targeted);
  EXPECT_FALSE(data.showSceneColors);
  EXPECT_EQ(data.height, 0.0f);
  EXPECT_EQ(track.ClipCount(), 0u);
  EXPECT_TRUE(track.Transitions().empty());
}

TEST(ModelTrack, DetachingAPrivateBlockCopiesNothing) {
  Track track = MakeTrack(1, kTrackAudio, {Audio(10, 0, 100)});
  const auto* block = track.Block().get();
  const auto* clips = track.GetData().clips.get();
  const Clip* clip = track.Clips()[0].get();
  track.DetachData();
  track.DetachClips();
  track.DetachTransitions();
  Clip& writable = track.MutableClipAt(0);
  EXPECT_EQ(track.Block().get(), block);
  EXPECT_EQ(track.GetData().clips.get(), clips);
  EXPECT_EQ(&writable, clip);
}

TEST(ModelTrack, WritingAClipCopiesOnlyThePathToIt) {
  const Track snapshot = MakeTrack(1, kTrackAudio, {Audio(10, 0, 100), Audio(11, 100, 100)});
  Track track = snapshot;
  EXPECT_EQ(track.Block(), snapshot.Block());

  Clip* clip = track.FindMutableClip(11);
  ASSERT_NE(clip, nullptr);
  clip->name = u"changed";

  EXPECT_EQ(snapshot.ClipAt(1).name, u"");
  EXPECT_EQ(track.ClipAt(1).name, u"changed");
  EXPECT_NE(track.Block(), snapshot.Block());
  EXPECT_NE(track.GetData().clips, snapshot.GetData().clips);
  EXPECT_EQ(track.Clips()[0], snapshot.Clips()[0]);  // the other clip stays shared
  EXPECT_NE(track.Clips()[1], snapshot.Clips()[1]);
  EXPECT_EQ(track.GetData().clipIndex, snapshot.GetData().clipIndex);
  EXPECT_EQ(track.GetData().transitions, snapshot.GetData().transitions);

  // A second write to the same clip copies nothing more.
  const Clip* copied = track.Clips()[1].get();
  EXPECT_EQ(track.FindMutableClip(11), copied);
}

TEST(ModelTrack, LookupsSurviveAStaleIndex) {
  Track track = MakeTrack(1, kTrackAudio, {Audio(10, 0, 100), Audio(11, 100, 100)});
  // Swap the two clip pointers without rebuilding the index.
  track.DetachClips();
  std::swap((*track.MutableData().clips)[0], (*track.MutableData().clips)[1]);
  ASSERT_NE(track.FindClip(10), nullptr);
  EXPECT_EQ(track.FindClip(10)->id, 10u);
  Clip* writable = track.FindMutableClip(11);
  ASSERT_NE(writable, nullptr);
  EXPECT_EQ(writable->id, 11u);
  EXPECT_EQ(track.FindClip(12), nullptr);
  EXPECT_EQ(track.FindMutableClip(12), nullptr);
  EXPECT_EQ(track.IndexOfClip(12), -1);

  track.RebuildClipIndex();
  EXPECT_EQ(track.IndexOfClip(10), 1);
  EXPECT_EQ(track.IndexOfClip(11), 0);
}

TEST(ModelTrack, AdjacentEditPoint) {
  struct Case {
    const char* what;
    std::vector<Clip> clips;
    std::int64_t t;
    bool forward;
    std::optional<std::int64_t> expected;
  };
  const std::vector<Case> cases = {
      {"forward from a shared edge", {Audio(1, 0, 100), Audio(2, 100, 100)}, 100, true, 200},
      {"backward from a shared edge", {Audio(1, 0, 100), Audio(2, 100, 100)}, 100, false, 0},
      {"forward inside a clip before a gap", {Audio(1, 0, 10), Audio(2, 20, 10)}, 5, true, 10},
      {"forward in a gap", {Audio(1, 0, 10), Audio(2, 20, 10)}, 12, true, 20},
      {"backward in a gap", {Audio(1, 0, 10), Audio(2, 20, 10)}, 15, false, 10},
      {"backward inside a clip", {Audio(1, 0, 10), Audio(2, 20, 10)}, 25, false, 20},
      {"forward after the last clip", {Audio(1, 0, 10)}, 10, true, std::nullopt},
      {"backward before the first clip", {Audio(1, 50, 10)}, 50, false, std::nullopt},
      {"empty track", {}, 5, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Track track = Track::Create(1, kTrackAudio, u"A1");
    for (const Clip& clip : c.clips) track.AppendClip(clip);
    EXPECT_EQ(track.AdjacentEditPoint(c.t, c.forward), c.expected);
  }
}

TEST(ModelTrack, NormalizeTransitionsFollowsTheClips) {
  struct Case {
    const char* what;
    std::vector<Clip> clips;
    Transition transition;
    std::optional<std::int64_t> cut;  // none: the transition is removed
    std::int64_t duration;
  };
  const std::vector<Case> cases = {
      {"centred, cut to twice the shorter clip",
       {Audio(1, 0, 30), Audio(2, 30, 18)},
       CutTransition(9, 1, 2, 30, 40),
       30,
       36},
      {"start at cut, limited by the incoming clip",
       {Audio(1, 0, 30), Audio(2, 30, 18)},
       CutTransition(9, 1, 2, 30, 40, kAlignStartAtCut),
       30,
       18},
      {"end at cut, limited by the outgoing clip",
       {Audio(1, 0, 30), Audio(2, 30, 18)},
       CutTransition(9, 1, 2, 30, 20, kAlignEndAtCut),
       30,
       20},
      {"the cut moves with its clips", {Audio(1, 0, 50), Audio(2, 50, 50)}, CutTransition(9, 1, 2, 30, 10), 50, 10},
      {"a free end follows its clip", {Audio(1, 0, 60)}, CutTransition(9, 1, 0, 10, 20, kAlignEndAtCut), 60, 20},
      {"a clip that is gone", {Audio(1, 0, 30)}, CutTransition(9, 1, 2, 30, 10), std::nullopt, 0},
      {"clips that no longer touch",
       {Audio(1, 0, 30), Audio(2, 40, 30)},
       CutTransition(9, 1, 2, 30, 10),
       std::nullopt,
       0},
      {"an unknown alignment", {Audio(1, 0, 30), Audio(2, 30, 30)}, CutTransition(9, 1, 2, 30, 10, 3), std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Track track = Track::Create(1, kTrackAudio, u"A1");
    for (const Clip& clip : c.clips) track.AppendClip(clip);
    AddTransition(track, c.transition);
    const Track before = track;
    track.NormalizeTransitions();
    if (!c.cut) {
      EXPECT_TRUE(track.Transitions().empty());
    } else {
      ASSERT_EQ(track.Transitions().size(), 1u);
      EXPECT_EQ(track.Transitions()[0].cutPoint, *c.cut);
      EXPECT_EQ(track.Transitions()[0].duration, c.duration);
    }
    EXPECT_EQ(before.Transitions().size(), 1u);  // the earlier handle keeps its list
    EXPECT_EQ(before.Transitions()[0], c.transition);
  }
}

TEST(ModelTrack, NormalizeTransitionsSortsByStart) {
  Track track = MakeTrack(1, kTrackAudio, {Audio(1, 0, 100), Audio(2, 100, 100), Audio(3, 200, 100)});
  AddTransition(track, CutTransition(20, 2, 3, 200, 10));
  AddTransition(track, CutTransition(21, 1, 2, 100, 10));
  track.NormalizeTransitions();
  ASSERT_EQ(track.Transitions().size(), 2u);
  EXPECT_EQ(track.Transitions()[0].id, 21u);
  EXPECT_EQ(TransitionStart(track.Transitions()[0]), 95);
}

TEST(ModelTrack, CheckInvariantsTable) {
  struct Case {
    const char* what;
    std::function<void(Track&)> breakIt;
    bool passes;
  };
  const auto edit = [](std::size_t position, std::function<void(Clip&)> change) {
    return [position, change](Track& track) { change(track.MutableClipAt(position)); };
  };
  const std::vector<Case> cases = {
      {"sound track", [](Track&) {}, true},
      {"empty track",
       [](Track& track) {
         track.DetachClips();
         track.MutableData().clips->clear();
         track.RebuildClipIndex();
       },
       true},
      {"duration 0",
       edit(0,
            [](Clip& c) {
              c.timelineDuration = 0;
              c.sourceOut = 0;
              c.sourceIn = -1;
            }),
       false},
      {"negative start", edit(0, [](Clip& c) { c.timelineStart = -1; }), false},
      {"empty source range", edit(0, [](Clip& c) { c.sourceOut = c.sourceIn; }), false},
      {"negative fade", edit(0, [](Clip& c) { c.fadeOut = -1; }), false},
      {"overlapping fades",
       edit(0,
            [](Clip& c) {
              c.fadeIn = 7;
              c.fadeOut = 5;
            }),
       false},
      {"fades that just meet",
       edit(0,
            [](Clip& c) {
              c.fadeIn = 5;
              c.fadeOut = 5;
            }),
       true},
      {"speed part 0",
       edit(0,
            [](Clip& c) {
              c.speed.rate = {0, 1};
            }),
       false},
      {"duration not the source range's", edit(0, [](Clip& c) { c.sourceOut = 9; }), false},
      {"overlapping clips", edit(1, [](Clip& c) { c.timelineStart = 9; }), false},
      {"end past the largest tick",
       edit(1, [](Clip& c) { c.timelineStart = std::numeric_limits<std::int64_t>::max() - 5; }), false},
      {"stale index",
       [](Track& track) {
         track.DetachData();
         track.MutableData().clipIndex = std::make_shared<Track::ClipIndex>();
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Track track = MakeTrack(1, kTrackAudio, {Audio(1, 0, 10), Audio(2, 10, 10)});
    c.breakIt(track);
    EXPECT_EQ(track.CheckInvariants(k25), c.passes);
  }
}

TEST(ModelTrack, VideoClipsMustLastWholeFrames) {
  Track track = MakeTrack(1, kTrackVideo, {MakeClip(1, 0, kSecond)});
  EXPECT_TRUE(track.CheckInvariants(k25));
  Clip& clip = track.MutableClipAt(0);
  clip.sourceOut = kSecond + 1;  // rounds up to one more frame
  EXPECT_FALSE(track.CheckInvariants(k25));
}

}  // namespace
}  // namespace pn::project
