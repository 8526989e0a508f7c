#include "ui/render/text_cache.h"

#include <cstring>

#include "foundation/hash.h"

namespace qz::ui::render {

std::int32_t SizeTenths(float size) {
  const float tenths = size * 10.0f + 0.5f;
  if (!(tenths > -2.0e9f && tenths < 2.0e9f)) return 0;  // not a number or out of range
  return static_cast<std::int32_t>(tenths);
}

std::uint64_t HashTextLayoutKey(const TextLayoutKeyView& key) {
  std::uint64_t hash = Fnv1a64Bytes(key.text.data(), key.text.size() * sizeof(char16_t));
  hash = CombineGolden(hash, HashField(key.width));
  hash = CombineGolden(hash, HashField(key.height));
  // The small fields are joined by shifting first.
  const std::uint64_t small = HashField(key.sizeTenths) ^ (HashField(key.bold) << 1) ^ (HashField(key.italic) << 2) ^
                              (HashField(key.family) << 3) ^ (HashField(key.alignment) << 4);
  hash = CombineGolden(hash, small);
  hash = CombineGolden(hash, HashField(key.themeRevision));
  return hash;
}

bool EqualTextLayoutKeys(const TextLayoutKeyView& a, const TextLayoutKeyView& b) {
  return a.text == b.text && a.width == b.width && a.height == b.height && a.sizeTenths == b.sizeTenths &&
         a.bold == b.bold && a.italic == b.italic && a.family == b.family && a.alignment == b.alignment &&
         a.themeRevision == b.themeRevision;
}

}  // namespace qz::ui::render
