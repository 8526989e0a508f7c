#pragma once
// Heap blocks behind qz::platform::Json. Private to the json*.cpp files.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "foundation/json.h"

namespace qz::platform {

struct JsonStringRep {
  std::size_t size;
  char data[1];  // size bytes and a NUL
};

struct JsonArrayRep {
  std::size_t size;
  std::size_t capacity;
  Json* items() noexcept { return reinterpret_cast<Json*>(this + 1); }
};

struct JsonObjectRep {
  std::size_t size;
  std::size_t capacity;
  JsonMember* items() noexcept { return reinterpret_cast<JsonMember*>(this + 1); }
};

static_assert(sizeof(JsonMember) == 32);

namespace json_detail {

// Whether a UTF-16 text holds a surrogate unit: such texts convert through
// qz::WideToUtf8, the one converter that pairs and repairs them.
inline bool HasSurrogate(std::u16string_view wide) noexcept {
  for (char16_t c : wide)
    if (c >= 0xD800 && c <= 0xDFFF) return true;
  return false;
}

// The UTF-8 bytes of a text without surrogates into `out` (room for three
// bytes per unit); the number of bytes.
inline std::size_t BmpToUtf8(std::u16string_view wide, char* out) noexcept {
  std::size_t n = 0;
  for (char16_t unit : wide) {
    const std::uint32_t c = unit;
    if (c < 0x80) {
      out[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      out[n++] = static_cast<char>(0xC0 | (c >> 6));
      out[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out[n++] = static_cast<char>(0xE0 | (c >> 12));
      out[n++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return n;
}

// Blocks behind Json values come from a per-thread cache of small size
// classes: a document is mostly small blocks, and parsing one while the
// previous one is being freed would otherwise spend a quarter of the time in
// malloc. Any thread may free a block another thread allocated; it then goes
// to the freeing thread's cache. Blocks above kMaxCachedBlock use malloc.
constexpr std::size_t kMaxCachedBlock = 512;
void* AllocateBlock(std::size_t bytes);
void FreeBlock(void* block, std::size_t bytes) noexcept;
void* ReallocateBlock(void* block, std::size_t oldBytes, std::size_t newBytes);

// Build arenas (json_build.h): blocks are served from an arena while one is
// alive on the thread. Forgets every block of the arena behind `state`.
void ResetArena(void* state) noexcept;

inline std::size_t StringBlockBytes(std::size_t size) noexcept { return offsetof(JsonStringRep, data) + size + 1; }
inline std::size_t ArrayBlockBytes(std::size_t capacity) noexcept {
  return sizeof(JsonArrayRep) + capacity * sizeof(Json);
}
inline std::size_t ObjectBlockBytes(std::size_t capacity) noexcept {
  return sizeof(JsonObjectRep) + capacity * sizeof(JsonMember);
}

}  // namespace json_detail
}  // namespace qz::platform
