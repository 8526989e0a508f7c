#include "video/project/transcript_document.h"

#include "video/project/document_values.h"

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
    if (word.confidence != 1.0f) SetMember(o, w::kConfidence, word.confidence);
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
