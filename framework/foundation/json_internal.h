#pragma once
// Heap blocks behind qz::platform::Json. Private to the json*.cpp files.
#include <cstddef>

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
