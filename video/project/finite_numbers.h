#pragma once
// Whether every number a project record holds is finite. A NaN or an
// infinity has no form in the project document, so none may enter the
// model: edits refuse a result that holds one, and a save refuses to write
// one rather than write a wrong number.
//
// A record's document writer is the one list of the numbers it stores, so
// the check runs the writer (a clip's into text, which notes a number that
// is not finite; the others' into a tree it walks); the few numbers no writer stores (an
// effect parameter's range, default and step, which a read takes from the
// catalog; a tracked target's seed before it has samples) are checked beside
// it, here and nowhere else. Pure functions; any thread.
#include <span>

#include "foundation/json.h"
#include "project/caption_looks.h"
#include "project/graphic_definition.h"
#include "project/media_item.h"
#include "project/sequence.h"

namespace pn::project {

// Every number in the value (its members and elements, at any depth).
[[nodiscard]] bool JsonNumbersFinite(const qz::platform::Json& value);

// The numbers of parameters that no writer stores.
[[nodiscard]] bool ParameterNumbersFinite(std::span<const EffectParameter> parameters);

// Every number of the record.
[[nodiscard]] bool NumbersFinite(const Clip& clip);
[[nodiscard]] bool NumbersFinite(const Transition& transition);
[[nodiscard]] bool NumbersFinite(const MediaItem& item);
[[nodiscard]] bool NumbersFinite(const CaptionStyle& style);
[[nodiscard]] bool NumbersFinite(const GraphicDefinition& definition);

// The numbers of a track and of a sequence outside their clips and
// transitions (and, for a sequence, outside its tracks).
[[nodiscard]] bool OwnNumbersFinite(const Track& track);
[[nodiscard]] bool OwnNumbersFinite(const Sequence& sequence);

}  // namespace pn::project
