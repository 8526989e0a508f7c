#include "project/project_migration.h"

#include <algorithm>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "project/clip_time.h"

namespace pn::project {
namespace {

// The track lists in the order the passes visit them.
constexpr std::int32_t kTrackOrder[] = {kTrackVideo, kTrackTranscript, kTrackAudio};

bool HasSoundParts(const GraphicDefinition& definition) {
  if (!definition.sounds.empty()) return true;
  return std::any_of(definition.parameters.begin(), definition.parameters.end(),
                     [](const GraphicParameterDefinition& p) { return p.type == kGraphicSound; });
}

// Empties the sound cues, drops the sound parameters (the others keep their
// order) and every binding that names a dropped parameter.
void RemoveSoundParameters(GraphicDefinition& definition) {
  definition.sounds.clear();
  std::unordered_set<std::string> removed;
  for (const GraphicParameterDefinition& parameter : definition.parameters) {
    if (parameter.type == kGraphicSound) removed.insert(parameter.id);
  }
  std::erase_if(definition.parameters, [](const GraphicParameterDefinition& p) { return p.type == kGraphicSound; });
  std::erase_if(definition.bindings, [&](const GraphicBinding& b) { return removed.count(b.parameterId) != 0; });
}

bool IsHostedAudio(const Clip& clip) { return clip.kind == ClipKind::Audio && clip.graphicHostId != 0; }

bool HasSoundOverride(const GraphicInstance& instance) {
  return std::any_of(instance.overrides.begin(), instance.overrides.end(),
                     [](const auto& entry) { return entry.second.type == kGraphicSound; });
}

bool GraphicClipHasSound(const Clip& clip) {
  return clip.kind == ClipKind::Graphic && (clip.graphicAudioOnTrack || HasSoundOverride(clip.graphic));
}

// What the pass changes in one sequence, looked at before anything detaches.
bool SequenceHasLegacyAudio(const Sequence& sequence) {
  for (const Track* track : sequence.AllTracks()) {
    for (const auto& clip : track->Clips()) {
      if (IsHostedAudio(*clip) || GraphicClipHasSound(*clip)) return true;
    }
  }
  return false;
}

// Removes the hosted audio clips of one track and clears the sound of its
// graphic clips. Returns whether a clip was removed.
bool StripTrack(Track& track) {
  bool removedAny = false;
  const Track::ClipList& clips = track.Clips();
  if (std::any_of(clips.begin(), clips.end(), [](const auto& clip) { return IsHostedAudio(*clip); })) {
    track.DetachClips();
    std::erase_if(*track.MutableData().clips, [](const auto& clip) { return IsHostedAudio(*clip); });
    track.RebuildClipIndex();
    // A transition that played into or out of a removed clip has nothing left
    // to sit on; the others keep their places.
    track.NormalizeTransitions();
    removedAny = true;
  }
  for (std::size_t i = 0; i < track.ClipCount(); ++i) {
    if (!GraphicClipHasSound(track.ClipAt(i))) continue;
    Clip& clip = track.MutableClipAt(i);
    clip.graphicAudioOnTrack = false;
    std::erase_if(clip.graphic.overrides, [](const auto& entry) { return entry.second.type == kGraphicSound; });
  }
  return removedAny;
}

std::int64_t Negated(std::int64_t value) {
  return value == std::numeric_limits<std::int64_t>::min() ? std::numeric_limits<std::int64_t>::max() : -value;
}

// Repairs one clip in place; `next` is the start of the next clip on the
// track, when there is one. True when any step changed the clip.
bool RepairClip(Clip& clip, const std::int64_t* next, qz::Rational frameRate, std::int32_t& trimmed) {
  bool changed = false;
  qz::Rational& rate = clip.speed.rate;
  if (rate.denominator < 0) {
    rate.numerator = Negated(rate.numerator);
    rate.denominator = Negated(rate.denominator);
    changed = true;
  }
  if (rate.numerator < 0 && rate.denominator > 0) {
    rate.numerator = Negated(rate.numerator);
    clip.speed.reverse = !clip.speed.reverse;
    changed = true;
  }

  if (rate.numerator > 0 && rate.denominator > 0) {
    const std::int64_t expected = SourceRangeDuration(clip, frameRate);
    if (expected > 0 && expected != clip.timelineDuration) {
      changed = true;
      // The room up to the next clip, computed without overflow.
      const __int128 room = next ? static_cast<__int128>(*next) - clip.timelineStart : 0;
      if (!next || room >= expected) {
        clip.timelineDuration = expected;
      } else {
        Clip fitted = clip;
        const std::int64_t limit = room > std::numeric_limits<std::int64_t>::max()
                                       ? std::numeric_limits<std::int64_t>::max()
                                       : static_cast<std::int64_t>(std::max<__int128>(room, 0));
        if (TrimToDuration(fitted, limit, frameRate)) {
          clip = std::move(fitted);
          ++trimmed;
        } else {
          clip.timelineDuration = expected;
        }
      }
    }
  }

  const std::int64_t fadeIn = clip.fadeIn;
  const std::int64_t fadeOut = clip.fadeOut;
  ClampFades(clip);
  if (clip.fadeIn != fadeIn || clip.fadeOut != fadeOut) changed = true;
  return changed;
}

// Whether RepairClip would change the clip, without copying it: most clips
// of a sound document need nothing, and a clip copy is its whole parameter
// tree. The fades are put through ClampFades itself on a probe that carries
// only what it reads.
bool ClipNeedsRepair(const Clip& clip, qz::Rational frameRate) {
  const qz::Rational rate = clip.speed.rate;
  if (rate.denominator < 0) return true;
  if (rate.numerator < 0 && rate.denominator > 0) return true;
  if (rate.numerator > 0 && rate.denominator > 0) {
    const std::int64_t expected = SourceRangeDuration(clip, frameRate);
    if (expected > 0 && expected != clip.timelineDuration) return true;
  }
  thread_local Clip probe;
  probe.timelineDuration = clip.timelineDuration;
  probe.fadeInOffset = clip.fadeInOffset;
  probe.fadeOutBeyond = clip.fadeOutBeyond;
  probe.fadeIn = clip.fadeIn;
  probe.fadeOut = clip.fadeOut;
  ClampFades(probe);
  return probe.fadeIn != clip.fadeIn || probe.fadeOut != clip.fadeOut;
}

}  // namespace

bool RemoveLegacyGraphicAudio(Project& project) {
  bool changed = false;

  const Project::GraphicDefinitionList& definitions = project.GraphicDefinitions();
  if (std::any_of(definitions.begin(), definitions.end(), HasSoundParts)) {
    project.DetachGraphicDefinitions();
    for (GraphicDefinition& definition : *project.MutableData().graphicDefinitions) {
      if (HasSoundParts(definition)) RemoveSoundParameters(definition);
    }
    changed = true;
  }

  const Project::SequenceList& sequences = project.Sequences();
  std::vector<std::size_t> touched;
  for (std::size_t s = 0; s < sequences.size(); ++s) {
    if (SequenceHasLegacyAudio(sequences[s])) touched.push_back(s);
  }
  if (touched.empty()) return changed;
  project.DetachSequences();
  Project::SequenceList& writable = *project.MutableData().sequences;
  for (std::size_t s : touched) {
    Sequence& sequence = writable[s];
    bool removedClips = false;
    for (std::int32_t kind : kTrackOrder) {
      for (Track& track : sequence.MutableTrackList(kind)) removedClips = StripTrack(track) || removedClips;
    }
    if (removedClips) sequence.ClearLoneGroupIds();
  }
  return true;
}

std::int32_t RepairClipTiming(Project& project, std::int32_t* trimmedClipCount) {
  std::int32_t repaired = 0;
  std::int32_t trimmed = 0;
  const std::size_t sequenceCount = project.Sequences().size();
  for (std::size_t s = 0; s < sequenceCount; ++s) {
    // Lists are looked up again after every write: a write may have detached
    // the blocks a reference pointed into.
    const auto trackList = [&](std::int32_t kind) -> const Sequence::TrackList& {
      return project.Sequences()[s].GetTrackList(kind);
    };
    const qz::Rational frameRate = project.Sequences()[s].GetData().frameRate;
    for (std::int32_t kind : kTrackOrder) {
      const std::size_t trackCount = trackList(kind).size();
      for (std::size_t t = 0; t < trackCount; ++t) {
        const std::size_t clipCount = trackList(kind)[t].ClipCount();
        for (std::size_t i = 0; i < clipCount; ++i) {
          const Track& track = trackList(kind)[t];
          const bool hasNext = i + 1 < clipCount;
          const std::int64_t nextStart = hasNext ? track.ClipAt(i + 1).timelineStart : 0;
          if (!ClipNeedsRepair(track.ClipAt(i), frameRate)) continue;
          Clip clip = track.ClipAt(i);
          if (!RepairClip(clip, hasNext ? &nextStart : nullptr, frameRate, trimmed)) continue;
          ++repaired;
          // Only a clip that changed detaches its way down from the project.
          project.DetachSequences();
          Sequence& sequence = (*project.MutableData().sequences)[s];
          sequence.MutableTrackList(kind)[t].MutableClipAt(i) = std::move(clip);
        }
      }
    }
  }
  if (trimmedClipCount) *trimmedClipCount = trimmed;
  return repaired;
}

}  // namespace pn::project
