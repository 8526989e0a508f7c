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

template <class Out>
void WriteTranscript(Out& out, const Transcript& transcript) {
  namespace k = transcript_keys;
  // In key order.
  out.BeginObject();
  if (!transcript.breakTicks.empty()) {
    out.Key(k::kBreakTicks);
    out.BeginArray();
    for (std::int64_t t : transcript.breakTicks) out.Int(t);
    out.EndArray();
  }
  // Overrides that carry nothing are never stored; one that slipped in is
  // not written either.
  const auto& overrides = transcript.cueStyleOverrides;
  if (std::any_of(overrides.begin(), overrides.end(), [](const auto& cue) { return !cue.IsEmpty(); })) {
    namespace c = cue_style_override_keys;
    out.Key(k::kCueStyleOverrides);
    out.BeginArray();
    for (const TranscriptCueStyleOverride& cue : overrides) {
      if (cue.IsEmpty()) continue;
      out.BeginObject();
      if (cue.align != 0) out.Member(c::kAlign, CueAlignKey(cue.align));
      if (cue.hasBold) out.Member(c::kBold, cue.bold != 0);
      if (cue.hasItalic) out.Member(c::kItalic, cue.italic != 0);
      if (cue.preset != 0) out.Member(c::kPreset, CuePresetKey(cue.preset));
      out.Member(c::kSourceStart, cue.sourceStart);
      out.EndObject();
    }
    out.EndArray();
  }
  if (!transcript.locale.empty()) out.Member(k::kLocale, std::u16string_view(transcript.locale));
  if (transcript.origin != kOriginManual) out.Member(k::kOrigin, TranscriptOriginKey(transcript.origin));
  if (transcript.userEdited) out.Member(k::kUserEdited, true);
  out.Key(k::kWords);
  out.BeginArray();
  for (const TranscriptWord& word : transcript.words) {
    namespace w = transcript_word_keys;
    out.BeginObject();
    // The float widened to a double, as the document has always held it.
    if (word.confidence != 1.0f) out.Member(w::kConfidence, static_cast<double>(word.confidence));
    out.Member(w::kSourceEnd, word.sourceEnd);
    out.Member(w::kSourceStart, word.sourceStart);
    out.Member(w::kText, std::u16string_view(word.text));
    if (word.timeInterpolated) out.Member(w::kTimeInterpolated, true);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

Json WriteTranscriptJson(const Transcript& transcript) {
  return BuildJson([&](auto& out) { WriteTranscript(out, transcript); });
}

template void WriteTranscript(qz::platform::JsonWriter&, const Transcript&);
template void WriteTranscript(qz::platform::JsonTreeWriter&, const Transcript&);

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
