#pragma once
// The laid-text cache: display lists name their text as runs (a slice of the
// list's character buffer with a size, a font role and style bits) every
// frame; laying such a run out (shaping, fallback, bidi, decorations) is far
// too slow to repeat per frame, so each distinct (text, size, role, bold,
// italic) is laid out once and kept as positioned glyphs until it has been
// idle for a while or the theme changes.
//
// Single-threaded: the thread that records and draws the back end's frames.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ui/render/coverage_provider.h"

namespace qz::ui::render {

// Lays `text` out at `size` layout units in the family of `fontRole` into
// `out` (emptied by the caller): glyph runs with positions relative to the
// layout's top-left corner, y on the baseline, decorations and the size.
// False when it cannot.
using TextLayoutFunction = std::function<bool(std::u16string_view text, float size, std::uint16_t fontRole, bool bold,
                                              bool italic, LaidTextData& out)>;

class LaidTextCache {
 public:
  // Maintenance thresholds.
  static constexpr std::size_t kTrimAbove = 8192;
  static constexpr std::uint64_t kIdleFrames = 300;
  static constexpr std::size_t kClearAbove = 16384;

  // An empty `layout` lays nothing out (every run answers null).
  explicit LaidTextCache(TextLayoutFunction layout = {});

  // The run laid out, or null (empty text, size not above 0, layout failed;
  // a failure stays cached until the entry is evicted). Valid until the next
  // BeginFrame, or until a run of the same key and other text replaces it.
  [[nodiscard]] const LaidTextData* Find(std::u16string_view text, float size, std::uint16_t fontRole,
                                         std::uint16_t flags);
  // The same for a display list's run; a run whose slice lies outside the
  // list's characters is empty.
  [[nodiscard]] const LaidTextData* Find(const DisplayList& list, const TextRun& run);

  // Once per frame: advances the frame counter; a new theme revision clears
  // everything; above kTrimAbove entries those idle for more than
  // kIdleFrames frames go; above kClearAbove entries all go.
  void BeginFrame(std::uint64_t themeRevision);
  // Forgets everything and takes `themeRevision` as the one seen.
  void Reset(std::uint64_t themeRevision);

  std::size_t Size() const { return entries_.size(); }
  std::uint64_t Frame() const { return frame_; }
  // Layouts made (misses, collisions included) since creation.
  std::uint64_t MissCount() const { return misses_; }
  std::uint64_t LookupCount() const { return lookups_; }

  // The 64-bit key of a run: FNV-1a style over the UTF-16 units, then the
  // size's bits, the role, the two style bits and the length, each salted.
  static std::uint64_t RunKey(std::u16string_view text, float size, std::uint16_t fontRole, std::uint16_t flags);

 private:
  struct Entry {
    std::u16string text;
    float size = 0.0f;
    std::uint16_t fontRole = 0;
    std::uint16_t styleBits = 0;  // bold 1, italic 2
    LaidTextData laid;
    std::uint64_t lastUsed = 0;  // 0: never filled
  };

  TextLayoutFunction layout_;
  std::unordered_map<std::uint64_t, Entry> entries_;
  std::uint64_t frame_ = 1;
  std::uint64_t themeRevision_ = 0;
  std::uint64_t misses_ = 0;
  std::uint64_t lookups_ = 0;
};

}  // namespace qz::ui::render
