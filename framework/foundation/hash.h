#pragma once
// The framework's one 64-bit FNV-1a and the field hashing built on it (cache
// keys, file stamps, lock names). Each byte (or word, with Fnv1a64Step) is
// XORed in and the hash multiplied by the FNV prime. Hashes that are stored
// or compared across runs start from the basis their format names; the
// standard basis is the default.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace qz {

inline constexpr std::uint64_t kFnv1a64Basis = 0xcbf29ce484222325ull;
inline constexpr std::uint64_t kFnv1a64Prime = 0x100000001b3ull;

// One step over a whole value (a byte, a code unit or a packed word).
constexpr std::uint64_t Fnv1a64Step(std::uint64_t hash, std::uint64_t value) { return (hash ^ value) * kFnv1a64Prime; }

// Continues a hash over more bytes: Fnv1a64(a + b) ==
// Fnv1a64Update(Fnv1a64(a), b).
constexpr std::uint64_t Fnv1a64Update(std::uint64_t hash, std::string_view bytes) {
  for (char c : bytes) hash = Fnv1a64Step(hash, static_cast<unsigned char>(c));
  return hash;
}

constexpr std::uint64_t Fnv1a64(std::string_view bytes) { return Fnv1a64Update(kFnv1a64Basis, bytes); }

inline std::uint64_t Fnv1a64Bytes(const void* data, std::size_t size, std::uint64_t hash = kFnv1a64Basis) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = Fnv1a64Step(hash, bytes[i]);
  return hash;
}

// One field: its bytes, with a float or double zero always hashed as +0.
template <typename T>
std::uint64_t HashField(T value) {
  static_assert(std::is_trivially_copyable_v<T>);
  if constexpr (std::is_floating_point_v<T>) {
    if (value == T{0}) value = T{0};
  }
  return Fnv1a64Bytes(&value, sizeof value);
}

// h0 xor (h1 << 1) xor (h2 << 2) ..., for keys of small numeric fields.
constexpr std::uint64_t CombineShifted(std::uint64_t hash, std::uint64_t field, unsigned position) {
  return hash ^ (field << position);
}

// h xor (v + 0x9E3779B97F4A7C15 + (h << 6) + (h >> 2)), field after field,
// for keys that hold a text.
constexpr std::uint64_t CombineGolden(std::uint64_t hash, std::uint64_t field) {
  return hash ^ (field + 0x9E3779B97F4A7C15ull + (hash << 6) + (hash >> 2));
}

// A hasher for keys of one field (ids, addresses).
template <typename T>
struct FieldHasher {
  std::size_t operator()(const T& key) const { return static_cast<std::size_t>(HashField(key)); }
};

}  // namespace qz
