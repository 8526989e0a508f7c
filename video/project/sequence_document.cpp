#include "video/project/sequence_document.h"

#include "video/project/document_values.h"
#include "video/project/marker.h"
#include "video/project/track_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;

Json WriteTrackList(const Sequence::TrackList& tracks) {
  Json list = Json::Array();
  for (const Track& track : tracks) list.PushBack(WriteTrackJson(track));
  return list;
}

}  // namespace

Json WriteReadingRules(const ReadingRules& rules) {
  namespace keys = reading_rules_keys;
  const ReadingRules defaults;
  Json object = Json::Object();
  if (rules.charsPerLine != defaults.charsPerLine) SetMember(object, keys::kCharsPerLine, rules.charsPerLine);
  if (rules.maxLines != defaults.maxLines) SetMember(object, keys::kMaxLines, rules.maxLines);
  if (rules.minDuration != defaults.minDuration) SetMember(object, keys::kMinDuration, rules.minDuration);
  if (rules.maxDuration != defaults.maxDuration) SetMember(object, keys::kMaxDuration, rules.maxDuration);
  if (rules.minGap != defaults.minGap) SetMember(object, keys::kMinGap, rules.minGap);
  if (rules.charsPerSecond != defaults.charsPerSecond) SetMember(object, keys::kCharsPerSecond, rules.charsPerSecond);
  return object;
}

Json WriteTranscriptGroupJson(const TranscriptGroup& group) {
  namespace keys = transcript_group_keys;
  Json object = Json::Object();
  SetMember(object, keys::kId, group.id);
  SetMember(object, keys::kName, Json(group.name));
  SetMember(object, keys::kStart, group.start);
  SetMember(object, keys::kEnd, group.end);
  if (group.color != 0) SetMember(object, keys::kColor, group.color);
  if (group.collapsed) SetMember(object, keys::kCollapsed, true);
  return object;
}

Json WriteSequenceJson(const Sequence& sequence) {
  namespace keys = sequence_keys;
  const Sequence::Data& data = sequence.GetData();
  Json object = Json::Object();
  SetMember(object, keys::kId, data.id);
  SetMember(object, keys::kName, Json(data.name));
  SetMember(object, keys::kKind, Json(WordFor(kSequenceKindWords, data.kind, kSequenceKindFallback)));
  SetMember(object, keys::kFrameRate, WriteRational(data.frameRate));
  SetMember(object, keys::kWidth, data.width);
  SetMember(object, keys::kHeight, data.height);
  SetMember(object, keys::kPixelAspect, WriteRational(data.pixelAspect));
  SetMember(object, keys::kSampleRate, data.sampleRate);
  SetMember(object, keys::kBlendSpace, Json(WordFor(kBlendSpaceWords, data.blendSpace, kBlendSpaceFallback)));
  SetMember(object, keys::kChannelCount, data.channelCount);
  if (data.previewDivisor > 0) SetMember(object, keys::kPreviewDivisor, data.previewDivisor);
  if (data.pausedDivisor > 0) SetMember(object, keys::kPausedDivisor, data.pausedDivisor);
  SetMember(object, keys::kPlayhead, data.playhead);
  SetMember(object, keys::kInPoint, data.inPoint);
  SetMember(object, keys::kOutPoint, data.outPoint);
  SetMember(object, keys::kWorkAreaIn, data.workAreaIn);
  SetMember(object, keys::kWorkAreaOut, data.workAreaOut);
  SetMember(object, keys::kVideoTracks, WriteTrackList(data.videoTracks));
  if (!data.transcriptTracks.empty()) SetMember(object, keys::kTranscriptTracks, WriteTrackList(data.transcriptTracks));
  SetMember(object, keys::kAudioTracks, WriteTrackList(data.audioTracks));

  Json active = Json::Object();
  SetMember(active, keys::kActiveVideo, data.activeVideoTrackId);
  if (data.activeTranscriptTrackId != 0) SetMember(active, keys::kActiveTranscript, data.activeTranscriptTrackId);
  SetMember(active, keys::kActiveAudio, data.activeAudioTrackId);
  SetMember(object, keys::kActiveTracks, std::move(active));

  if (!data.transcriptLocale.empty()) SetMember(object, keys::kTranscriptLocale, Json(data.transcriptLocale));
  if (data.captions != SequenceCaptions()) {
    Json captions = Json::Object();
    SetMember(captions, keys::kCaptionsEnabled, data.captions.enabled);
    if (data.captions.sourceTrack != 0) SetMember(captions, keys::kCaptionsSourceTrack, data.captions.sourceTrack);
    if (data.captions.style != 0) SetMember(captions, keys::kCaptionsStyle, data.captions.style);
    SetMember(object, keys::kCaptions, std::move(captions));
  }
  if (data.readingRules) SetMember(object, keys::kReadingRules, WriteReadingRules(*data.readingRules));

  Json markers = Json::Array();
  for (const Marker& marker : *data.markers) markers.PushBack(WriteMarkerJson(marker));
  SetMember(object, keys::kMarkers, std::move(markers));
  if (!data.transcriptGroups->empty()) {
    Json groups = Json::Array();
    for (const TranscriptGroup& group : *data.transcriptGroups) groups.PushBack(WriteTranscriptGroupJson(group));
    SetMember(object, keys::kTranscriptGroups, std::move(groups));
  }
  Json selection = Json::Array();
  for (std::uint64_t id : data.selection) selection.PushBack(id);
  SetMember(object, keys::kSelection, std::move(selection));
  return object;
}

}  // namespace pn::project
