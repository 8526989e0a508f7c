#include "video/project/media_samples.h"

#include <array>
#include <cmath>

namespace pn::project {
namespace {

constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string EncodeBase64(const std::string& bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    const std::uint32_t group = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                                (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += kAlphabet[(group >> 6) & 63];
    text += kAlphabet[group & 63];
  }
  const std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    std::uint32_t group = std::uint32_t(std::uint8_t(bytes[i])) << 16;
    if (rest == 2) group |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
    text += kAlphabet[(group >> 18) & 63];
    text += kAlphabet[(group >> 12) & 63];
    text += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
    text += '=';
  }
  return text;
}

int Base64Digit(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// Strict RFC 4648 decoding: whole groups of four, '=' only as padding at the
// very end. False leaves `out` empty.
bool DecodeBase64(std::string_view text, std::string* out) {
  out->clear();
  if (text.size() % 4 != 0) return false;
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  std::string bytes;
  bytes.reserve(text.size() / 4 * 3);
  for (std::size_t g = 0; g < text.size(); g += 4) {
    const bool last = g + 4 == text.size();
    std::array<int, 4> digits{};
    for (std::size_t k = 0; k < 4; ++k) {
      const char c = text[g + k];
      if (c == '=') {
        // Only in the last group, never in its first two places.
        if (!last || k < 2 || k < 4 - padding) return false;
        digits[k] = 0;
        continue;
      }
      digits[k] = Base64Digit(c);
      if (digits[k] < 0) return false;
    }
    const std::uint32_t group = (std::uint32_t(digits[0]) << 18) | (std::uint32_t(digits[1]) << 12) |
                                (std::uint32_t(digits[2]) << 6) | std::uint32_t(digits[3]);
    bytes += char((group >> 16) & 0xFF);
    if (!last || padding < 2) bytes += char((group >> 8) & 0xFF);
    if (!last || padding < 1) bytes += char(group & 0xFF);
  }
  *out = std::move(bytes);
  return true;
}

// value × scale, rounded half away from zero, clamped to signed 16 bits; a
// NaN stores 0.
std::int16_t Fixed(float value, double scale) {
  const double scaled = std::round(double(value) * scale);
  if (std::isnan(scaled)) return 0;
  if (scaled <= -32768.0) return -32768;
  if (scaled >= 32767.0) return 32767;
  return static_cast<std::int16_t>(scaled);
}

void PutFixed(std::string& bytes, float value, double scale) {
  const auto bits = static_cast<std::uint16_t>(Fixed(value, scale));
  bytes += char(bits & 0xFF);
  bytes += char(bits >> 8);
}

float GetFixed(const std::string& bytes, std::size_t at, double scale) {
  const auto bits = static_cast<std::uint16_t>(std::uint8_t(bytes[at]) | (std::uint8_t(bytes[at + 1]) << 8));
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
  std::string bytes;
  bytes.reserve(samples.size() * 6);
  for (const TrackedTargetSample& s : samples) {
    PutFixed(bytes, s.x, 16384.0);
    PutFixed(bytes, s.y, 16384.0);
    bytes += char(s.confidence);
    bytes += char(s.flags);
  }
  return EncodeBase64(bytes);
}

bool DecodeTrackedTargetSamples(std::string_view text, std::vector<TrackedTargetSample>* out) {
  out->clear();
  std::string bytes;
  if (!DecodeBase64(text, &bytes) || bytes.size() % 6 != 0) return false;
  std::vector<TrackedTargetSample> samples(bytes.size() / 6);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t at = i * 6;
    samples[i].x = GetFixed(bytes, at, 16384.0);
    samples[i].y = GetFixed(bytes, at + 2, 16384.0);
    samples[i].confidence = std::uint8_t(bytes[at + 4]);
    samples[i].flags = std::uint8_t(bytes[at + 5]);
  }
  *out = std::move(samples);
  return true;
}

std::string EncodeStabilizationSamples(const std::vector<StabilizationSample>& samples) {
  std::string bytes;
  bytes.reserve(samples.size() * 9);
  for (const StabilizationSample& s : samples) {
    PutFixed(bytes, s.x, 64.0);
    PutFixed(bytes, s.y, 64.0);
    PutFixed(bytes, s.rotation, 1000.0);
    PutFixed(bytes, s.scale, 10000.0);
    bytes += char(s.flag);
  }
  return EncodeBase64(bytes);
}

bool DecodeStabilizationSamples(std::string_view text, std::vector<StabilizationSample>* out) {
  out->clear();
  std::string bytes;
  if (!DecodeBase64(text, &bytes) || bytes.size() % 9 != 0) return false;
  std::vector<StabilizationSample> samples(bytes.size() / 9);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const std::size_t at = i * 9;
    samples[i].x = GetFixed(bytes, at, 64.0);
    samples[i].y = GetFixed(bytes, at + 2, 64.0);
    samples[i].rotation = GetFixed(bytes, at + 4, 1000.0);
    samples[i].scale = GetFixed(bytes, at + 6, 10000.0);
    samples[i].flag = std::uint8_t(bytes[at + 8]);
  }
  *out = std::move(samples);
  return true;
}

}  // namespace pn::project
