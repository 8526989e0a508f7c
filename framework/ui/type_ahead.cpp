#include "ui/type_ahead.h"

#include <algorithm>

#include "foundation/text_units.h"
#include "ui/steady_clock.h"

namespace qz::ui {

void TypeAhead::BeginKeystroke() {
  const std::uint64_t now = SteadyMilliseconds();
  // A clock replaced by a test may step back; that counts as a pause.
  if (now < lastKeystroke || now - lastKeystroke > kPauseMs) typed.clear();
  lastKeystroke = now;
}

bool TypeAhead::StartsWithFolded(std::u16string_view name, std::u16string_view prefix) {
  if (name.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (LowerCaseCharacter(name[i]) != LowerCaseCharacter(prefix[i])) return false;
  }
  return true;
}

int TypeAhead::Match(char16_t character, int current, int count, const NameSource& name) {
  if (count <= 0 || !name) return -1;
  BeginKeystroke();
  typed.push_back(character);

  const bool repeated =
      typed.size() > 1 && std::all_of(typed.begin(), typed.end(), [&](char16_t c) { return c == typed.front(); });
  const std::u16string_view prefix = repeated ? std::u16string_view(typed).substr(0, 1) : std::u16string_view(typed);
  // 64-bit so that current + 1 + k cannot overflow for any int current.
  const std::int64_t start = repeated ? static_cast<std::int64_t>(current) + 1 : 0;
  for (std::int64_t k = 0; k < count; ++k) {
    const auto index = static_cast<int>(((start + k) % count + count) % count);
    if (StartsWithFolded(name(index), prefix)) return index;
  }
  typed.pop_back();
  return -1;
}

void TypeAhead::Reset() {
  typed.clear();
  lastKeystroke = 0;
}

}  // namespace qz::ui
