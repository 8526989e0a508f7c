#include "gpu/laid_text_cache.h"

#include <bit>
#include <cmath>
#include <utility>

#include "foundation/hash.h"
#include "ui/render/display_list.h"

namespace qz::ui::render {

LaidTextCache::LaidTextCache(TextLayoutFunction layout) : layout_(std::move(layout)) {}

std::uint64_t LaidTextCache::RunKey(std::u16string_view text, float size, std::uint16_t fontRole, std::uint16_t flags) {
  std::uint64_t h = 0x14650fb0739d0383ull;
  for (char16_t unit : text) h = Fnv1a64Step(h, unit);
  h = Fnv1a64Step(h, static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(size)) + (1ull << 32));
  h = Fnv1a64Step(h, static_cast<std::uint64_t>(fontRole) + (2ull << 32));
  h = Fnv1a64Step(h, static_cast<std::uint64_t>(flags & 3u) + (3ull << 32));
  h = Fnv1a64Step(h, text.size());
  return h;
}

const LaidTextData* LaidTextCache::Find(const DisplayList& list, const TextRun& run) {
  return Find(list.RunChars(run), run.fontSize, run.family, run.flags);
}

const LaidTextData* LaidTextCache::Find(std::u16string_view text, float size, std::uint16_t fontRole,
                                        std::uint16_t flags) {
  if (text.empty() || !(size > 0.0f)) return nullptr;
  ++lookups_;
  const std::uint16_t style = flags & 3u;
  Entry& entry = entries_[RunKey(text, size, fontRole, flags)];
  // NaN sizes never get here (not above 0), so == is an exact match.
  const bool hit = entry.lastUsed != 0 && entry.size == size && entry.fontRole == fontRole &&
                   entry.styleBits == style && entry.text == text;
  if (!hit) {
    // A miss, or another text under the same key: lay out anew over it.
    ++misses_;
    entry.text.assign(text);
    entry.size = size;
    entry.fontRole = fontRole;
    entry.styleBits = style;
    entry.laid = LaidTextData{};
    bool laidOut = false;
    try {
      laidOut = layout_ && layout_(entry.text, size, fontRole, (style & 1u) != 0, (style & 2u) != 0, entry.laid);
    } catch (...) {
      laidOut = false;  // a layout that throws is a failed layout
    }
    if (!laidOut) entry.laid = LaidTextData{};  // cached as a failure
  }
  entry.lastUsed = frame_;
  const LaidTextData& laid = entry.laid;
  if (laid.runs.empty() && laid.decorations.empty() && !(laid.height > 0.0f)) return nullptr;
  return &laid;
}

void LaidTextCache::BeginFrame(std::uint64_t themeRevision) {
  ++frame_;
  if (themeRevision != themeRevision_) {
    // The theme decides the families of the roles: everything is laid out
    // again.
    themeRevision_ = themeRevision;
    entries_.clear();
    return;
  }
  if (entries_.size() > kTrimAbove) {
    std::erase_if(entries_, [&](const auto& item) { return item.second.lastUsed + kIdleFrames < frame_; });
  }
  if (entries_.size() > kClearAbove) entries_.clear();
}

void LaidTextCache::Reset(std::uint64_t themeRevision) {
  entries_.clear();
  frame_ = 1;
  themeRevision_ = themeRevision;
}

}  // namespace qz::ui::render
