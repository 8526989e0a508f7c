// An edit copies only the path from the project to what it changes, and the
// checks after the body still see every changed record.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "project/edit_command.h"
#include "project/tests/model_test_support.h"
#include "project/tests/test_values.h"

namespace pn::project {
namespace {

using command_detail::EditResult;
using command_detail::ProjectEdit;
using command_detail::SequenceEdit;
using test::AddTransition;
using test::CutTransition;
using test::kSecond;
using test::MakeClip;
using test::SmallProject;

using test::kNaN;

// Two sequences; the first holds V1 clips 50 [0, 2 s) and 51 [2 s, 4 s)
// with a dissolve between them, and A1 clip 52 [0, 4 s).
struct TwoSequences : SmallProject {
  std::uint64_t otherSequenceId = 0;

  TwoSequences() {
    Sequence& sequence = *project.FindMutableSequence(sequenceId);
    Track& video = *sequence.FindMutableTrack(videoTrackId);
    video.AppendClip(MakeClip(50, 0, 2 * kSecond));
    video.AppendClip(MakeClip(51, 2 * kSecond, 2 * kSecond));
    AddTransition(video, CutTransition(53, 50, 51, 2 * kSecond, kSecond / 2));
    sequence.FindMutableTrack(audioTrackId)->AppendClip(MakeClip(52, 0, 4 * kSecond, ClipKind::Audio));
    project.RaiseIdCounter(53);
    Sequence other;
    other.MutableData().name = u"Sequence 2";
    other.AddVideoTrack(project.NewId(), u"V1").AppendClip(MakeClip(project.NewId(), 0, kSecond));
    otherSequenceId = project.AddSequence(other, 0)->Id();
  }
};

TEST(ModelEditPath, AClipEditCopiesOnlyThePathToTheClip) {
  TwoSequences small;
  const Project snapshot = small.project;
  SequenceEdit edit(
      u"Opacity", small.sequenceId,
      [](Project&, Sequence& sequence) {
        sequence.FindMutableClip(50)->opacity.baseValue = 40;
        return EditResult::Applied;
      },
      true);
  ASSERT_TRUE(edit.Apply(small.project));

  const Sequence& now = *small.project.FindSequence(small.sequenceId);
  const Sequence& then = *snapshot.FindSequence(small.sequenceId);
  EXPECT_EQ(then.FindClip(50)->opacity.baseValue, 100);
  EXPECT_EQ(now.FindClip(50)->opacity.baseValue, 40);

  // Copied: the path.
  EXPECT_NE(now.Block(), then.Block());
  const Track& video = now.GetData().videoTracks[0];
  const Track& videoThen = then.GetData().videoTracks[0];
  EXPECT_NE(video.Block(), videoThen.Block());
  EXPECT_NE(video.Clips()[0], videoThen.Clips()[0]);
  // Shared: everything beside it.
  EXPECT_EQ(video.Clips()[1], videoThen.Clips()[1]);
  EXPECT_EQ(video.GetData().transitions, videoThen.GetData().transitions);
  EXPECT_EQ(video.GetData().clipIndex, videoThen.GetData().clipIndex);
  EXPECT_EQ(now.GetData().audioTracks[0].Block(), then.GetData().audioTracks[0].Block());
  EXPECT_EQ(now.GetData().markers, then.GetData().markers);
  EXPECT_EQ(small.project.FindSequence(small.otherSequenceId)->Block(),
            snapshot.FindSequence(small.otherSequenceId)->Block());
  EXPECT_EQ(small.project.GetData().media, snapshot.GetData().media);
  EXPECT_EQ(small.project.GetData().bins, snapshot.GetData().bins);
}

TEST(ModelEditPath, NormalizeTransitionsCopiesOnlyWhenSomethingChanges) {
  struct Case {
    const char* what;
    std::vector<Transition> transitions;
    bool copies;
    std::vector<std::pair<std::int64_t, std::int64_t>> expected;  // cut, duration
  };
  // Clips 1 [0, 100), 2 [100, 200), 3 [200, 300).
  const Case cases[] = {
      {"fitting and in order",
       {CutTransition(20, 1, 2, 100, 10), CutTransition(21, 2, 3, 200, 10)},
       false,
       {{100, 10}, {200, 10}}},
      {"no transitions", {}, false, {}},
      {"a cut that no longer matches", {CutTransition(20, 1, 2, 90, 10)}, true, {{100, 10}}},
      {"too long for its clips", {CutTransition(20, 1, 2, 100, 500)}, true, {{100, 200}}},
      {"out of order",
       {CutTransition(21, 2, 3, 200, 10), CutTransition(20, 1, 2, 100, 10)},
       true,
       {{100, 10}, {200, 10}}},
      {"one without its clips",
       {CutTransition(20, 1, 2, 100, 10), CutTransition(22, 8, 9, 250, 10)},
       true,
       {{100, 10}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Track track = test::MakeTrack(1, kTrackAudio,
                                  {MakeClip(1, 0, 100, ClipKind::Audio), MakeClip(2, 100, 100, ClipKind::Audio),
                                   MakeClip(3, 200, 100, ClipKind::Audio)});
    for (const Transition& transition : c.transitions) AddTransition(track, transition);
    const Track before = track;
    track.NormalizeTransitions();
    EXPECT_EQ(track.Block() != before.Block(), c.copies);
    EXPECT_EQ(track.GetData().transitions != before.GetData().transitions, c.copies);
    ASSERT_EQ(track.Transitions().size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(track.Transitions()[i].cutPoint, c.expected[i].first);
      EXPECT_EQ(track.Transitions()[i].duration, c.expected[i].second);
    }
    EXPECT_EQ(before.Transitions().size(), c.transitions.size());  // the earlier handle keeps its list
  }
}

// The finite check looks only at what the edit copied; moving records about
// must not hide a changed one from it. Each change runs once with a finite
// number (applied) and once with NaN (refused).
TEST(ModelEditPath, NonFiniteNumbersAreFoundWhereverTheChangeSits) {
  struct Case {
    const char* what;
    std::function<void(Project&, const TwoSequences&, double)> change;
  };
  const Case cases[] = {
      {"after the sequences swapped places",
       [](Project& p, const TwoSequences& s, double value) {
         p.DetachSequences();
         std::swap((*p.MutableData().sequences)[0], (*p.MutableData().sequences)[1]);
         p.FindMutableSequence(s.sequenceId)->FindMutableClip(51)->opacity.baseValue = value;
       }},
      {"on a track that moved down the list",
       [](Project& p, const TwoSequences& s, double value) {
         Sequence& sequence = *p.FindMutableSequence(s.sequenceId);
         Sequence::TrackList& tracks = sequence.MutableTrackList(kTrackVideo);
         tracks.insert(tracks.begin(), Track::Create(p.NewId(), kTrackVideo, u"V0"));
         sequence.FindMutableClip(50)->pan.baseValue = value;
       }},
      {"in a clip moved to another track",
       [](Project& p, const TwoSequences& s, double value) {
         Sequence& sequence = *p.FindMutableSequence(s.sequenceId);
         Clip moved = *sequence.FindClip(51);
         moved.cropLeft.baseValue = value;
         Track& video = *sequence.FindMutableTrack(s.videoTrackId);
         video.DetachClips();
         video.MutableData().clips->pop_back();
         video.RebuildClipIndex();
         video.DetachTransitions();
         video.MutableData().transitions->clear();
         sequence.AddVideoTrack(p.NewId(), u"V2").AppendClip(moved);
       }},
      {"in a transition of a track whose clips stayed",
       [](Project& p, const TwoSequences& s, double value) {
         Track& video = *p.FindMutableSequence(s.sequenceId)->FindMutableTrack(s.videoTrackId);
         video.DetachTransitions();
         video.MutableData().transitions->front().freezePhase = value;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const double value : {0.25, kNaN}) {
      TwoSequences small;
      const Project snapshot = small.project;
      ProjectEdit edit(
          u"Edit",
          [&](Project& p) {
            c.change(p, small, value);
            return EditResult::Applied;
          },
          true);
      const bool finite = std::isfinite(value);
      EXPECT_EQ(edit.Apply(small.project), finite) << value;
      if (!finite) {
        EXPECT_EQ(small.project.GetData().sequences, snapshot.GetData().sequences);
      }
    }
  }
}

}  // namespace
}  // namespace pn::project
