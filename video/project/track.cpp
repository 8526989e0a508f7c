#include "project/track.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "project/clip_time.h"
#include "project/copy_on_write.h"

namespace pn::project {
namespace {

constexpr std::int64_t kMaxTick = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMinTick = std::numeric_limits<std::int64_t>::min();

std::int64_t SaturatingSub(std::int64_t a, std::int64_t b) {
  std::int64_t result = 0;
  if (__builtin_sub_overflow(a, b, &result)) return b > 0 ? kMinTick : kMaxTick;
  return result;
}

bool StartsBefore(const Transition& a, const Transition& b) { return TransitionStart(a) < TransitionStart(b); }

}  // namespace

std::int64_t TransitionStart(const Transition& transition) {
  switch (transition.alignment) {
    case kAlignStartAtCut:
      return transition.cutPoint;
    case kAlignEndAtCut:
      return SaturatingSub(transition.cutPoint, transition.duration);
    default:
      return SaturatingSub(transition.cutPoint, transition.duration / 2);
  }
}

Track::Track() : data_(std::make_shared<Data>()) {}

Track Track::Create(std::uint64_t id, std::int32_t kind, std::u16string name) {
  auto data = std::make_shared<Data>();
  data->id = id;
  data->kind = kind;
  data->name = std::move(name);
  return Track(std::move(data));
}

Track::Data& Track::MutableData() {
  DetachData();
  return *data_;
}

void Track::DetachData() { DetachShared(data_); }

void Track::DetachClips() {
  DetachData();
  DetachShared(data_->clips);
}

void Track::DetachTransitions() {
  DetachData();
  DetachShared(data_->transitions);
}

Clip& Track::MutableClipAt(std::size_t position) {
  DetachClips();
  std::shared_ptr<Clip>& clip = (*data_->clips)[position];
  DetachShared(clip);
  return *clip;
}

std::int32_t Track::IndexOfClip(std::uint64_t clipId) const {
  const ClipIndex& index = *data_->clipIndex;
  const auto it = index.find(clipId);
  return it == index.end() ? -1 : static_cast<std::int32_t>(it->second);
}

const Clip* Track::FindClip(std::uint64_t clipId) const {
  const ClipList& clips = *data_->clips;
  const std::int32_t position = IndexOfClip(clipId);
  if (position < 0) return nullptr;
  if (static_cast<std::size_t>(position) < clips.size() && clips[position]->id == clipId) return clips[position].get();
  // A stale index: the id is known but the position moved.
  for (const auto& clip : clips) {
    if (clip->id == clipId) return clip.get();
  }
  return nullptr;
}

Clip* Track::FindMutableClip(std::uint64_t clipId) {
  const Clip* found = FindClip(clipId);
  if (!found) return nullptr;
  const ClipList& clips = *data_->clips;
  std::size_t position = 0;
  while (clips[position].get() != found) ++position;
  return &MutableClipAt(position);
}

std::optional<std::int64_t> Track::AdjacentEditPoint(std::int64_t t, bool forward) const {
  const ClipList& clips = *data_->clips;
  if (clips.empty()) return std::nullopt;
  if (forward) {
    // The first clip that starts after t, and the end of the clip before it.
    const auto next = std::upper_bound(clips.begin(), clips.end(), t,
                                       [](std::int64_t time, const auto& clip) { return time < clip->timelineStart; });
    std::optional<std::int64_t> candidate;
    if (next != clips.end()) candidate = (*next)->timelineStart;
    if (next != clips.begin()) {
      const std::int64_t end = (*(next - 1))->TimelineEnd();
      if (end > t && (!candidate || end < *candidate)) candidate = end;
    }
    return candidate;
  }
  const auto at = std::lower_bound(clips.begin(), clips.end(), t,
                                   [](const auto& clip, std::int64_t time) { return clip->timelineStart < time; });
  if (at == clips.begin()) return std::nullopt;
  const Clip& before = **(at - 1);
  const std::int64_t end = before.TimelineEnd();
  const std::int64_t candidate = end < t ? end : before.timelineStart;
  if (candidate < t) return candidate;
  return std::nullopt;
}

void Track::AppendClip(const Clip& clip) {
  DetachClips();
  DetachShared(data_->clipIndex);
  (*data_->clipIndex)[clip.id] = static_cast<std::uint32_t>(data_->clips->size());
  data_->clips->push_back(std::make_shared<Clip>(clip));
}

void Track::AppendClip(Clip&& clip) {
  DetachClips();
  DetachShared(data_->clipIndex);
  (*data_->clipIndex)[clip.id] = static_cast<std::uint32_t>(data_->clips->size());
  data_->clips->push_back(std::make_shared<Clip>(std::move(clip)));
}

void Track::SortClipsByStart() {
  DetachClips();
  std::stable_sort(data_->clips->begin(), data_->clips->end(),
                   [](const auto& a, const auto& b) { return a->timelineStart < b->timelineStart; });
  RebuildClipIndex();
}

void Track::RebuildClipIndex() {
  DetachData();
  const ClipList& clips = *data_->clips;
  auto index = std::make_shared<ClipIndex>();
  index->reserve(clips.size());
  for (std::size_t i = 0; i < clips.size(); ++i) (*index)[clips[i]->id] = static_cast<std::uint32_t>(i);
  data_->clipIndex = std::move(index);
}

std::optional<std::int64_t> Track::TransitionCutPoint(const Transition& transition) const {
  const Clip* outgoing = nullptr;
  const Clip* incoming = nullptr;
  if (transition.outgoingClipId != 0) {
    outgoing = FindClip(transition.outgoingClipId);
    if (!outgoing) return std::nullopt;
  }
  if (transition.incomingClipId != 0) {
    incoming = FindClip(transition.incomingClipId);
    if (!incoming) return std::nullopt;
  }
  if (incoming && outgoing) {
    if (incoming->timelineStart != outgoing->TimelineEnd()) return std::nullopt;
    return incoming->timelineStart;
  }
  if (incoming) return incoming->timelineStart;
  if (outgoing) return outgoing->TimelineEnd();
  return std::nullopt;
}

namespace {

// The cut and duration a transition takes from its clips as they stand now,
// or none when it has no cut or no room left and must go.
std::optional<std::pair<std::int64_t, std::int64_t>> FittedSpan(const Track& track, const Transition& transition) {
  const std::optional<std::int64_t> cut = track.TransitionCutPoint(transition);
  if (!cut) return std::nullopt;
  const Clip* outgoing = transition.outgoingClipId != 0 ? track.FindClip(transition.outgoingClipId) : nullptr;
  const Clip* incoming = transition.incomingClipId != 0 ? track.FindClip(transition.incomingClipId) : nullptr;
  std::int64_t duration = transition.duration;
  std::optional<std::int64_t> limit;
  switch (transition.alignment) {
    case kAlignCentered: {
      std::int64_t shorter = kMaxTick;
      if (outgoing) shorter = std::min(shorter, outgoing->timelineDuration);
      if (incoming) shorter = std::min(shorter, incoming->timelineDuration);
      if (shorter <= 0) {
        limit = 0;
      } else {
        limit = shorter > kMaxTick / 2 ? kMaxTick : shorter * 2;
      }
      break;
    }
    case kAlignStartAtCut:
      if (incoming) limit = incoming->timelineDuration;
      break;
    case kAlignEndAtCut:
      if (outgoing) limit = outgoing->timelineDuration;
      break;
    default:
      duration = 0;
      break;
  }
  if (limit) {
    if (*limit < 1) {
      duration = 0;
    } else if (duration > *limit) {
      duration = *limit;
    }
  }
  if (duration < 1) return std::nullopt;
  return std::make_pair(*cut, duration);
}

}  // namespace

void Track::NormalizeTransitions() {
  // Every sequence edit normalises every track: a track whose transitions
  // already follow their clips stays shared with earlier snapshots.
  const TransitionList& current = *data_->transitions;
  bool unchanged = std::is_sorted(current.begin(), current.end(), StartsBefore);
  for (std::size_t i = 0; unchanged && i < current.size(); ++i) {
    const auto span = FittedSpan(*this, current[i]);
    unchanged = span && span->first == current[i].cutPoint && span->second == current[i].duration;
  }
  if (unchanged) return;

  DetachTransitions();
  TransitionList& transitions = *data_->transitions;
  std::size_t kept = 0;
  for (std::size_t i = 0; i < transitions.size(); ++i) {
    const auto span = FittedSpan(*this, transitions[i]);
    if (!span) continue;
    transitions[i].cutPoint = span->first;
    transitions[i].duration = span->second;
    if (kept != i) transitions[kept] = std::move(transitions[i]);
    ++kept;
  }
  transitions.resize(kept);
  std::stable_sort(transitions.begin(), transitions.end(), StartsBefore);
}

bool Track::CheckInvariants(qz::Rational frameRate) const {
  const ClipList& clips = *data_->clips;
  const ClipIndex& index = *data_->clipIndex;
  for (std::size_t i = 0; i < clips.size(); ++i) {
    const Clip& clip = *clips[i];
    const auto entry = index.find(clip.id);
    if (entry == index.end() || entry->second != i) return false;
    if (clip.timelineDuration < 1 || clip.timelineStart < 0) return false;
    if (clip.timelineStart > kMaxTick - clip.timelineDuration) return false;
    if (clip.sourceOut <= clip.sourceIn) return false;
    if (clip.fadeIn < 0 || clip.fadeOut < 0 || clip.fadeInOffset < 0 || clip.fadeOutBeyond < 0) return false;
    if (clip.fadeIn > 0 && clip.fadeOut > 0) {
      // 128-bit: the four fields may hold any non-negative value.
      const __int128 visibleIn = std::max<__int128>(static_cast<__int128>(clip.fadeIn) - clip.fadeInOffset, 0);
      const __int128 fadeOutStart =
          static_cast<__int128>(clip.timelineDuration) - clip.fadeOut + static_cast<__int128>(clip.fadeOutBeyond);
      if (visibleIn > fadeOutStart) return false;
    }
    if (clip.speed.rate.numerator < 1 || clip.speed.rate.denominator < 1) return false;
    if (clip.timelineDuration != SourceRangeDuration(clip, frameRate)) return false;
    if (i > 0 && clip.timelineStart < clips[i - 1]->TimelineEnd()) return false;
  }
  return true;
}

}  // namespace pn::project
