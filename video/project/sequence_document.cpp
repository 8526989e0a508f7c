#include "project/sequence_document.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>

#include "project/clip_document.h"
#include "project/document_values.h"
#include "project/field_table.h"
#include "project/marker.h"
#include "project/project.h"
#include "project/track_document.h"

namespace pn::project {
namespace {

using qz::platform::Json;
using SequenceData = Sequence::Data;
namespace sk = sequence_keys;

constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();

enum SequenceCode {
  kActiveTracks,
  kAudioTracks,
  kBlendSpace,
  kCaptions,
  kFrameRate,
  kKind,
  kMarkers,
  kPausedDivisor,
  kPixelAspect,
  kPreviewDivisor,
  kReadingRules,
  kSelection,
  kTranscriptGroups,
  kTranscriptTracks,
  kVideoTracks,
};

// The playhead is aligned to its frame and the work area's end kept at or
// after its start by the reader, after the table.
constexpr std::array<Field<SequenceData>, 27> kSequenceFields = {
    SpecialField<SequenceData>(sk::kActiveTracks, kActiveTracks),
    SpecialField<SequenceData>(sk::kAudioTracks, kAudioTracks),
    SpecialField<SequenceData>(sk::kBlendSpace, kBlendSpace),
    SpecialField<SequenceData>(sk::kCaptions, kCaptions),
    Int32Field(sk::kChannelCount, &SequenceData::channelCount, 2, 1, 8),
    SpecialField<SequenceData>(sk::kFrameRate, kFrameRate),
    Int32Field(sk::kHeight, &SequenceData::height, 1080, 1, kInt32Max),
    IdField(sk::kId, &SequenceData::id, "sequence"),
    Int64Field(sk::kInPoint, &SequenceData::inPoint, kUnsetTime),
    SpecialField<SequenceData>(sk::kKind, kKind),
    SpecialField<SequenceData>(sk::kMarkers, kMarkers),
    WideTextField(sk::kName, &SequenceData::name, Written::Always, u"Sequence"),
    Int64Field(sk::kOutPoint, &SequenceData::outPoint, kUnsetTime),
    SpecialField<SequenceData>(sk::kPausedDivisor, kPausedDivisor),
    SpecialField<SequenceData>(sk::kPixelAspect, kPixelAspect),
    Int64Field(sk::kPlayhead, &SequenceData::playhead),
    SpecialField<SequenceData>(sk::kPreviewDivisor, kPreviewDivisor),
    SpecialField<SequenceData>(sk::kReadingRules, kReadingRules),
    Int32Field(sk::kSampleRate, &SequenceData::sampleRate, 48000, 8000, kInt32Max),
    SpecialField<SequenceData>(sk::kSelection, kSelection),
    SpecialField<SequenceData>(sk::kTranscriptGroups, kTranscriptGroups),
    WideTextField(sk::kTranscriptLocale, &SequenceData::transcriptLocale, Written::UnlessDefault),
    SpecialField<SequenceData>(sk::kTranscriptTracks, kTranscriptTracks),
    SpecialField<SequenceData>(sk::kVideoTracks, kVideoTracks),
    Int32Field(sk::kWidth, &SequenceData::width, 1920, 1, kInt32Max),
    Int64Field(sk::kWorkAreaIn, &SequenceData::workAreaIn, Written::Always, Clamp::NonNegative),
    Int64Field(sk::kWorkAreaOut, &SequenceData::workAreaOut),
};
static_assert(KeysAscending(kSequenceFields));

template <class Out>
void WriteTrackList(Out& out, std::string_view key, const Sequence::TrackList& tracks) {
  out.Key(key);
  out.BeginArray();
  for (const Track& track : tracks) WriteTrack(out, track);
  out.EndArray();
}

template <class Out>
void WriteSequenceCode(Out& out, const SequenceData& data, const Field<SequenceData>& f) {
  switch (f.special) {
    case kActiveTracks:
      out.Key(f.key);
      out.BeginObject();
      out.Member(sk::kActiveAudio, data.activeAudioTrackId);
      if (data.activeTranscriptTrackId != 0) out.Member(sk::kActiveTranscript, data.activeTranscriptTrackId);
      out.Member(sk::kActiveVideo, data.activeVideoTrackId);
      out.EndObject();
      return;
    case kAudioTracks:
      WriteTrackList(out, f.key, data.audioTracks);
      return;
    case kBlendSpace:
      out.Member(f.key, WordFor(kBlendSpaceWords, data.blendSpace, kBlendSpaceFallback));
      return;
    case kCaptions:
      if (data.captions == SequenceCaptions()) return;
      out.Key(f.key);
      out.BeginObject();
      out.Member(sk::kCaptionsEnabled, data.captions.enabled);
      if (data.captions.sourceTrack != 0) out.Member(sk::kCaptionsSourceTrack, data.captions.sourceTrack);
      if (data.captions.style != 0) out.Member(sk::kCaptionsStyle, data.captions.style);
      out.EndObject();
      return;
    case kFrameRate:
      out.Key(f.key);
      WriteRational(out, data.frameRate);
      return;
    case kKind:
      out.Member(f.key, WordFor(kSequenceKindWords, data.kind, kSequenceKindFallback));
      return;
    case kMarkers:
      out.Key(f.key);
      out.BeginArray();
      for (const Marker& marker : *data.markers) WriteMarker(out, marker);
      out.EndArray();
      return;
    case kPausedDivisor:
      if (data.pausedDivisor > 0) out.Member(f.key, data.pausedDivisor);
      return;
    case kPixelAspect:
      out.Key(f.key);
      WriteRational(out, data.pixelAspect);
      return;
    case kPreviewDivisor:
      if (data.previewDivisor > 0) out.Member(f.key, data.previewDivisor);
      return;
    case kReadingRules:
      if (!data.readingRules) return;
      out.Key(f.key);
      out.Value(WriteReadingRules(*data.readingRules));
      return;
    case kSelection:
      out.Key(f.key);
      out.BeginArray();
      for (std::uint64_t id : data.selection) out.UInt(id);
      out.EndArray();
      return;
    case kTranscriptGroups:
      if (data.transcriptGroups->empty()) return;
      out.Key(f.key);
      out.BeginArray();
      for (const TranscriptGroup& group : *data.transcriptGroups) out.Value(WriteTranscriptGroupJson(group));
      out.EndArray();
      return;
    case kTranscriptTracks:
      if (!data.transcriptTracks.empty()) WriteTrackList(out, f.key, data.transcriptTracks);
      return;
    case kVideoTracks:
      WriteTrackList(out, f.key, data.videoTracks);
      return;
  }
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

template <class Out>
void WriteSequence(Out& out, const Sequence& sequence) {
  const SequenceData& data = sequence.GetData();
  out.BeginObject();
  WriteFields(out, data, kSequenceFields, [&](const Field<SequenceData>& f) { WriteSequenceCode(out, data, f); });
  out.EndObject();
}

Json WriteSequenceJson(const Sequence& sequence) {
  return BuildJson([&](auto& out) { WriteSequence(out, sequence); });
}

template void WriteSequence(qz::platform::JsonWriter&, const Sequence&);
template void WriteSequence(qz::platform::JsonTreeWriter&, const Sequence&);

namespace {

bool PresentNotNull(const Json* member) { return !member->IsNull(); }

// An integer clamped to lowest..highest (both within the 32-bit range).
std::int32_t ClampedInt32(const Json* value, std::int64_t fallback, std::int64_t lowest, std::int64_t highest) {
  const std::int64_t v = Json::Int64Or(value, fallback);
  return static_cast<std::int32_t>(v < lowest ? lowest : (v > highest ? highest : v));
}

std::int32_t ReadDivisor(const Json* value) {
  const std::int64_t divisor = Json::Int64Or(value, 0);
  return divisor == 1 || divisor == 2 || divisor == 4 || divisor == 8 || divisor == 16
             ? static_cast<std::int32_t>(divisor)
             : 0;
}

// The start of the frame holding the time, at a positive rate: the frame
// index times den × ticks-per-second / num, halves away from zero, saturated;
// results below 1 become 0.
std::int64_t PlayheadAtFrameStart(std::int64_t ticks, qz::Rational rate) {
  using u128 = unsigned __int128;
  const std::int64_t frame = qz::TicksToFrameIndex(ticks, rate);
  if (frame <= 0) return 0;
  const u128 product = static_cast<u128>(frame) * static_cast<std::uint64_t>(rate.denominator);
  const auto numerator = static_cast<std::uint64_t>(rate.numerator);
  const u128 whole = product / numerator;
  const u128 rest = product % numerator;
  constexpr u128 kTicks = static_cast<u128>(qz::kTicksPerSecond);
  constexpr u128 kMax = static_cast<u128>(std::numeric_limits<std::int64_t>::max());
  if (whole > kMax / kTicks) return std::numeric_limits<std::int64_t>::max();
  const u128 result = whole * kTicks + (2 * rest * kTicks + numerator) / (2 * static_cast<u128>(numerator));
  return result > kMax ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(result);
}

bool ReadRate(const Json* value, qz::Rational* rate) {
  // A rate or pixel aspect of 0 or below describes no picture: the frame
  // arithmetic of the whole sequence needs it positive.
  return ReadRational(value, rate, nullptr) && rate->numerator > 0;
}

bool ReadCaptions(const Json* value, Sequence::Data& data, const Project& project, std::string* error) {
  namespace keys = sequence_keys;
  if (!value->IsObject()) return ReportDocumentError(error, "Sequence captions must be an object.");
  SequenceCaptions captions;
  captions.enabled = Json::BoolOr(Json::Member(value, keys::kCaptionsEnabled), false);
  const std::uint64_t sourceTrack = Json::UInt64Or(Json::Member(value, keys::kCaptionsSourceTrack), 0);
  for (const Track& track : data.transcriptTracks) {
    if (sourceTrack != 0 && track.Id() == sourceTrack) captions.sourceTrack = sourceTrack;
  }
  const std::uint64_t style = Json::UInt64Or(Json::Member(value, keys::kCaptionsStyle), 0);
  if (style != 0 && project.FindCaptionStyle(style)) captions.style = style;
  data.captions = captions;
  return true;
}

bool ReadRules(const Json* value, Sequence::Data& data, std::string* error) {
  namespace keys = reading_rules_keys;
  if (!value->IsObject()) return ReportDocumentError(error, "Sequence reading rules must be an object.");
  ReadingRules rules;
  rules.charsPerLine = ClampedInt32(Json::Member(value, keys::kCharsPerLine), rules.charsPerLine, 1, kInt32Max);
  rules.maxLines = ClampedInt32(Json::Member(value, keys::kMaxLines), rules.maxLines, 1, kInt32Max);
  rules.minDuration =
      std::max<std::int64_t>(Json::Int64Or(Json::Member(value, keys::kMinDuration), rules.minDuration), 1);
  rules.maxDuration =
      std::max(Json::Int64Or(Json::Member(value, keys::kMaxDuration), rules.maxDuration), rules.minDuration);
  rules.minGap = std::max<std::int64_t>(Json::Int64Or(Json::Member(value, keys::kMinGap), rules.minGap), 0);
  const double perSecond = Json::DoubleOr(Json::Member(value, keys::kCharsPerSecond), rules.charsPerSecond);
  if (std::isfinite(perSecond) && perSecond > 0) rules.charsPerSecond = perSecond;
  data.readingRules = rules;
  return true;
}

// The active track of one list: kept when it names an unlocked track of the
// list, else the first targeted unlocked track, else the first unlocked one,
// else none.
std::uint64_t NormalActiveTrack(const Sequence::TrackList& tracks, std::uint64_t active) {
  const Track* firstUnlocked = nullptr;
  const Track* firstTargeted = nullptr;
  for (const Track& track : tracks) {
    const Track::Data& data = track.GetData();
    if (data.locked) continue;
    if (active != 0 && data.id == active) return active;
    if (!firstUnlocked) firstUnlocked = &track;
    if (!firstTargeted && data.targeted) firstTargeted = &track;
  }
  if (firstTargeted) return firstTargeted->Id();
  return firstUnlocked ? firstUnlocked->Id() : 0;
}

void NormalizeActiveTracks(Sequence::Data& data) {
  data.activeVideoTrackId = NormalActiveTrack(data.videoTracks, data.activeVideoTrackId);
  data.activeTranscriptTrackId = NormalActiveTrack(data.transcriptTracks, data.activeTranscriptTrackId);
  data.activeAudioTrackId = NormalActiveTrack(data.audioTracks, data.activeAudioTrackId);
}

// Notes the ids a list brings, then gives every entry without one a new id,
// in list order.
template <class List>
bool KeepOrAssignIds(List& list, Project& project, std::string* error) {
  for (const auto& entry : list) project.RaiseIdCounter(entry.id);
  for (auto& entry : list) {
    if (entry.id != 0) continue;
    entry.id = project.NewId(error);
    if (entry.id == 0) return false;
  }
  return true;
}

bool ReadMarkers(const Json* value, Sequence::Data& data, Project& project, std::string* error) {
  if (!value->IsArray()) return ReportDocumentError(error, "Sequence markers must be an array.");
  Sequence::MarkerList markers;
  markers.reserve(Json::Size(value));
  for (const Json& element : Json::Elements(value)) {
    Marker marker;
    if (!ReadMarker(&element, &marker, error)) return false;
    markers.push_back(std::move(marker));
  }
  if (!KeepOrAssignIds(markers, project, error)) return false;
  data.markers = std::make_shared<Sequence::MarkerList>(std::move(markers));
  return true;
}

bool ReadTranscriptGroups(const Json* value, Sequence::Data& data, Project& project, std::string* error) {
  namespace keys = transcript_group_keys;
  if (!value->IsArray()) return ReportDocumentError(error, "Sequence transcript groups must be an array.");
  Sequence::TranscriptGroupList groups;
  for (const Json& element : Json::Elements(value)) {
    if (!element.IsObject()) return ReportDocumentError(error, "A transcript group must be an object.");
    TranscriptGroup group;
    group.id = Json::UInt64Or(Json::Member(&element, keys::kId), 0);
    group.name = Json::WideStringOr(Json::Member(&element, keys::kName), {});
    group.start = Json::Int64Or(Json::Member(&element, keys::kStart), 0);
    group.end = Json::Int64Or(Json::Member(&element, keys::kEnd), 0);
    // Colours are 32-bit values; the document may hold them either signed
    // or unsigned.
    group.color = static_cast<std::int32_t>(Json::Int64Or(Json::Member(&element, keys::kColor), 0));
    group.collapsed = Json::BoolOr(Json::Member(&element, keys::kCollapsed), false);
    if (group.start >= 0 && group.start < group.end) groups.push_back(std::move(group));
  }
  if (!KeepOrAssignIds(groups, project, error)) return false;
  data.transcriptGroups = std::make_shared<Sequence::TranscriptGroupList>(std::move(groups));
  return true;
}

// A legacy title track name "T" + digits.
bool IsNumberedTitleName(std::u16string_view name) {
  if (name.size() < 2 || name[0] != u'T') return false;
  for (char16_t c : name.substr(1)) {
    if (c < u'0' || c > u'9') return false;
  }
  return true;
}

bool ReadTitleTracks(const Json* value, Sequence::Data& data, Project& project, std::string* error,
                     bool* legacyTitles) {
  Sequence::TrackList titles;
  if (!ReadTrackList(value, sequence_keys::kTitleTracks, kTitleTrackList, &titles, project, error)) return false;
  if (legacyTitles) *legacyTitles = true;
  for (Track& track : titles) {
    if (track.ClipCount() == 0 && track.Transitions().empty()) continue;
    if (IsNumberedTitleName(track.GetData().name)) {
      const std::string number = std::to_string(data.videoTracks.size() + 1);
      track.MutableData().name = u"V" + std::u16string(number.begin(), number.end());
    }
    data.videoTracks.push_back(std::move(track));
  }
  return true;
}

}  // namespace

bool ReadSequence(const Json* value, Sequence* out, Project& project, std::string* error, bool* legacyTitles) {
  namespace keys = sequence_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a sequence object.");
  std::uint64_t id = 0;
  if (!ReadId(Json::Member(value, keys::kId), "sequence", &id, error)) return false;
  if (id == 0) return ReportDocumentError(error, "A sequence has an invalid id.");

  Sequence sequence;
  Sequence::Data& data = sequence.MutableData();
  // The plain members (the id again, which read above, so this cannot fail).
  if (!ReadFields(value, data, kSequenceFields, error)) return false;
  const std::string_view kind = Json::StringView(Json::Member(value, keys::kKind));
  if (kind.empty() || kind == kLegacyTimelineKind) {
    data.kind = kSequenceTimeline;
  } else if (const std::optional<std::int32_t> known = ValueOfWord(kSequenceKindWords, kind)) {
    data.kind = *known;
  } else {
    return ReportDocumentError(error, "A sequence has an unsupported kind.");
  }
  if (!ReadRate(Json::Member(value, keys::kFrameRate), &data.frameRate) ||
      !ReadRate(Json::Member(value, keys::kPixelAspect), &data.pixelAspect)) {
    return ReportDocumentError(error, "A sequence has invalid rate data.");
  }
  data.blendSpace = Json::StringView(Json::Member(value, keys::kBlendSpace)) == kBlendSpaceWords[kBlendSpaceGamma]
                        ? kBlendSpaceGamma
                        : kBlendSpaceLinear;
  data.previewDivisor = ReadDivisor(Json::Member(value, keys::kPreviewDivisor));
  data.pausedDivisor = ReadDivisor(Json::Member(value, keys::kPausedDivisor));
  data.playhead = PlayheadAtFrameStart(data.playhead, data.frameRate);
  data.workAreaOut = std::max(data.workAreaOut, data.workAreaIn);

  if (!ReadTrackList(value, keys::kVideoTracks, kTrackVideo, &data.videoTracks, project, error) ||
      !ReadTrackList(value, keys::kAudioTracks, kTrackAudio, &data.audioTracks, project, error)) {
    return false;
  }
  if (PresentNotNull(Json::Member(value, keys::kTitleTracks)) &&
      !ReadTitleTracks(value, data, project, error, legacyTitles)) {
    return false;
  }
  if (PresentNotNull(Json::Member(value, keys::kTranscriptTracks)) &&
      !ReadTrackList(value, keys::kTranscriptTracks, kTrackTranscript, &data.transcriptTracks, project, error)) {
    return false;
  }

  const Json* captions = Json::Member(value, keys::kCaptions);
  if (PresentNotNull(captions) && !ReadCaptions(captions, data, project, error)) return false;
  const Json* rules = Json::Member(value, keys::kReadingRules);
  if (PresentNotNull(rules) && !ReadRules(rules, data, error)) return false;

  const Json* active = Json::Member(value, keys::kActiveTracks);
  if (PresentNotNull(active)) {
    if (!active->IsObject()) return ReportDocumentError(error, "Sequence active tracks must be an object.");
    data.activeVideoTrackId = Json::UInt64Or(Json::Member(active, keys::kActiveVideo), 0);
    data.activeTranscriptTrackId = Json::UInt64Or(Json::Member(active, keys::kActiveTranscript), 0);
    data.activeAudioTrackId = Json::UInt64Or(Json::Member(active, keys::kActiveAudio), 0);
  }
  NormalizeActiveTracks(data);

  const Json* markers = Json::Member(value, keys::kMarkers);
  if (PresentNotNull(markers) && !ReadMarkers(markers, data, project, error)) return false;
  const Json* groups = Json::Member(value, keys::kTranscriptGroups);
  if (PresentNotNull(groups) && !ReadTranscriptGroups(groups, data, project, error)) return false;

  const Json* selection = Json::Member(value, keys::kSelection);
  if (PresentNotNull(selection)) {
    if (!selection->IsArray()) return ReportDocumentError(error, "Sequence selection must be an array.");
    std::unordered_set<std::uint64_t> seen;
    for (const Json& element : Json::Elements(selection)) {
      const std::uint64_t clipId = Json::UInt64Or(&element, 0);
      if (clipId == 0 || !sequence.FindClip(clipId) || !seen.insert(clipId).second) continue;
      data.selection.push_back(clipId);
    }
  }

  project.RaiseIdCounter(id);
  MarkNestedAudioOnTrack(sequence, project);
  *out = std::move(sequence);
  return true;
}

}  // namespace pn::project
