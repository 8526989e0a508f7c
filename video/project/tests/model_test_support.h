#pragma once
// Small projects built in code for the model tests: clips placed in whole
// seconds (whole frames at 25 fps, so their durations match the clip
// timing), tracks filled in order, and a project with one sequence filed in
// the root bin.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "foundation/ticks.h"
#include "project/clip.h"
#include "project/project.h"
#include "project/sequence.h"
#include "project/track.h"

namespace pn::project::test {

inline constexpr std::int64_t kSecond = qz::kTicksPerSecond;

// A clip on [start, start + duration) that plays the source from 0.
inline Clip MakeClip(std::uint64_t id, std::int64_t start, std::int64_t duration, ClipKind kind = ClipKind::Video,
                     std::uint64_t sourceId = 0) {
  Clip clip;
  clip.id = id;
  clip.kind = kind;
  clip.sourceId = sourceId;
  clip.sourceIn = 0;
  clip.sourceOut = duration;
  clip.timelineStart = start;
  clip.timelineDuration = duration;
  return clip;
}

// A track holding the clips in the order given, with an exact index.
inline Track MakeTrack(std::uint64_t id, std::int32_t kind, std::initializer_list<Clip> clips) {
  Track track = Track::Create(id, kind, u"T");
  for (const Clip& clip : clips) track.AppendClip(clip);
  return track;
}

inline Transition CutTransition(std::uint64_t id, std::uint64_t outgoing, std::uint64_t incoming, std::int64_t cut,
                                std::int64_t duration, std::int32_t alignment = kAlignCentered,
                                TransitionType type = 0) {
  Transition transition;
  transition.id = id;
  transition.type = type;
  transition.outgoingClipId = outgoing;
  transition.incomingClipId = incoming;
  transition.cutPoint = cut;
  transition.duration = duration;
  transition.alignment = alignment;
  return transition;
}

inline void AddTransition(Track& track, const Transition& transition) {
  track.DetachTransitions();
  track.MutableData().transitions->push_back(transition);
}

// A new project with one sequence (id from the counter) holding a video
// track and an audio track; the tracks' ids come from the counter too.
struct SmallProject {
  Project project = Project::CreateEmpty();
  std::uint64_t sequenceId = 0;
  std::uint64_t videoTrackId = 0;
  std::uint64_t audioTrackId = 0;

  SmallProject() {
    Sequence sequence;
    sequence.MutableData().name = u"Sequence 1";
    videoTrackId = project.NewId();
    audioTrackId = project.NewId();
    sequence.AddVideoTrack(videoTrackId, u"V1");
    sequence.AddAudioTrack(audioTrackId, u"A1");
    sequence.MutableData().activeVideoTrackId = videoTrackId;
    sequence.MutableData().activeAudioTrackId = audioTrackId;
    sequenceId = project.AddSequence(sequence, 0)->Id();
    project.MutableData().modified = false;
  }

  const Sequence& Seq() const { return *project.FindSequence(sequenceId); }
};

}  // namespace pn::project::test
