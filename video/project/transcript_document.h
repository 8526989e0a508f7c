#pragma once
// Document form of a transcript (the "transcript" member of a transcript
// clip): words with their source times, cue breaks and per-cue style
// overrides. One key table per record, shared by the writer here and the
// document reader. Pure functions; any thread.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "project/transcript.h"

namespace pn::project {

namespace transcript_keys {
inline constexpr std::string_view kLocale = "locale";          // only when not empty
inline constexpr std::string_view kOrigin = "origin";          // only when not manual
inline constexpr std::string_view kUserEdited = "userEdited";  // true only
inline constexpr std::string_view kWords = "words";            // always
inline constexpr std::string_view kBreakTicks = "breakTicks";  // only when not empty
// Only when at least one override carries a setting.
inline constexpr std::string_view kCueStyleOverrides = "cueStyleOverrides";
}  // namespace transcript_keys

namespace transcript_word_keys {
inline constexpr std::string_view kSourceStart = "sourceStart";
inline constexpr std::string_view kSourceEnd = "sourceEnd";
inline constexpr std::string_view kText = "text";
inline constexpr std::string_view kConfidence = "confidence";              // only when not exactly 1
inline constexpr std::string_view kTimeInterpolated = "timeInterpolated";  // true only
}  // namespace transcript_word_keys

namespace cue_style_override_keys {
inline constexpr std::string_view kSourceStart = "sourceStart";  // always
inline constexpr std::string_view kPreset = "preset";            // only when not inherit
inline constexpr std::string_view kBold = "bold";                // only when set
inline constexpr std::string_view kItalic = "italic";            // only when set
inline constexpr std::string_view kAlign = "align";              // only when not inherit
}  // namespace cue_style_override_keys

// Words (value = index). Reading: a missing or empty word is value 0; a word
// outside the table makes the transcript invalid.
inline constexpr std::array<std::string_view, 5> kTranscriptOriginWords = {"manual", "imported", "osApple", "osWindows",
                                                                           "whisper"};
inline constexpr std::array<std::string_view, 6> kCuePresetWords = {"inherit",  "broadcast",  "openCaption",
                                                                    "newsroom", "boldSocial", "minimal"};
inline constexpr std::array<std::string_view, 4> kCueAlignWords = {"inherit", "left", "center", "right"};

std::string_view TranscriptOriginKey(std::int32_t origin);  // "manual" outside 1..4
std::string_view CuePresetKey(std::int32_t preset);         // "inherit" outside 1..5
std::string_view CueAlignKey(std::int32_t align);           // "inherit" outside 1..3

qz::platform::Json WriteTranscriptJson(const Transcript& transcript);
template <class Out>
void WriteTranscript(Out& out, const Transcript& transcript);

// Reader: see document_values.h for the shape every reader shares.
[[nodiscard]] bool ReadTranscript(const qz::platform::Json* value, Transcript* out, std::string* error);

}  // namespace pn::project
