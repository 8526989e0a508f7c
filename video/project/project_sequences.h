#pragma once
// The values of sequence creation and the sequence queries of a project
// (Project::CreateSequence, SourceDuration, NestedClipStatus, SequenceUsages,
// SequenceHasAudio, SequenceHasVideoClips): a sequence's format, the state of
// a clip that shows another sequence, and one sequence's use by another.
//
// Plain values; SequenceSettingsFromMedia is pure and runs on any thread.
#include <cstdint>
#include <string>

#include "foundation/ticks.h"
#include "project/media_item.h"

namespace pn::project {

// A sequence's format: the settings fields of the sequence record.
struct SequenceSettings {
  std::u16string name;
  qz::Rational frameRate{25, 1};
  std::int32_t width = 1920;
  std::int32_t height = 1080;
  qz::Rational pixelAspect{1, 1};
  std::int32_t sampleRate = 48000;
  std::int32_t channelCount = 2;
  std::uint8_t blendSpace = 0;      // 0 linear, 1 gamma
  std::int32_t previewDivisor = 0;  // 0 = the application default
  std::int32_t pausedDivisor = 0;

  friend bool operator==(const SequenceSettings&, const SequenceSettings&) = default;
};

// Whether a clip that shows another sequence is in step with it.
enum class NestedClipState : std::int32_t {
  None = 0,  // the clip shows no other sequence
  UpToDate = 1,
  OutOfDate = 2,  // the sequence's length changed since the clip recorded it
  Missing = 3,    // the sequence it shows is gone
};

// One sequence that shows another, with the number of its clips that do.
struct SequenceUsage {
  std::uint64_t sequenceId = 0;
  std::u16string name;
  std::int32_t clipCount = 0;

  friend bool operator==(const SequenceUsage&, const SequenceUsage&) = default;
};

// The format a sequence made for the item should have: the item's
// interpreted frame rate and pixel aspect (else its own, else 25/1 and 1/1),
// its frame size (else 1920 × 1080), its sample rate (else 48000) and its
// channel count as the interpretation hears it (1 for mono, left and right;
// 2 for stereo; the item's own limited to 1..8, 2 when it has none).
SequenceSettings SequenceSettingsFromMedia(const MediaItem& item);

}  // namespace pn::project
