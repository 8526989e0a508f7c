#include "project/sequence.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "project/tests/model_test_support.h"

namespace pn::project {
namespace {

using test::AddTransition;
using test::CutTransition;
using test::kSecond;
using test::MakeClip;

// A sequence with tracks V1 (id 1), T1 (id 2) and A1 (id 3).
Sequence ThreeTracks() {
  Sequence sequence;
  sequence.MutableData().id = 100;
  sequence.AddVideoTrack(1, u"V1");
  sequence.AddAudioTrack(3, u"A1");
  sequence.AddTranscriptTrack(2, u"T1");
  return sequence;
}

Marker MarkerWithId(std::uint64_t id) {
  Marker marker;
  marker.id = id;
  return marker;
}

void Put(Sequence& sequence, std::uint64_t trackId, const Clip& clip) {
  sequence.FindMutableTrack(trackId)->AppendClip(clip);
}

TEST(ModelSequence, AllTracksRunVideoTranscriptAudio) {
  Sequence sequence = ThreeTracks();
  std::vector<std::uint64_t> ids;
  for (const Track* track : sequence.AllTracks()) ids.push_back(track->Id());
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{1, 2, 3}));
  EXPECT_EQ(sequence.GetTrackList(kTrackAudio).front().Id(), 3u);
  EXPECT_EQ(sequence.GetTrackList(kTrackTranscript).front().Id(), 2u);
  EXPECT_EQ(sequence.GetTrackList(42).front().Id(), 1u);  // any other value: video
  EXPECT_EQ(sequence.IndexOfTrack(*sequence.FindTrack(3)), 0);
  EXPECT_EQ(sequence.IndexOfTrack(Track::Create(99, kTrackAudio, u"X")), -1);
  EXPECT_EQ(sequence.FindTrack(99), nullptr);
}

TEST(ModelSequence, EditingOneClipCopiesOnlyItsPath) {
  Sequence sequence = ThreeTracks();
  Put(sequence, 1, MakeClip(10, 0, kSecond));
  Put(sequence, 1, MakeClip(11, kSecond, kSecond));
  Put(sequence, 3, MakeClip(12, 0, kSecond, ClipKind::Audio));
  const Sequence snapshot = sequence;

  Clip* clip = sequence.FindMutableClip(11);
  ASSERT_NE(clip, nullptr);
  clip->labelColor = 3;

  EXPECT_EQ(snapshot.FindClip(11)->labelColor, 0);
  EXPECT_EQ(sequence.FindClip(11)->labelColor, 3);
  EXPECT_NE(sequence.Block(), snapshot.Block());
  const Track& video = sequence.GetData().videoTracks[0];
  const Track& videoBefore = snapshot.GetData().videoTracks[0];
  EXPECT_NE(video.Block(), videoBefore.Block());
  EXPECT_EQ(video.Clips()[0], videoBefore.Clips()[0]);
  EXPECT_EQ(sequence.GetData().audioTracks[0].Block(), snapshot.GetData().audioTracks[0].Block());
  EXPECT_EQ(sequence.GetData().transcriptTracks[0].Block(), snapshot.GetData().transcriptTracks[0].Block());
  EXPECT_EQ(sequence.GetData().markers, snapshot.GetData().markers);
  EXPECT_EQ(sequence.GetData().transcriptGroups, snapshot.GetData().transcriptGroups);
}

TEST(ModelSequence, DetachMarkersCopiesOnlyTheMarkerList) {
  Sequence sequence = ThreeTracks();
  const Sequence snapshot = sequence;
  sequence.DetachMarkers();
  sequence.MutableData().markers->push_back(MarkerWithId(50));
  EXPECT_TRUE(snapshot.GetData().markers->empty());
  EXPECT_EQ(sequence.GetData().markers->size(), 1u);
  EXPECT_EQ(sequence.GetData().transcriptGroups, snapshot.GetData().transcriptGroups);
  EXPECT_EQ(sequence.GetData().videoTracks[0].Block(), snapshot.GetData().videoTracks[0].Block());
}

TEST(ModelSequence, LookupsOfClipsAndTheirTracks) {
  Sequence sequence = ThreeTracks();
  Put(sequence, 2, MakeClip(20, 0, kSecond, ClipKind::Transcript));
  Put(sequence, 3, MakeClip(30, 0, kSecond, ClipKind::Audio));
  EXPECT_EQ(sequence.FindTrackOfClip(20)->Id(), 2u);
  EXPECT_EQ(sequence.FindTrackOfClip(30)->Id(), 3u);
  EXPECT_EQ(sequence.FindTrackOfClip(31), nullptr);
  EXPECT_EQ(sequence.FindMutableClip(31), nullptr);
  EXPECT_EQ(sequence.FindMutableTrackOfClip(30)->Id(), 3u);
}

TEST(ModelSequence, FindClipsByIdFollowsLinkAndGroup) {
  Sequence sequence = ThreeTracks();
  Clip a = MakeClip(10, 0, kSecond);
  a.linkGroupId = 500;
  Clip b = MakeClip(11, 0, kSecond, ClipKind::Audio);
  b.linkGroupId = 500;
  Clip c = MakeClip(12, kSecond, kSecond);
  c.groupId = 600;
  a.groupId = 600;
  Clip lone = MakeClip(13, 2 * kSecond, kSecond);
  Put(sequence, 1, a);
  Put(sequence, 1, c);
  Put(sequence, 1, lone);
  Put(sequence, 3, b);

  EXPECT_EQ(sequence.FindClipsById(11), (std::vector<std::uint64_t>{11, 10}));
  EXPECT_EQ(sequence.FindClipsById(10), (std::vector<std::uint64_t>{10, 12, 11}));
  EXPECT_EQ(sequence.FindClipsById(13), (std::vector<std::uint64_t>{13}));
  EXPECT_TRUE(sequence.FindClipsById(99).empty());
}

TEST(ModelSequence, DurationLeavesTranscriptsOut) {
  Sequence sequence = ThreeTracks();
  EXPECT_EQ(sequence.Duration(), 0);
  Put(sequence, 2, MakeClip(20, 0, 5 * kSecond, ClipKind::Transcript));
  EXPECT_EQ(sequence.Duration(), 0);
  EXPECT_EQ(sequence.DurationWithTranscripts(), 5 * kSecond);
  Put(sequence, 3, MakeClip(30, kSecond, kSecond, ClipKind::Audio));
  EXPECT_EQ(sequence.Duration(), 2 * kSecond);
}

TEST(ModelSequence, FindEditPoint) {
  Sequence sequence = ThreeTracks();
  Put(sequence, 1, MakeClip(10, 10 * kSecond, 5 * kSecond));
  Put(sequence, 3, MakeClip(30, 12 * kSecond, 10 * kSecond, ClipKind::Audio));
  sequence.FindMutableTrack(3)->MutableData().targeted = false;

  struct Case {
    const char* what;
    std::int64_t t;
    bool forward;
    bool targetedOnly;
    std::optional<std::int64_t> expected;
  };
  const Case cases[] = {
      {"forward keeps the smallest answer", 11 * kSecond, true, false, 12 * kSecond},
      {"forward over targeted tracks only", 11 * kSecond, true, true, 15 * kSecond},
      {"backward keeps the largest answer", 16 * kSecond, false, false, 15 * kSecond},
      {"backward before the first clip gives the start", 5 * kSecond, false, false, 0},
      {"forward after every clip gives none", 30 * kSecond, true, false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(sequence.FindEditPoint(c.t, c.forward, c.targetedOnly), c.expected);
  }
  EXPECT_EQ(Sequence().FindEditPoint(0, false, false), std::nullopt);  // from 0, no clips
}

TEST(ModelSequence, ClearLoneGroupIds) {
  Sequence sequence = ThreeTracks();
  Clip a = MakeClip(10, 0, kSecond);
  a.linkGroupId = 500;
  a.groupId = 700;
  Clip b = MakeClip(11, kSecond, kSecond);
  b.groupId = 700;
  Clip c = MakeClip(12, 2 * kSecond, kSecond);
  c.groupId = 700;
  Put(sequence, 1, a);
  Put(sequence, 1, b);
  Put(sequence, 1, c);

  sequence.ClearLoneGroupIds();
  EXPECT_EQ(sequence.FindClip(10)->linkGroupId, 0u);  // its partner is gone
  EXPECT_EQ(sequence.FindClip(10)->groupId, 700u);    // shared by three
  EXPECT_EQ(sequence.FindClip(11)->groupId, 700u);

  // A value shared by three stays on the two left after one is deleted.
  Track& video = *sequence.FindMutableTrack(1);
  video.DetachClips();
  video.MutableData().clips->pop_back();
  video.RebuildClipIndex();
  sequence.ClearLoneGroupIds();
  EXPECT_EQ(sequence.FindClip(10)->groupId, 700u);
  EXPECT_EQ(sequence.FindClip(11)->groupId, 700u);

  // With nothing lone nothing is copied.
  const Sequence snapshot = sequence;
  sequence.ClearLoneGroupIds();
  EXPECT_EQ(sequence.Block(), snapshot.Block());
}

// --- the sequence invariant test -----------------------------------------------

struct BrokenSequence {
  const char* what;
  std::function<void(Sequence&)> change;
  bool passes;
};

// V1 [10: 0-2 s][11: 2-4 s], A1 [30: 0-2 s], T1 [20: 0-2 s], one video
// transition 40 between 10 and 11.
Sequence Valid() {
  Sequence sequence = ThreeTracks();
  Put(sequence, 1, MakeClip(10, 0, 2 * kSecond));
  Put(sequence, 1, MakeClip(11, 2 * kSecond, 2 * kSecond));
  Put(sequence, 3, MakeClip(30, 0, 2 * kSecond, ClipKind::Audio));
  Put(sequence, 2, MakeClip(20, 0, 2 * kSecond, ClipKind::Transcript));
  AddTransition(*sequence.FindMutableTrack(1), CutTransition(40, 10, 11, 2 * kSecond, kSecond));
  return sequence;
}

Effect MakeEffectOfType(std::uint64_t id, EffectType type) {
  Effect effect;
  effect.id = id;
  effect.type = type;
  return effect;
}

TEST(ModelSequence, SatisfiesInvariantsTable) {
  const auto clip = [](std::uint64_t id, std::function<void(Clip&)> change) {
    return [id, change](Sequence& s) { change(*s.FindMutableClip(id)); };
  };
  const auto transition = [](std::function<void(Transition&)> change) {
    return [change](Sequence& s) {
      Track& track = *s.FindMutableTrack(1);
      track.DetachTransitions();
      change((*track.MutableData().transitions)[0]);
    };
  };
  const BrokenSequence cases[] = {
      {"valid", [](Sequence&) {}, true},
      {"out point equal to the in point", [](Sequence& s) { s.MutableData().inPoint = s.MutableData().outPoint = 5; },
       false},
      {"unset in point, out point 0", [](Sequence& s) { s.MutableData().outPoint = 0; }, true},
      {"negative in point", [](Sequence& s) { s.MutableData().inPoint = -1; }, false},
      {"two clips with one id on different tracks", clip(30, [](Clip& c) { c.id = 10; }), false},
      {"a transition with a clip's id", transition([](Transition& t) { t.id = 11; }), false},
      {"a track id 0", [](Sequence& s) { s.FindMutableTrack(3)->MutableData().id = 0; }, false},
      {"an id above the range a project can hold",
       [](Sequence& s) { s.FindMutableTrack(3)->MutableData().id = kMaxProjectId + 1; }, false},
      {"an id at the top of the range", [](Sequence& s) { s.FindMutableTrack(3)->MutableData().id = kMaxProjectId; },
       true},
      {"a marker id above the range",
       [](Sequence& s) {
         s.DetachMarkers();
         s.MutableData().markers->push_back(MarkerWithId(kMaxProjectId + 1));
       },
       false},
      {"a clip source id above the range", clip(10, [](Clip& c) { c.sourceId = kMaxProjectId + 1; }), false},
      {"clip kind 12", clip(10, [](Clip& c) { c.kind = static_cast<ClipKind>(12); }), false},
      {"an audio clip on a video track", clip(10, [](Clip& c) { c.kind = ClipKind::Audio; }), false},
      {"a title clip on the audio track", clip(30, [](Clip& c) { c.kind = ClipKind::Title; }), false},
      {"a transcript clip with an effect", clip(20, [](Clip& c) { c.effects.push_back(MakeEffectOfType(50, 0)); }),
       false},
      {"an audio clip with a picture effect", clip(30, [](Clip& c) { c.effects.push_back(MakeEffectOfType(50, 0)); }),
       false},
      {"an audio clip with a sound effect", clip(30, [](Clip& c) { c.effects.push_back(MakeEffectOfType(50, 42)); }),
       true},
      {"a video clip with a sound effect", clip(10, [](Clip& c) { c.effects.push_back(MakeEffectOfType(50, 71)); }),
       false},
      {"an effect with a clip's id", clip(10, [](Clip& c) { c.effects.push_back(MakeEffectOfType(11, 0)); }), false},
      {"a transition of duration 0", transition([](Transition& t) { t.duration = 0; }), false},
      {"a transition without clips", transition([](Transition& t) { t.outgoingClipId = t.incomingClipId = 0; }), false},
      {"a transition naming a clip of another track", transition([](Transition& t) { t.incomingClipId = 30; }), false},
      {"a centred second longer than twice the clips allow",
       transition([](Transition& t) { t.duration = 5 * kSecond; }), false},
      {"an audio crossfade on a video track", transition([](Transition& t) { t.type = kConstantGainCrossfade; }),
       false},
      {"a track's own clip test fails", clip(11, [](Clip& c) { c.timelineStart = kSecond; }), false},
      {"a video track in the audio list",
       [](Sequence& s) { s.MutableTrackList(kTrackAudio).push_back(Track::Create(77, kTrackVideo, u"V9")); }, false},
  };
  for (const BrokenSequence& c : cases) {
    SCOPED_TRACE(c.what);
    Sequence sequence = Valid();
    c.change(sequence);
    EXPECT_EQ(sequence.SatisfiesInvariants(), c.passes);
  }
}

TEST(ModelSequence, TransitionPartsByAlignment) {
  struct Case {
    const char* what;
    std::int64_t incomingDuration;
    std::int64_t outgoingDuration;
    std::int32_t alignment;
    bool passes;
  };
  constexpr std::int64_t kFrame = kSecond / 25;
  const Case cases[] = {
      {"1 s centred on an incoming clip of 0.4 s", 10 * kFrame, 2 * kSecond, kAlignCentered, false},
      {"1 s ending at the cut after a 1 s clip", 10 * kFrame, kSecond, kAlignEndAtCut, true},
      {"1 s ending at the cut after a shorter clip", 10 * kFrame, kSecond - kFrame, kAlignEndAtCut, false},
      {"1 s starting at the cut on a 0.4 s clip", 10 * kFrame, 2 * kSecond, kAlignStartAtCut, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sequence sequence = ThreeTracks();
    Put(sequence, 1, MakeClip(10, 0, c.outgoingDuration));
    Put(sequence, 1, MakeClip(11, c.outgoingDuration, c.incomingDuration));
    AddTransition(*sequence.FindMutableTrack(1), CutTransition(40, 10, 11, c.outgoingDuration, kSecond, c.alignment));
    EXPECT_EQ(sequence.SatisfiesInvariants(), c.passes);
  }
}

TEST(ModelSequence, CrossfadesBelongOnAudioTracks) {
  Sequence sequence = ThreeTracks();
  Put(sequence, 3, MakeClip(30, 0, kSecond, ClipKind::Audio));
  Put(sequence, 3, MakeClip(31, kSecond, kSecond, ClipKind::Audio));
  AddTransition(*sequence.FindMutableTrack(3),
                CutTransition(40, 30, 31, kSecond, kSecond / 2, kAlignCentered, kConstantPowerCrossfade));
  EXPECT_TRUE(sequence.SatisfiesInvariants());
  Track& audio = *sequence.FindMutableTrack(3);
  audio.DetachTransitions();
  (*audio.MutableData().transitions)[0].type = 0;
  EXPECT_FALSE(sequence.SatisfiesInvariants());
}

}  // namespace
}  // namespace pn::project
