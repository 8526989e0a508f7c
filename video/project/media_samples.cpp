#include "project/media_samples.h"

#include <array>
#include <cmath>

#include "foundation/base64.h"

namespace pn::project {
namespace {

// value × scale, rounded half away from zero, clamped to signed 16 bits; a
// NaN stores 0.
std::int16_t Fixed(float value, double scale) {
  const double scaled = std::round(double(value) * scale);
  if (std::isnan(scaled)) return 0;
  if (scaled <= -32768.0) return -32768;
  if (scaled >= 32767.0) return 32767;
  return static_cast<std::int16_t>(scaled);
}

void PutFixed(std::vector<std::uint8_t>& bytes, float value, double scale) {
  const auto bits = static_cast<std::uint16_t>(Fixed(value, scale));
  bytes.push_back(static_cast<std::uint8_t>(bits & 0xFF));
  bytes.push_back(static_cast<std::uint8_t>(bits >> 8));
}

float GetFixed(const std::vector<std::uint8_t>& bytes, std::size_t at, double scale) {
  const auto bits = static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
  return static_cast<float>(static_cast<std::int16_t>(bits) / scale);
}

constexpr std::array<std::string_view, 3> kModelNames = {"translation", "similarity", "homography"};

}  // namespace

std::string_view MotionModelName(std::int32_t model) {
  return model == kStabilizeTranslation || model == kStabilizeHomography ? kModelNames[std::size_t(model)]
                                                                         : kModelNames[kStabilizeSimilarity];
}

bool ParseMotionModel(std::string_view name, std::int32_t* out) {
  for (std::size_t i = 0; i < kModelNames.size(); ++i) {
    if (kModelNames[i] == name) {
      if (out) *out = static_cast<std::int32_t>(i);
      return true;
    }
  }
  return false;
}

std::string EncodeTrackedTargetSamples(const std::vector<TrackedTargetSample>& samples) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(samples.size() * 6);
  for (const TrackedTargetSample& s : samples) {
    PutFixed(bytes, s.x, 16384.0);
    PutFixed(bytes, s.y, 16384.0);
    bytes.push_back(s.confidence);
    bytes.push_back(s.flags);
  }
  return qz::Base64Encode(std::span<const std::uint8_t>(bytes));
}

bool DecodeTrackedTargetSamples(std::string_view text, std::vector<TrackedTargetSample>* out) {
  out->clear();
  const std::optional<std::vector<std::uint8_t>> decoded = qz::Base64Decode(text);
  if (!decoded || decoded->size() % 6 != 0) return false;
  const std::vector<std::uint8_t>& bytes = *decoded;
  std::vector<TrackedTargetSample> samples(bytes.size() / 6);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t at = i * 6;
    samples[i].x = GetFixed(bytes, at, 16384.0);
    samples[i].y = GetFixed(bytes, at + 2, 16384.0);
    samples[i].confidence = bytes[at + 4];
    samples[i].flags = bytes[at + 5];
  }
  *out = std::move(samples);
  return true;
}

std::string EncodeStabilizationSamples(const std::vector<StabilizationSample>& samples) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(samples.size() * 9);
  for (const StabilizationSample& s : samples) {
    PutFixed(bytes, s.x, 64.0);
    PutFixed(bytes, s.y, 64.0);
    PutFixed(bytes, s.rotation, 1000.0);
    PutFixed(bytes, s.scale, 10000.0);
    bytes.push_back(s.flag);
  }
  return qz::Base64Encode(std::span<const std::uint8_t>(bytes));
}

bool DecodeStabilizationSamples(std::string_view text, std::vector<StabilizationSample>* out) {
  out->clear();
  const std::optional<std::vector<std::uint8_t>> decoded = qz::Base64Decode(text);
  if (!decoded || decoded->size() % 9 != 0) return false;
  const std::vector<std::uint8_t>& bytes = *decoded;
  std::vector<StabilizationSample> samples(bytes.size() / 9);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t at = i * 9;
    samples[i].x = GetFixed(bytes, at, 64.0);
    samples[i].y = GetFixed(bytes, at + 2, 64.0);
    samples[i].rotation = GetFixed(bytes, at + 4, 1000.0);
    samples[i].scale = GetFixed(bytes, at + 6, 10000.0);
    samples[i].flag = bytes[at + 8];
  }
  *out = std::move(samples);
  return true;
}

}  // namespace pn::project
