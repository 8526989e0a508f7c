#pragma once
// pn::project::Transcript: the recognised or typed words of a transcript
// clip with their source times, cue breaks and per-cue style overrides.
#include <cstdint>
#include <string>
#include <vector>

namespace pn::project {

enum TranscriptOrigin : std::int32_t {
  kOriginManual = 0,
  kOriginImported = 1,
  kOriginOsApple = 2,
  kOriginOsWindows = 3,
  kOriginWhisper = 4,
};

struct TranscriptWord {
  std::int64_t sourceStart = 0, sourceEnd = 0;  // ticks in the clip's source
  std::u16string text;
  float confidence = 1;
  bool timeInterpolated = false;  // times spread over the word, not recognised

  friend bool operator==(const TranscriptWord&, const TranscriptWord&) = default;
};

// Overrides of one cue's caption style; one with nothing set is never stored.
struct TranscriptCueStyleOverride {
  std::int64_t sourceStart = 0;  // start of the cue it applies to
  std::uint8_t preset = 0;       // 0 inherit, 1 broadcast, 2 openCaption, 3 newsroom, 4 boldSocial, 5 minimal
  std::uint8_t hasBold = 0, bold = 0;
  std::uint8_t hasItalic = 0, italic = 0;
  std::uint8_t align = 0;  // 0 inherit, 1 left, 2 center, 3 right

  bool IsEmpty() const { return preset == 0 && !hasBold && !hasItalic && align == 0; }
  friend bool operator==(const TranscriptCueStyleOverride&, const TranscriptCueStyleOverride&) = default;
};

struct Transcript {
  std::u16string locale;
  std::int32_t origin = kOriginManual;
  bool userEdited = false;
  std::vector<TranscriptWord> words;  // source order
  std::vector<std::int64_t> breakTicks;
  std::vector<TranscriptCueStyleOverride> cueStyleOverrides;  // by sourceStart

  friend bool operator==(const Transcript&, const Transcript&) = default;
};

}  // namespace pn::project
