// Per-thread cache of small blocks for JSON values (see json_internal.h),
// and the build arena that serves a thread's blocks while it lives
// (json_build.h).
#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <vector>

#include "foundation/json_build.h"
#include "foundation/json_internal.h"

// Under AddressSanitizer, arena memory that holds no live block is poisoned,
// so a value used after its arena let it go is reported like any other use
// after free.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define QZ_ARENA_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define QZ_ARENA_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define QZ_ARENA_POISON(p, n) ((void)(p), (void)(n))
#define QZ_ARENA_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace qz::platform::json_detail {

namespace {

constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = kMaxCachedBlock / kGranule + 1;
// What one thread may keep for reuse; beyond it blocks go back to malloc.
constexpr std::size_t kMaxCachedBytes = std::size_t{8} << 20;

struct FreeNode {
  FreeNode* next;
};

// Constant-initialised and trivially destructible, so access is a plain
// thread-local load; the reaper below empties it when the thread ends.
struct BlockCache {
  FreeNode* head[kClasses];
  std::size_t cachedBytes;
  bool reaperInstalled;
  bool threadEnding;
};
thread_local BlockCache tCache{};

struct CacheReaper {
  ~CacheReaper() {
    tCache.threadEnding = true;
    for (auto& head : tCache.head) {
      while (head) {
        FreeNode* next = head->next;
        std::free(head);
        head = next;
      }
    }
    tCache.cachedBytes = 0;
  }
};

void InstallReaper() {
  thread_local CacheReaper reaper;
  (void)reaper;
  tCache.reaperInstalled = true;
}

inline std::size_t ClassOf(std::size_t bytes) noexcept { return (bytes + kGranule - 1) / kGranule; }

// --- build arena ---------------------------------------------------------------
// Blocks are cut from chunks in allocation order (16-byte granules). The
// block cut last is simply given back when freed; other freed blocks go to
// the arena's own lists for reuse: small ones by exact size class, large ones
// by power-of-two range (a reused large block may be longer than asked; the
// rest of it stays unused). A block grows in place when it was cut last,
// which is what happens to the container being filled.
constexpr std::size_t kFirstChunk = std::size_t{1} << 20;
constexpr std::size_t kMaxChunk = std::size_t{8} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;

// A freed large block: its size is kept in the block itself.
struct LargeNode {
  LargeNode* next;
  std::size_t size;
};
constexpr std::size_t kLargeRanges = 64;
// Large blocks examined in one range before a larger range is tried.
constexpr int kLargeProbes = 4;

struct Arena {
  struct Chunk {
    char* base;
    std::size_t size;
  };
  std::vector<Chunk> chunks;
  char* cur = nullptr;
  char* end = nullptr;
  std::size_t nextChunk = kFirstChunk;
  std::size_t reserved = 0;
  FreeNode* head[kClasses] = {};
  LargeNode* large[kLargeRanges] = {};  // range r holds sizes in (2^(r-1), 2^r]
  Arena* outer = nullptr;
};

inline std::size_t RangeOf(std::size_t n) noexcept { return static_cast<std::size_t>(std::bit_width(n - 1)); }

void* TakeLarge(Arena& arena, std::size_t n) noexcept {
  const std::size_t range = RangeOf(n);
  // In n's own range a block may be too short: look at a few.
  LargeNode** link = &arena.large[range];
  for (int probe = 0; *link && probe < kLargeProbes; ++probe) {
    LargeNode* node = *link;
    if (node->size >= n) {
      *link = node->next;
      return node;
    }
    link = &node->next;
  }
  // Every block of a higher range is long enough.
  for (std::size_t r = range + 1; r < kLargeRanges && r <= range + 2; ++r) {
    if (LargeNode* node = arena.large[r]) {
      arena.large[r] = node->next;
      return node;
    }
  }
  return nullptr;
}

// The arena serving this thread, if any (constant-initialised pointer).
thread_local Arena* tArena = nullptr;

inline std::size_t Granules(std::size_t bytes) noexcept {
  return ((bytes ? bytes : 1) + kGranule - 1) & ~(kGranule - 1);
}

bool ArenaOwns(const Arena& arena, const void* block) noexcept {
  const char* p = static_cast<const char*>(block);
  // Newest chunk first: nearly every free is of a recent block.
  for (auto it = arena.chunks.rbegin(); it != arena.chunks.rend(); ++it) {
    if (p >= it->base && p < it->base + it->size) return true;
  }
  return false;
}

void ArenaNewChunk(Arena& arena, std::size_t atLeast) {
  std::size_t size = std::max(arena.nextChunk, atLeast);
  arena.nextChunk = std::min(arena.nextChunk * 2, kMaxChunk);
  void* base = nullptr;
  if (size >= kHugePage) {
    // Whole huge pages where the system offers them: a few faults instead of
    // one per 4 KiB page while the document is built.
    size = (size + kHugePage - 1) & ~(kHugePage - 1);
    base = std::aligned_alloc(kHugePage, size);
    if (base) ::madvise(base, size, MADV_HUGEPAGE);
  } else {
    base = std::malloc(size);
  }
  if (!base) throw std::bad_alloc();
  try {
    arena.chunks.push_back({static_cast<char*>(base), size});
  } catch (...) {
    std::free(base);
    throw;
  }
  arena.reserved += size;
  arena.cur = static_cast<char*>(base);
  arena.end = arena.cur + size;
  QZ_ARENA_POISON(base, size);
}

void* ArenaAllocate(Arena& arena, std::size_t bytes) {
  const std::size_t n = Granules(bytes);
  void* p = nullptr;
  if (n <= kMaxCachedBlock) {
    const std::size_t c = n / kGranule;
    if (FreeNode* node = arena.head[c]) {
      QZ_ARENA_UNPOISON(node, n);
      arena.head[c] = node->next;
      return node;
    }
  } else if ((p = TakeLarge(arena, n))) {
    QZ_ARENA_UNPOISON(p, n);
    return p;
  }
  if (static_cast<std::size_t>(arena.end - arena.cur) < n) ArenaNewChunk(arena, n);
  p = arena.cur;
  arena.cur += n;
  QZ_ARENA_UNPOISON(p, n);
  return p;
}

// `block` belongs to the arena.
void ArenaFree(Arena& arena, void* block, std::size_t bytes) noexcept {
  const std::size_t n = Granules(bytes);
  char* p = static_cast<char*>(block);
  if (p + n == arena.cur) {
    arena.cur = p;
    QZ_ARENA_POISON(p, n);
    return;
  }
  if (n <= kMaxCachedBlock) {
    auto* node = static_cast<FreeNode*>(block);
    node->next = arena.head[n / kGranule];
    arena.head[n / kGranule] = node;
    QZ_ARENA_POISON(p, n);
    return;
  }
  auto* node = static_cast<LargeNode*>(block);
  node->size = n;
  const std::size_t range = RangeOf(n);
  node->next = arena.large[range];
  arena.large[range] = node;
  // The list links stay readable; the rest of the block is poisoned.
  QZ_ARENA_POISON(p + sizeof(LargeNode), n - sizeof(LargeNode));
}

void FreeChunk(const Arena::Chunk& chunk) noexcept {
  QZ_ARENA_UNPOISON(chunk.base, chunk.size);
  std::free(chunk.base);
}

void* HeapAllocate(std::size_t bytes) {
  if (bytes <= kMaxCachedBlock) {
    const std::size_t c = ClassOf(bytes);
    if (FreeNode* node = tCache.head[c]) {
      tCache.head[c] = node->next;
      tCache.cachedBytes -= c * kGranule;
      return node;
    }
    bytes = c * kGranule;
  }
  void* p = std::malloc(bytes ? bytes : 1);
  if (!p) throw std::bad_alloc();
  return p;
}

void HeapFree(void* block, std::size_t bytes) noexcept {
  if (bytes <= kMaxCachedBlock && !tCache.threadEnding) {
    const std::size_t c = ClassOf(bytes);
    if (tCache.cachedBytes + c * kGranule <= kMaxCachedBytes) {
      if (!tCache.reaperInstalled) InstallReaper();
      auto* node = static_cast<FreeNode*>(block);
      node->next = tCache.head[c];
      tCache.head[c] = node;
      tCache.cachedBytes += c * kGranule;
      return;
    }
  }
  std::free(block);
}

void* HeapReallocate(void* block, std::size_t oldBytes, std::size_t newBytes) {
  if (oldBytes > kMaxCachedBlock && newBytes > kMaxCachedBlock) {
    void* p = std::realloc(block, newBytes);
    if (!p) throw std::bad_alloc();
    return p;
  }
  if (oldBytes <= kMaxCachedBlock && newBytes <= kMaxCachedBlock && ClassOf(oldBytes) == ClassOf(newBytes))
    return block;
  void* p = HeapAllocate(newBytes);
  std::memcpy(p, block, oldBytes < newBytes ? oldBytes : newBytes);
  HeapFree(block, oldBytes);
  return p;
}

// The arena of this thread (the serving one or one it nests in) that cut
// the block; null for heap blocks.
Arena* OwnerOf(const void* block) noexcept {
  for (Arena* arena = tArena; arena; arena = arena->outer) {
    if (ArenaOwns(*arena, block)) return arena;
  }
  return nullptr;
}

}  // namespace

void* AllocateBlock(std::size_t bytes) {
  if (Arena* arena = tArena) return ArenaAllocate(*arena, bytes);
  return HeapAllocate(bytes);
}

void FreeBlock(void* block, std::size_t bytes) noexcept {
  if (!block) return;
  if (tArena) {
    if (Arena* owner = OwnerOf(block)) {
      ArenaFree(*owner, block, bytes);
      return;
    }
  }
  HeapFree(block, bytes);
}

void* ReallocateBlock(void* block, std::size_t oldBytes, std::size_t newBytes) {
  if (!block) return AllocateBlock(newBytes);
  Arena* owner = tArena ? OwnerOf(block) : nullptr;
  // Heap blocks stay on the heap, so a value made before an arena may grow
  // while it is active.
  if (!owner) return HeapReallocate(block, oldBytes, newBytes);
  const std::size_t oldN = Granules(oldBytes);
  const std::size_t newN = Granules(newBytes);
  if (newN == oldN) return block;
  // The block cut last grows (or shrinks) where it is.
  char* p = static_cast<char*>(block);
  if (p + oldN == owner->cur && newN <= static_cast<std::size_t>(owner->end - p)) {
    owner->cur = p + newN;
    if (newN > oldN) {
      QZ_ARENA_UNPOISON(p + oldN, newN - oldN);
    } else {
      QZ_ARENA_POISON(p + newN, oldN - newN);
    }
    return block;
  }
  void* moved = ArenaAllocate(*owner, newBytes);
  std::memcpy(moved, block, oldBytes < newBytes ? oldBytes : newBytes);
  ArenaFree(*owner, block, oldBytes);
  return moved;
}

void ResetArena(void* state) noexcept {
  auto& arena = *static_cast<Arena*>(state);
  if (arena.chunks.empty()) return;
  auto largest = std::max_element(arena.chunks.begin(), arena.chunks.end(),
                                  [](const Arena::Chunk& a, const Arena::Chunk& b) { return a.size < b.size; });
  const Arena::Chunk kept = *largest;
  for (const Arena::Chunk& chunk : arena.chunks) {
    if (chunk.base != kept.base) FreeChunk(chunk);
  }
  arena.chunks.assign(1, kept);  // no allocation: the vector only shrinks
  arena.reserved = kept.size;
  arena.cur = kept.base;
  arena.end = kept.base + kept.size;
  std::fill(std::begin(arena.head), std::end(arena.head), nullptr);
  std::fill(std::begin(arena.large), std::end(arena.large), nullptr);
  QZ_ARENA_POISON(kept.base, kept.size);
}

}  // namespace qz::platform::json_detail

namespace qz::platform {

JsonBuildArena::JsonBuildArena() {
  auto* arena = new json_detail::Arena();
  arena->outer = json_detail::tArena;
  json_detail::tArena = arena;
  state_ = arena;
}

JsonBuildArena::~JsonBuildArena() {
  auto* arena = static_cast<json_detail::Arena*>(state_);
  json_detail::tArena = arena->outer;
  for (const json_detail::Arena::Chunk& chunk : arena->chunks) json_detail::FreeChunk(chunk);
  delete arena;
}

std::size_t JsonBuildArena::ReservedBytes() const noexcept {
  return static_cast<const json_detail::Arena*>(state_)->reserved;
}

}  // namespace qz::platform
