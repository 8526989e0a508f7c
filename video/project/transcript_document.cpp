#include "project/transcript_document.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "project/document_values.h"

namespace pn::project {

using qz::platform::Json;

std::string_view TranscriptOriginKey(std::int32_t origin) { return WordFor(kTranscriptOriginWords, origin, 0); }
std::string_view CuePresetKey(std::int32_t preset) { return WordFor(kCuePresetWords, preset, 0); }
std::string_view CueAlignKey(std::int32_t align) { return WordFor(kCueAlignWords, align, 0); }

Json WriteTranscriptJson(const Transcript& transcript) {
  namespace k = transcript_keys;
  Json out = Json::Object();
  if (!transcript.locale.empty()) SetMember(out, k::kLocale, std::u16string_view(transcript.locale));
  if (transcript.origin != kOriginManual) SetMember(out, k::kOrigin, TranscriptOriginKey(transcript.origin));
  if (transcript.userEdited) SetMember(out, k::kUserEdited, true);

  Json words = Json::Array();
  for (const TranscriptWord& word : transcript.words) {
    namespace w = transcript_word_keys;
    Json o = Json::Object();
    SetMember(o, w::kSourceStart, word.sourceStart);
    SetMember(o, w::kSourceEnd, word.sourceEnd);
    SetMember(o, w::kText, std::u16string_view(word.text));
    // The float widened to a double, as the document has always held it.
    if (word.confidence != 1.0f) SetMember(o, w::kConfidence, static_cast<double>(word.confidence));
    if (word.timeInterpolated) SetMember(o, w::kTimeInterpolated, true);
    words.PushBack(std::move(o));
  }
  SetMember(out, k::kWords, std::move(words));

  if (!transcript.breakTicks.empty()) {
    Json ticks = Json::Array();
    for (std::int64_t t : transcript.breakTicks) ticks.PushBack(t);
    SetMember(out, k::kBreakTicks, std::move(ticks));
  }

  // Overrides that carry nothing are never stored; one that slipped in is
  // not written either.
  Json overrides = Json::Array();
  for (const TranscriptCueStyleOverride& cue : transcript.cueStyleOverrides) {
    if (cue.IsEmpty()) continue;
    namespace c = cue_style_override_keys;
    Json o = Json::Object();
    SetMember(o, c::kSourceStart, cue.sourceStart);
    if (cue.preset != 0) SetMember(o, c::kPreset, CuePresetKey(cue.preset));
    if (cue.hasBold) SetMember(o, c::kBold, cue.bold != 0);
    if (cue.hasItalic) SetMember(o, c::kItalic, cue.italic != 0);
    if (cue.align != 0) SetMember(o, c::kAlign, CueAlignKey(cue.align));
    overrides.PushBack(std::move(o));
  }
  if (Json::Size(&overrides) > 0) SetMember(out, k::kCueStyleOverrides, std::move(overrides));
  return out;
}

}  // namespace pn::project

namespace pn::project {

namespace {

// An absent or empty word is the table's first value; an unknown one is none.
template <std::size_t N>
std::optional<std::int32_t> WordValue(const std::array<std::string_view, N>& words, const Json* value) {
  const std::string_view word = Json::StringView(value);
  if (word.empty()) return 0;
  return ValueOfWord(words, word);
}

// Absent or null: no list; anything else but an array: not readable.
bool OptionalArray(const Json* value, const Json** out) {
  *out = value;
  return value->IsNull() || value->IsArray();
}

// A confidence outside the float range, or not finite, keeps the default.
float Confidence(const Json* value) {
  const double v = Json::DoubleOr(value, 1.0);
  if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return 1.0f;
  return static_cast<float>(v);
}

}  // namespace

bool ReadTranscript(const Json* value, Transcript* out, std::string* error) {
  namespace k = transcript_keys;
  if (!value || !value->IsObject() || !out) return ReportDocumentError(error, "Expected a transcript object.");
  Transcript transcript;
  transcript.locale = Json::WideStringOr(Json::Member(value, k::kLocale), {});
  const std::optional<std::int32_t> origin = WordValue(kTranscriptOriginWords, Json::Member(value, k::kOrigin));
  if (!origin) return ReportDocumentError(error, "A transcript has an invalid origin.");
  transcript.origin = *origin;
  transcript.userEdited = Json::BoolOr(Json::Member(value, k::kUserEdited), false);

  const Json* words = nullptr;
  if (!OptionalArray(Json::Member(value, k::kWords), &words))
    return ReportDocumentError(error, "Transcript words must be an array.");
  for (const Json& element : Json::Elements(words)) {
    namespace w = transcript_word_keys;
    if (!element.IsObject()) return ReportDocumentError(error, "A transcript word must be an object.");
    TranscriptWord word;
    word.sourceStart = Json::Int64Or(Json::Member(&element, w::kSourceStart), 0);
    word.sourceEnd = Json::Int64Or(Json::Member(&element, w::kSourceEnd), 0);
    word.text = Json::WideStringOr(Json::Member(&element, w::kText), {});
    word.confidence = Confidence(Json::Member(&element, w::kConfidence));
    word.timeInterpolated = Json::BoolOr(Json::Member(&element, w::kTimeInterpolated), false);
    transcript.words.push_back(std::move(word));
  }

  const Json* breaks = nullptr;
  if (!OptionalArray(Json::Member(value, k::kBreakTicks), &breaks))
    return ReportDocumentError(error, "Transcript break ticks must be an array.");
  for (const Json& element : Json::Elements(breaks)) transcript.breakTicks.push_back(Json::Int64Or(&element, 0));

  const Json* overrides = nullptr;
  if (!OptionalArray(Json::Member(value, k::kCueStyleOverrides), &overrides))
    return ReportDocumentError(error, "Transcript cue style overrides must be an array.");
  for (const Json& element : Json::Elements(overrides)) {
    namespace c = cue_style_override_keys;
    if (!element.IsObject()) return ReportDocumentError(error, "A transcript cue style override must be an object.");
    TranscriptCueStyleOverride cue;
    cue.sourceStart = Json::Int64Or(Json::Member(&element, c::kSourceStart), 0);
    const std::optional<std::int32_t> preset = WordValue(kCuePresetWords, Json::Member(&element, c::kPreset));
    if (!preset) return ReportDocumentError(error, "A transcript cue style has an invalid preset.");
    cue.preset = static_cast<std::uint8_t>(*preset);
    const Json* bold = Json::Member(&element, c::kBold);
    if (!bold->IsNull()) {
      cue.hasBold = 1;
      cue.bold = Json::BoolOr(bold, false) ? 1 : 0;
    }
    const Json* italic = Json::Member(&element, c::kItalic);
    if (!italic->IsNull()) {
      cue.hasItalic = 1;
      cue.italic = Json::BoolOr(italic, false) ? 1 : 0;
    }
    const std::optional<std::int32_t> align = WordValue(kCueAlignWords, Json::Member(&element, c::kAlign));
    if (!align) return ReportDocumentError(error, "A transcript cue style has an invalid alignment.");
    cue.align = static_cast<std::uint8_t>(*align);
    if (!cue.IsEmpty()) transcript.cueStyleOverrides.push_back(cue);
  }
  std::stable_sort(transcript.cueStyleOverrides.begin(), transcript.cueStyleOverrides.end(),
                   [](const TranscriptCueStyleOverride& a, const TranscriptCueStyleOverride& b) {
                     return a.sourceStart < b.sourceStart;
                   });

  // Words stay in file order; their times are made to run forward.
  for (std::size_t i = 0; i < transcript.words.size(); ++i) {
    TranscriptWord& word = transcript.words[i];
    if (i > 0 && word.sourceStart < transcript.words[i - 1].sourceStart)
      word.sourceStart = transcript.words[i - 1].sourceStart;
    if (word.sourceEnd < word.sourceStart) word.sourceEnd = word.sourceStart;
  }

  *out = std::move(transcript);
  return true;
}

}  // namespace pn::project
