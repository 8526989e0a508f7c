#include "foundation/theme_state.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/check.h"

namespace qz::ui {

namespace {

struct ThemeState {
  std::string id = "dark";
  Theme designed = DarkTheme();
  Theme published = designed;
  float scale = 1.0f;
  bool highContrast = false;
  bool animations = true;
  std::vector<std::pair<int, std::function<void()>>> listeners;
  int nextListenerId = 1;
  std::atomic<std::uint64_t> revision{1};
  // The thread that changes the theme: the first one that did.
  ThreadAffinity owner;
  bool ownerBound = false;
};

ThemeState& State() {
  static ThemeState state;
  return state;
}

struct SchemeCache {
  std::mutex lock;
  bool read = false;
  std::uint8_t scheme = 0;
};

// Every change of the theme state runs on one thread (it takes no lock).
void AssertOwnerThread(ThemeState& state) {
  if (!state.ownerBound) {
    state.owner.Rebind();
    state.ownerBound = true;
  }
  QZ_ASSERT_THREAD(state.owner);
}

SchemeCache& Scheme() {
  static SchemeCache cache;
  return cache;
}

// ---- Desktop settings over the settings portal --------------------------------

constexpr auto kPortalTimeout = std::chrono::milliseconds(200);

// One setting asked of the portal.
struct PortalQuery {
  PortalQuery(const char* nameSpace, const char* key) : nameSpace(nameSpace), key(key) {}
  const char* nameSpace;
  const char* key;
  std::optional<std::uint32_t> value;  // set on a readable answer
  bool done = false;
  bool triedRead = false;
};

int SendQuery(sd_bus* bus, PortalQuery& query, const char* method);

// Reads a number or boolean, looking through the nested variants older
// portals wrap around the value.
std::optional<std::uint32_t> ReadSettingValue(sd_bus_message* message) {
  for (int depth = 0; depth < 4; ++depth) {
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(message, &type, &contents) <= 0) return std::nullopt;
    switch (type) {
      case SD_BUS_TYPE_VARIANT:
        if (sd_bus_message_enter_container(message, SD_BUS_TYPE_VARIANT, contents) < 0) {
          return std::nullopt;
        }
        continue;
      case SD_BUS_TYPE_UINT32: {
        std::uint32_t v = 0;
        if (sd_bus_message_read_basic(message, type, &v) < 0) return std::nullopt;
        return v;
      }
      case SD_BUS_TYPE_INT32: {
        std::int32_t v = 0;
        if (sd_bus_message_read_basic(message, type, &v) < 0 || v < 0) return std::nullopt;
        return static_cast<std::uint32_t>(v);
      }
      case SD_BUS_TYPE_BOOLEAN: {
        int v = 0;
        if (sd_bus_message_read_basic(message, type, &v) < 0) return std::nullopt;
        return v ? 1u : 0u;
      }
      case SD_BUS_TYPE_BYTE: {
        std::uint8_t v = 0;
        if (sd_bus_message_read_basic(message, type, &v) < 0) return std::nullopt;
        return v;
      }
      default:
        return std::nullopt;
    }
  }
  return std::nullopt;
}

int OnPortalReply(sd_bus_message* reply, void* userdata, sd_bus_error*) {
  auto& query = *static_cast<PortalQuery*>(userdata);
  if (sd_bus_message_is_method_error(reply, nullptr)) {
    // Portals before ReadOne only have Read.
    if (!query.triedRead && sd_bus_message_is_method_error(reply, "org.freedesktop.DBus.Error.UnknownMethod")) {
      query.triedRead = true;
      if (SendQuery(sd_bus_message_get_bus(reply), query, "Read") >= 0) return 0;
    }
    query.done = true;
    return 0;
  }
  query.value = ReadSettingValue(reply);
  query.done = true;
  return 0;
}

int SendQuery(sd_bus* bus, PortalQuery& query, const char* method) {
  return sd_bus_call_method_async(bus, nullptr, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                                  "org.freedesktop.portal.Settings", method, OnPortalReply, &query, "ss",
                                  query.nameSpace, query.key);
}

// Asks the portal for every query at once and waits at most kPortalTimeout
// for the answers; queries without an answer keep no value. Fails quietly
// when there is no session bus or no portal.
void ReadPortalSettings(std::vector<PortalQuery>& queries) {
  sd_bus* bus = nullptr;
  if (sd_bus_open_user(&bus) < 0 || !bus) return;
  sd_bus_set_method_call_timeout(bus, static_cast<std::uint64_t>(std::chrono::microseconds(kPortalTimeout).count()));
  const auto deadline = std::chrono::steady_clock::now() + kPortalTimeout;
  for (PortalQuery& query : queries) {
    if (SendQuery(bus, query, "ReadOne") < 0) query.done = true;
  }
  for (;;) {
    bool pending = std::any_of(queries.begin(), queries.end(), [](const PortalQuery& q) { return !q.done; });
    if (!pending) break;
    auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    int r = sd_bus_process(bus, nullptr);
    if (r < 0) break;
    if (r > 0) continue;
    auto remaining = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
    if (sd_bus_wait(bus, static_cast<std::uint64_t>(std::max<std::int64_t>(remaining.count(), 1))) < 0) {
      break;
    }
  }
  // Pending calls are dropped with the connection; their callbacks never run.
  sd_bus_close_unref(bus);
}

struct DesktopAppearance {
  bool highContrast = false;
  std::optional<bool> animations;  // absent: unknown, keep the current flag
};

DesktopAppearance ReadDesktopAppearance() {
  std::vector<PortalQuery> queries = {
      PortalQuery("org.freedesktop.appearance", "contrast"),
      PortalQuery("org.gnome.desktop.interface", "enable-animations"),
  };
  ReadPortalSettings(queries);
  DesktopAppearance appearance;
  appearance.highContrast = queries[0].value.has_value() && *queries[0].value == 1;
  if (queries[1].value) appearance.animations = *queries[1].value != 0;
  return appearance;
}

// ---- Publishing -----------------------------------------------------------------

void NotifyThemeChanged() {
  ThemeState& state = State();
  state.revision.fetch_add(1);
  std::vector<std::pair<int, std::function<void()>>> snapshot = state.listeners;
  for (auto& [id, callback] : snapshot) {
    if (callback) callback();
  }
}

void ReadAppearanceInto(ThemeState& state) {
  DesktopAppearance appearance = ReadDesktopAppearance();
  state.highContrast = appearance.highContrast;
  if (appearance.animations) state.animations = *appearance.animations;
}

void RebuildPublished() {
  ThemeState& state = State();
  state.published = state.designed;
  SetUiScale(state.scale);
  if (state.highContrast) {
    ApplyHighContrastColors(state.published, &HighContrastSystemColor);
    state.published.mutedOpacity = 0.65f;
    state.published.strongOpacity = 1.0f;
  }
  NotifyThemeChanged();
}

}  // namespace

const Theme& CurrentTheme() { return State().published; }
const Theme& DesignedTheme() { return State().designed; }
const std::string& CurrentThemeId() { return State().id; }

std::uint8_t SystemColorScheme() {
  // The override must fit the 32-byte buffer it was defined with.
  const char* forced = std::getenv("QZI_TEST_COLOR_SCHEME");
  if (forced && forced[0] != '\0' && std::strlen(forced) < 32) {
    if (std::strcmp(forced, "dark") == 0) return 1;
    if (std::strcmp(forced, "light") == 0) return 2;
    return 0;
  }
  std::vector<PortalQuery> queries = {PortalQuery("org.freedesktop.appearance", "color-scheme")};
  ReadPortalSettings(queries);
  if (!queries[0].value) return 0;
  switch (*queries[0].value) {
    case 1:
      return 1;  // prefers dark
    case 2:
      return 2;  // prefers light
    default:
      return 0;
  }
}

std::string_view ResolveThemeId(std::string_view fallback) {
  std::uint8_t scheme;
  {
    SchemeCache& cache = Scheme();
    std::lock_guard<std::mutex> guard(cache.lock);
    if (!cache.read) {
      cache.scheme = SystemColorScheme();
      cache.read = true;
    }
    scheme = cache.scheme;
  }
  if (fallback.empty()) fallback = "dark";
  std::string_view candidate = scheme == 1 ? "dark" : scheme == 2 ? "light" : fallback;
  for (const NamedTheme& entry : ThemeCatalog()) {
    if (entry.id == candidate) return entry.id;
  }
  return fallback;
}

bool SetTheme(std::string_view id) {
  const std::vector<NamedTheme>& catalog = ThemeCatalog();
  auto it = std::find_if(catalog.begin(), catalog.end(), [&](const NamedTheme& entry) { return entry.id == id; });
  if (it == catalog.end()) return false;
  ThemeState& state = State();
  AssertOwnerThread(state);
  if (state.id == id) return true;
  state.id = it->id;
  ApplyTheme(it->theme);
  return true;
}

void ApplyTheme(Theme theme) {
  ThemeState& state = State();
  AssertOwnerThread(state);
  state.designed = std::move(theme);
  state.published = state.designed;
  SetUiScale(state.scale);
  if (!state.highContrast) {
    NotifyThemeChanged();
    return;
  }
  ReadAppearanceInto(state);
  RebuildPublished();
}

void RefreshSystemAppearance() {
  AssertOwnerThread(State());
  ReadAppearanceInto(State());
  RebuildPublished();
}

void SetUiScale(float scale) {
  if (!(scale < 2.0f)) scale = 2.0f;  // also catches not-a-number
  if (scale < 0.75f) scale = 0.75f;
  ThemeState& state = State();
  AssertOwnerThread(state);
  state.scale = scale;
  ScaleThemeMetrics(state.designed, state.published, scale);
}

float UiScale() { return State().scale; }

std::u16string FormatScalePercent(float scale) {
  double v = static_cast<double>(scale) * 100.0 + 0.5;
  if (std::isnan(v)) v = 0.0;
  // Keeps the conversion defined for any float.
  v = std::clamp(v, -9.0e18, 9.0e18);
  auto n = static_cast<std::int64_t>(v);  // truncates toward zero
  std::uint64_t magnitude = n < 0 ? static_cast<std::uint64_t>(-(n + 1)) + 1 : static_cast<std::uint64_t>(n);
  std::u16string digits;
  do {
    digits.insert(digits.begin(), static_cast<char16_t>(u'0' + magnitude % 10));
    magnitude /= 10;
  } while (magnitude != 0);
  return (n < 0 ? u"-" : u"") + digits + u"%";
}

bool IsHighContrast() { return State().highContrast; }
bool ClientAreaAnimationEnabled() { return State().animations; }

int AddThemeListener(std::function<void()> callback) {
  if (!callback) return 0;
  ThemeState& state = State();
  AssertOwnerThread(state);
  int id = state.nextListenerId++;
  state.listeners.emplace_back(id, std::move(callback));
  return id;
}

void RemoveThemeListener(int id) {
  if (id == 0) return;
  AssertOwnerThread(State());
  auto& listeners = State().listeners;
  listeners.erase(
      std::remove_if(listeners.begin(), listeners.end(), [id](const auto& entry) { return entry.first == id; }),
      listeners.end());
}

std::uint64_t ThemeRevision() { return State().revision.load(); }

Color HighContrastSystemColor(SystemColor color) {
  // One palette in the manner of a black high-contrast desktop theme. There
  // is no system palette to ask; scroll-bar thumbs are white so they stand out
  // on the black window.
  struct Entry {
    SystemColor color;
    std::uint32_t rgb;
  };
  static constexpr Entry kPalette[] = {
      {SystemColor::Window, 0x000000},          {SystemColor::Menu, 0x000000},
      {SystemColor::HotLight, 0xFFFF00},        {SystemColor::Highlight, 0x1AEBFF},
      {SystemColor::WindowText, 0xFFFFFF},      {SystemColor::GrayText, 0x3FF23F},
      {SystemColor::HighlightText, 0x000000},   {SystemColor::ScrollBar, 0xFFFFFF},
      {SystemColor::InactiveCaption, 0x000000}, {SystemColor::InactiveCaptionText, 0xFFFFFF},
  };
  for (const Entry& entry : kPalette) {
    if (entry.color == color) {
      return Color{static_cast<float>((entry.rgb >> 16) & 0xFF) / 255.0f,
                   static_cast<float>((entry.rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(entry.rgb & 0xFF) / 255.0f,
                   1.0f};
    }
  }
  return Color{0.0f, 0.0f, 0.0f, 1.0f};
}

}  // namespace qz::ui
