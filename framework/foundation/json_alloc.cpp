// Per-thread cache of small blocks for JSON values (see json_internal.h).
#include <cstdlib>
#include <new>

#include "foundation/json_internal.h"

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

}  // namespace

void* AllocateBlock(std::size_t bytes) {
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

void FreeBlock(void* block, std::size_t bytes) noexcept {
  if (!block) return;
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

void* ReallocateBlock(void* block, std::size_t oldBytes, std::size_t newBytes) {
  if (!block) return AllocateBlock(newBytes);
  if (oldBytes > kMaxCachedBlock && newBytes > kMaxCachedBlock) {
    void* p = std::realloc(block, newBytes);
    if (!p) throw std::bad_alloc();
    return p;
  }
  if (oldBytes <= kMaxCachedBlock && newBytes <= kMaxCachedBlock && ClassOf(oldBytes) == ClassOf(newBytes))
    return block;
  void* p = AllocateBlock(newBytes);
  std::memcpy(p, block, oldBytes < newBytes ? oldBytes : newBytes);
  FreeBlock(block, oldBytes);
  return p;
}

}  // namespace qz::platform::json_detail
