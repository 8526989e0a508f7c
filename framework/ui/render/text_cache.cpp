#include "ui/render/text_cache.h"

#include <cstring>

namespace qz::ui::render {

namespace {

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

std::uint64_t FnvBytes(const void* data, std::size_t size, std::uint64_t hash = kFnvOffset) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * kFnvPrime;
  return hash;
}

template <class T>
std::uint64_t FnvValue(T value) {
  return FnvBytes(&value, sizeof value);
}

std::uint64_t FnvFloat(float value) {
  if (value == 0.0f) value = 0.0f;  // -0 keys as +0
  return FnvValue(value);
}

void Combine(std::uint64_t& hash, std::uint64_t value) {
  hash ^= value + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2);
}

}  // namespace

std::int32_t SizeTenths(float size) {
  const float tenths = size * 10.0f + 0.5f;
  if (!(tenths > -2.0e9f && tenths < 2.0e9f)) return 0;  // not a number or out of range
  return static_cast<std::int32_t>(tenths);
}

std::uint64_t HashTextLayoutKey(const TextLayoutKeyView& key) {
  std::uint64_t hash = FnvBytes(key.text.data(), key.text.size() * sizeof(char16_t));
  Combine(hash, FnvFloat(key.width));
  Combine(hash, FnvFloat(key.height));
  // The small fields are joined by shifting first.
  const std::uint64_t small = FnvValue(key.sizeTenths) ^ (FnvValue(key.bold) << 1) ^ (FnvValue(key.italic) << 2) ^
                              (FnvValue(key.family) << 3) ^ (FnvValue(key.alignment) << 4);
  Combine(hash, small);
  Combine(hash, FnvValue(key.themeRevision));
  return hash;
}

bool EqualTextLayoutKeys(const TextLayoutKeyView& a, const TextLayoutKeyView& b) {
  return a.text == b.text && a.width == b.width && a.height == b.height && a.sizeTenths == b.sizeTenths &&
         a.bold == b.bold && a.italic == b.italic && a.family == b.family && a.alignment == b.alignment &&
         a.themeRevision == b.themeRevision;
}

}  // namespace qz::ui::render
