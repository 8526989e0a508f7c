#pragma once
// The keyed caches of measured and laid-out text: a map from a text-layout
// key to a value plus a first-in-first-out queue of the keys. Once the cache
// holds its capacity, inserting a new key first removes the oldest one; a
// hit does not move a key. Lookups take a key view and never allocate.
//
// Not thread-safe: each cache belongs to one thread (a renderer's UI thread,
// or the thread of a per-thread measurement cache).
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qz::ui::render {

// A font size in tenths of a layout unit, as keys hold it: trunc(size x 10 + 0.5).
std::int32_t SizeTenths(float size);

// Fields a cache does not use stay 0.
struct TextLayoutKeyView {
  std::u16string_view text;
  float width = 0.0f;
  float height = 0.0f;
  std::int32_t sizeTenths = 0;
  bool bold = false;
  bool italic = false;
  std::uint16_t family = 0;
  std::uint8_t alignment = 0;
  std::uint64_t themeRevision = 0;
};

struct TextLayoutKey {
  std::u16string text;
  float width = 0.0f;
  float height = 0.0f;
  std::int32_t sizeTenths = 0;
  bool bold = false;
  bool italic = false;
  std::uint16_t family = 0;
  std::uint8_t alignment = 0;
  std::uint64_t themeRevision = 0;

  TextLayoutKey() = default;
  explicit TextLayoutKey(const TextLayoutKeyView& view)
      : text(view.text),
        width(view.width),
        height(view.height),
        sizeTenths(view.sizeTenths),
        bold(view.bold),
        italic(view.italic),
        family(view.family),
        alignment(view.alignment),
        themeRevision(view.themeRevision) {}
  TextLayoutKeyView View() const {
    return {text, width, height, sizeTenths, bold, italic, family, alignment, themeRevision};
  }
};

// 64-bit FNV-1a of the text's UTF-16 units (as bytes) and of each field,
// joined by the golden-ratio combine; 0 and -0 hash alike.
std::uint64_t HashTextLayoutKey(const TextLayoutKeyView& key);
bool EqualTextLayoutKeys(const TextLayoutKeyView& a, const TextLayoutKeyView& b);

struct TextLayoutKeyHash {
  using is_transparent = void;
  std::size_t operator()(const TextLayoutKeyView& key) const { return HashTextLayoutKey(key); }
  std::size_t operator()(const TextLayoutKey& key) const { return HashTextLayoutKey(key.View()); }
};
struct TextLayoutKeyEqual {
  using is_transparent = void;
  static TextLayoutKeyView ViewOf(const TextLayoutKeyView& key) { return key; }
  static TextLayoutKeyView ViewOf(const TextLayoutKey& key) { return key.View(); }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return EqualTextLayoutKeys(ViewOf(a), ViewOf(b));
  }
};

template <class Value>
class FifoTextCache {
 public:
  static constexpr std::size_t kDefaultCapacity = 2048;

  explicit FifoTextCache(std::size_t capacity = kDefaultCapacity) : capacity_(capacity > 0 ? capacity : 1) {}

  const Value* Find(const TextLayoutKeyView& key) const {
    auto found = map_.find(key);
    return found == map_.end() ? nullptr : &found->second;
  }
  // Stores a value under a key (replacing the value of a present key) and
  // returns it; the oldest key goes first when the cache is full.
  Value& Insert(const TextLayoutKeyView& key, Value value) {
    auto found = map_.find(key);
    if (found != map_.end()) {
      found->second = std::move(value);
      return found->second;
    }
    while (map_.size() >= capacity_ && !order_.empty()) {
      map_.erase(map_.find(order_.front()->View()));
      order_.pop_front();
    }
    auto inserted = map_.emplace(TextLayoutKey(key), std::move(value)).first;
    order_.push_back(&inserted->first);  // element addresses survive rehashing
    return inserted->second;
  }
  std::size_t Size() const { return map_.size(); }
  void Clear() {
    map_.clear();
    order_.clear();
  }

 private:
  std::size_t capacity_;
  std::unordered_map<TextLayoutKey, Value, TextLayoutKeyHash, TextLayoutKeyEqual> map_;
  std::deque<const TextLayoutKey*> order_;
};

}  // namespace qz::ui::render
