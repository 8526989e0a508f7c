#pragma once
// qz::ui::TypeAhead: the typed prefix of a list-like control (combo box,
// grid, list and tree views, menus) and the rule that turns a typed
// character into the item to select. Characters typed within 900 ms of each
// other make one prefix; repeating one letter cycles through the items that
// begin with it; names are compared case-insensitively.
//
// One per control, UI thread only; the clock is SteadyMilliseconds.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace qz::ui {

class TypeAhead {
 public:
  // A pause longer than this starts a new prefix.
  static constexpr std::uint64_t kPauseMs = 900;
  // The name of item `index` (0 .. count - 1).
  using NameSource = std::function<std::u16string(int index)>;

  // Adds `character` to the prefix and returns the item to select, or -1
  // when none matches (the character is then dropped from the prefix again).
  // A prefix of one repeated letter searches from the item after `current`,
  // any other prefix from the first item, wrapping round. -1 and the prefix
  // untouched when `count` is not above 0 or `name` is empty.
  int Match(char16_t character, int current, int count, const NameSource& name);
  // Empties the prefix and forgets the last keystroke.
  void Reset();

  // The prefix restarts when more than kPauseMs passed since the last
  // keystroke; the keystroke's time is recorded. Match begins with it;
  // callers with a search order of their own (menus) call it directly.
  void BeginKeystroke();
  // Whether `name` starts with `prefix`, unit by unit, both lowered.
  static bool StartsWithFolded(std::u16string_view name, std::u16string_view prefix);

  std::u16string typed;             // the characters typed so far
  std::uint64_t lastKeystroke = 0;  // SteadyMilliseconds of the last keystroke
};

}  // namespace qz::ui
