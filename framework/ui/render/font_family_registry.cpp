#include "ui/render/font_family_registry.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "foundation/hash.h"
#include "foundation/theme_state.h"

namespace qz::ui {

namespace {

// 64-bit FNV-1a over the name's UTF-16 units, low byte first.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::u16string_view name) const {
    return static_cast<std::size_t>(Fnv1a64Bytes(name.data(), name.size() * sizeof(char16_t)));
  }
};

struct Registry {
  std::mutex mutex;
  std::vector<std::u16string> names;  // id n is names[n - 2]
  std::unordered_map<std::u16string, std::uint16_t, NameHash, std::equal_to<>> ids;
  Registry() : ids(8) { ids.max_load_factor(1.0f); }
};

Registry& TheRegistry() {
  static Registry* registry = new Registry;  // ids stay valid until exit
  return *registry;
}

}  // namespace

std::uint16_t RegisterFontFamily(std::u16string_view name) {
  if (name.empty()) return 0;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> guard(registry.mutex);
  auto found = registry.ids.find(name);
  if (found != registry.ids.end()) return found->second;
  if (registry.names.size() >= kMaxRegisteredFontFamilies) return 0;
  const auto id = static_cast<std::uint16_t>(registry.names.size() + 2);
  registry.names.emplace_back(name);
  registry.ids.emplace(std::u16string(name), id);
  return id;
}

std::u16string FontFamilyName(std::uint16_t id) {
  if (id == 1) return std::u16string(CurrentTheme().monoFontFamily);
  if (id >= 2) {
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> guard(registry.mutex);
    if (static_cast<std::size_t>(id - 2) < registry.names.size()) return registry.names[id - 2];
  }
  return std::u16string(CurrentTheme().uiFontFamily);
}

}  // namespace qz::ui
