#pragma once
// The translations of the texts drawn or measured lately, kept for the
// language revision they were made in: drawing or measuring a label again
// neither looks it up again nor allocates. English texts are their own
// translation and are not kept. UI thread only (one memo per renderer, one
// per thread for the measurements made without a renderer).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace qz::ui {

class TranslationMemo {
 public:
  // The text in the UI language; valid until the next call.
  std::u16string_view Translated(std::u16string_view text);

 private:
  // Hashes keys and views alike, so that lookups need no key string.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>{}(text); }
  };
  std::unordered_map<std::u16string, std::u16string, TextHash, std::equal_to<>> translations_;
  std::uint64_t revision_ = 0;
};

}  // namespace qz::ui
