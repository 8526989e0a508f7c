#pragma once
// The per-frame samples that a media item keeps of its analyses (tracked
// targets and stabilisation), and their packed text form in project
// documents: fixed-point little-endian records in standard Base64.
//
// Pure functions, any thread. Decoders are strict: malformed text gives
// false and an empty output, never a guess. Encoders cannot fail (values are
// clamped into their fixed-point range).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pn::project {

// One frame of a tracked target.
struct TrackedTargetSample {
  float x = 0, y = 0;           // position, fractions of the frame (0 = left, top)
  std::uint8_t confidence = 0;  // the sample is usable only when not 0
  std::uint8_t flags = 0;       // bit 0 set: skip this sample

  friend bool operator==(const TrackedTargetSample&, const TrackedTargetSample&) = default;
};

// One frame of a stabilisation analysis.
struct StabilizationSample {
  float x = 0, y = 0;  // displacement since the previous frame, analysed pixels
  float rotation = 0;
  float scale = 0;
  std::uint8_t flag = 0;  // 255 for a measured frame

  friend bool operator==(const StabilizationSample&, const StabilizationSample&) = default;
};

enum StabilizationModel : std::int32_t {
  kStabilizeTranslation = 0,
  kStabilizeSimilarity = 1,
  kStabilizeHomography = 2,
};

// "translation", "similarity", "homography"; any other value "similarity".
std::string_view MotionModelName(std::int32_t model);
// Exact lower-case names only; false and `out` unchanged otherwise.
[[nodiscard]] bool ParseMotionModel(std::string_view name, std::int32_t* out);

// 6 bytes a sample: x and y × 16384 as signed 16-bit, then the two bytes.
std::string EncodeTrackedTargetSamples(const std::vector<TrackedTargetSample>& samples);
[[nodiscard]] bool DecodeTrackedTargetSamples(std::string_view text, std::vector<TrackedTargetSample>* out);

// 9 bytes a sample: x × 64, y × 64, rotation × 1000, scale × 10000 as signed
// 16-bit, then the flag byte.
std::string EncodeStabilizationSamples(const std::vector<StabilizationSample>& samples);
[[nodiscard]] bool DecodeStabilizationSamples(std::string_view text, std::vector<StabilizationSample>* out);

}  // namespace pn::project
