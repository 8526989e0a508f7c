#pragma once
// The passes the document reader runs over a freshly read project before it
// accepts it: the upgrade of documents that still give graphics a sound the
// old way, and the clip timing repair that every document gets.
//
// Both work on a project no one else holds yet, through the copy-on-write
// operations (the detaches find the data unshared) and touch only what they
// change. Any thread; nothing throws.
#include <cstdint>

#include "project/project.h"

namespace pn::project {

// For documents of version 8 and older: graphic definitions lose their sound
// cues, their sound parameters and the bindings of those parameters; audio
// clips hosted by a graphic clip are removed (and the group and link group
// ids that fewer than two clips of the sequence still share are cleared);
// graphic clips lose their "audio on track" flag and their sound overrides.
// Transitions of a track that lost clips follow the clips that remain.
// True when anything changed.
bool RemoveLegacyGraphicAudio(Project& project);

// Brings every clip (sequences in order, tracks video, transcript, audio)
// to its canonical speed sign (positive denominator, then a negative
// numerator becomes a reversal), makes its timeline duration what its source
// span and speed give at the sequence's frame rate (fitting the source into
// the room before the next clip when the full duration would reach it), and
// keeps its fades inside it. Returns the number of clips changed;
// `trimmedClipCount` (may be null) receives the number whose source span was
// shortened to fit.
std::int32_t RepairClipTiming(Project& project, std::int32_t* trimmedClipCount);

}  // namespace pn::project
