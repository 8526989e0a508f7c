#pragma once
// The hashes of the Renderer's keyed caches: 64-bit FNV-1a over the bytes of
// each key field, combined by shifting for keys of small numeric fields, or
// by the golden-ratio combine for keys that hold a text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace qz::ui::render {

inline constexpr std::uint64_t kFnvOffsetBasis = 14695981039346656037ull;
inline constexpr std::uint64_t kFnvPrime = 1099511628211ull;

inline std::uint64_t Fnv1a(const void* data, std::size_t size, std::uint64_t hash = kFnvOffsetBasis) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) {
    hash ^= bytes[i];
    hash *= kFnvPrime;
  }
  return hash;
}

// One field: its bytes, with a float or double zero always hashed as +0.
template <typename T>
std::uint64_t HashField(T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  if constexpr (std::is_floating_point_v<T>) {
    if (value == T{0}) value = T{0};
  }
  return Fnv1a(&value, sizeof value);
}

// h0 xor (h1 << 1) xor (h2 << 2) ..., for keys of small numeric fields.
inline std::uint64_t CombineShifted(std::uint64_t hash, std::uint64_t field, unsigned position) {
  return hash ^ (field << position);
}

// h xor (v + 0x9E3779B97F4A7C15 + (h << 6) + (h >> 2)), field after field,
// for keys that hold a text.
inline std::uint64_t CombineGolden(std::uint64_t hash, std::uint64_t field) {
  return hash ^ (field + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2));
}

// A hasher for keys of one field (ids, addresses).
template <typename T>
struct FieldHasher {
  std::size_t operator()(const T& key) const { return static_cast<std::size_t>(HashField(key)); }
};

}  // namespace qz::ui::render
