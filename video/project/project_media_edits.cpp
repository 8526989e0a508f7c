// Edits of single media items in place: relinking to another file, renaming,
// geometry, file identity, availability, label colour and poster frame.
//
// Every edit finds its item through the media id index and writes through a
// private copy (FindMutableMedia or a fresh block), so snapshots shared with
// the save worker or the renderers never change.
#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "project/project.h"

namespace pn::project {
namespace {

constexpr std::uint32_t kMaxLabelColor = 9;

std::u16string LastPathComponent(const std::u16string& path) {
  const std::size_t slash = path.find_last_of(u'/');
  return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

bool Finite(double value) { return std::isfinite(value); }

// Every floating-point value an item carries is finite.
bool MediaItemIsFinite(const MediaItem& item) {
  if (!Finite(item.beats.bpm) || !Finite(item.beats.confidence)) return false;
  for (const TrackedTarget& target : item.trackedTargets) {
    if (!Finite(target.seedX) || !Finite(target.seedY) || !Finite(target.seedWidth) || !Finite(target.seedHeight)) {
      return false;
    }
    if (target.samples) {
      for (const TrackedTargetSample& sample : *target.samples) {
        if (!Finite(sample.x) || !Finite(sample.y)) return false;
      }
    }
  }
  if (item.stabilization.samples) {
    for (const StabilizationSample& sample : *item.stabilization.samples) {
      if (!Finite(sample.x) || !Finite(sample.y) || !Finite(sample.rotation) || !Finite(sample.scale)) return false;
    }
  }
  for (float value : item.legacyStabilization.x) {
    if (!Finite(value)) return false;
  }
  for (float value : item.legacyStabilization.y) {
    if (!Finite(value)) return false;
  }
  return true;
}

// A poster frame must lie inside the item's video: a file of another length
// (or without a picture) would otherwise leave one the project cannot hold.
void FitPosterFrame(MediaItem& item) {
  if (item.posterFrame == kNoPosterFrame) return;
  if (item.videoStreams <= 0 || item.duration <= 0) {
    item.posterFrame = kNoPosterFrame;
  } else {
    item.posterFrame = std::clamp<std::int64_t>(item.posterFrame, 0, item.duration - 1);
  }
}

// A clip of the item that holds mask tracking with content.
bool HoldsTrackingOf(const Clip& clip, std::uint64_t mediaId) {
  if (clip.sourceId != mediaId) return false;
  for (const Mask& mask : clip.masks) {
    for (const MaskContour& contour : mask.contours) {
      if (contour.tracking && !(*contour.tracking == MaskTracking{})) return true;
    }
  }
  return false;
}

bool TrackHoldsTrackingOf(const Track& track, std::uint64_t mediaId) {
  for (const auto& clip : track.Clips()) {
    if (HoldsTrackingOf(*clip, mediaId)) return true;
  }
  return false;
}

bool SequenceHoldsTrackingOf(const Sequence& sequence, std::uint64_t mediaId) {
  for (const Track* track : sequence.AllTracks()) {
    if (TrackHoldsTrackingOf(*track, mediaId)) return true;
  }
  return false;
}

// Forgets what tracking found in the old file: every tracked contour's
// tracking becomes empty. Only the clips that hold some are copied.
void ClearMaskTracking(Track& track, std::uint64_t mediaId) {
  for (std::size_t i = 0; i < track.ClipCount(); ++i) {
    if (!HoldsTrackingOf(track.ClipAt(i), mediaId)) continue;
    Clip& clip = track.MutableClipAt(i);
    for (Mask& mask : clip.masks) {
      for (MaskContour& contour : mask.contours) {
        if (contour.tracking) contour.tracking = MaskTracking{};
      }
    }
  }
}

}  // namespace

bool Project::RelinkMedia(std::uint64_t mediaId, MediaItem replacement) {
  const auto entry = data_->mediaIndex->find(mediaId);
  if (entry == data_->mediaIndex->end() || entry->second >= data_->media->size()) return false;
  const std::size_t position = entry->second;
  if (replacement.offline || replacement.path.empty()) return false;
  if (!MediaItemIsFinite(replacement)) return false;
  const std::size_t holder = FindMediaIndexByPath(replacement.path);
  if (holder != kNoMediaIndex && (*data_->media)[holder]->id != mediaId) return false;

  // The old block stays with whoever still shares it; the list gets a new one.
  const std::shared_ptr<MediaItem> old = (*data_->media)[position];
  replacement.id = mediaId;
  replacement.name = old->name;
  replacement.labelColor = old->labelColor;
  replacement.posterFrame = old->posterFrame;
  replacement.interpretation = old->interpretation;
  replacement.colorOverride = old->colorOverride;
  FitPosterFrame(replacement);
  replacement.optimizedPath.clear();
  replacement.optimizedState = OptimizedMediaState::NotRequested;
  replacement.optimizedWidth = 0;
  replacement.optimizedHeight = 0;
  replacement.optimizedCodec.clear();
  replacement.optimizedError.clear();
  if (replacement.fileName.empty()) replacement.fileName = LastPathComponent(replacement.path);
  const bool newIdentity = replacement.identityHigh != old->identityHigh || replacement.identityLow != old->identityLow;

  DetachMedia();
  (*data_->media)[position] = std::make_shared<MediaItem>(std::move(replacement));
  RebuildMediaIndexes();

  const auto tracked = [&](const Sequence& sequence) { return SequenceHoldsTrackingOf(sequence, mediaId); };
  if (newIdentity && std::any_of(Sequences().begin(), Sequences().end(), tracked)) {
    DetachSequences();
    for (Sequence& sequence : *data_->sequences) {
      if (!tracked(sequence)) continue;
      for (Track* track : sequence.AllMutableTracks()) {
        if (TrackHoldsTrackingOf(*track, mediaId)) ClearMaskTracking(*track, mediaId);
      }
    }
  }
  data_->modified = true;
  return true;
}

bool Project::RenameMedia(std::uint64_t mediaId, std::u16string_view name) {
  if (name.empty()) return false;
  const MediaItem* item = FindMedia(mediaId);
  if (!item || item->name == name) return false;
  FindMutableMedia(mediaId)->name = std::u16string(name);
  data_->modified = true;
  return true;
}

bool Project::SetMediaGeometry(std::uint64_t mediaId, qz::Rational& pixelAspect, std::uint8_t fieldOrder,
                               std::uint8_t alphaMode, std::int32_t rotationDegrees, std::int32_t width,
                               std::int32_t height) {
  const MediaItem* item = FindMedia(mediaId);
  if (!item) return false;
  // Values outside the named ones would be stored as "source" by the writer.
  if (fieldOrder > kFieldOrderLowerFirst || alphaMode > kAlphaIgnore) return false;
  if (pixelAspect.denominator <= 0 || pixelAspect.numerator <= 0) pixelAspect = {1, 1};
  if (fieldOrder == kFieldOrderSource) fieldOrder = kFieldOrderProgressive;
  if (alphaMode == kAlphaSource) alphaMode = kAlphaStraight;
  std::int32_t rotation = rotationDegrees % 360;
  if (rotation < 0) rotation += 360;

  const bool setSize = item->videoStreams > 0 && (item->width <= 0 || item->height <= 0) && width > 0 && height > 0;
  // Compared as ratios; the products of two 64-bit parts are taken in 128 bits.
  const auto sameRatio = [](qz::Rational a, qz::Rational b) {
    return static_cast<__int128>(a.numerator) * b.denominator == static_cast<__int128>(b.numerator) * a.denominator;
  };
  if (!setSize && item->geometryKnown && sameRatio(item->pixelAspect, pixelAspect) && item->fieldOrder == fieldOrder &&
      item->alphaMode == alphaMode && item->rotationDegrees == rotation) {
    return false;
  }

  MediaItem& writable = *FindMutableMedia(mediaId);
  writable.pixelAspect = pixelAspect;
  writable.fieldOrder = fieldOrder;
  writable.alphaMode = alphaMode;
  writable.rotationDegrees = rotation;
  if (setSize) {
    writable.width = width;
    writable.height = height;
  }
  writable.geometryKnown = true;
  data_->modified = true;
  return true;
}

bool Project::SetMediaIdentity(std::uint64_t mediaId, std::uint64_t identityHigh, std::uint64_t identityLow,
                               std::uint64_t fileSize, std::int64_t sourceWriteStamp, std::int64_t sourceChangeStamp,
                               std::int64_t duration, std::int32_t sampleRate, std::int32_t channelCount) {
  const MediaItem* item = FindMedia(mediaId);
  if (!item || duration < 0) return false;
  if (item->identityHigh == identityHigh && item->identityLow == identityLow && item->fileSize == fileSize &&
      item->sourceWriteStamp == sourceWriteStamp && item->sourceChangeStamp == sourceChangeStamp &&
      item->duration == duration && item->sampleRate == sampleRate && item->channelCount == channelCount) {
    return false;
  }
  MediaItem& writable = *FindMutableMedia(mediaId);
  writable.identityHigh = identityHigh;
  writable.identityLow = identityLow;
  writable.fileSize = fileSize;
  writable.sourceWriteStamp = sourceWriteStamp;
  writable.sourceChangeStamp = sourceChangeStamp;
  writable.duration = duration;
  if (sampleRate > 0) writable.sampleRate = sampleRate;
  if (channelCount > 0) writable.channelCount = channelCount;
  writable.offline = false;
  writable.missingReason = 0;
  FitPosterFrame(writable);
  data_->modified = true;
  return true;
}

bool Project::SetMediaLabelColor(const std::vector<std::uint64_t>& mediaIds, std::uint32_t color) {
  if (mediaIds.empty() || color > kMaxLabelColor) return false;
  std::unordered_set<std::uint64_t> seen;
  for (std::uint64_t id : mediaIds) {
    if (!seen.insert(id).second || !FindMedia(id)) return false;
  }
  const auto value = static_cast<std::int32_t>(color);
  bool changed = false;
  for (std::uint64_t id : mediaIds) {
    if (FindMedia(id)->labelColor == value) continue;
    FindMutableMedia(id)->labelColor = value;
    changed = true;
  }
  if (changed) data_->modified = true;
  return changed;
}

bool Project::SetMediaAvailability(std::uint64_t mediaId, bool offline, std::int32_t reason) {
  const MediaItem* item = FindMedia(mediaId);
  if (!item) return false;
  if (!offline) reason = 0;
  if (item->offline == offline && item->missingReason == reason) return false;
  MediaItem& writable = *FindMutableMedia(mediaId);
  writable.offline = offline;
  writable.missingReason = reason;
  data_->modified = true;
  return true;
}

bool Project::SetMediaPosterFrame(std::uint64_t mediaId, std::int64_t time) {
  const MediaItem* item = FindMedia(mediaId);
  if (!item || item->videoStreams <= 0) return false;
  if (time != kNoPosterFrame) {
    if (item->duration <= 0) return false;
    time = std::clamp<std::int64_t>(time, 0, item->duration - 1);
  }
  if (time == item->posterFrame) return false;
  FindMutableMedia(mediaId)->posterFrame = time;
  data_->modified = true;
  return true;
}

}  // namespace pn::project
