#include "foundation/theme_state.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "testing/test_support.h"

extern char** environ;

namespace qz::ui {
namespace {

namespace fs = std::filesystem;

using namespace qz::test;

// No session bus can be reached while this lives.
struct NoSessionBus {
  ScopedEnv address{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qz-test/bus"};
  ScopedEnv runtime{"XDG_RUNTIME_DIR", "/nonexistent/qz-test"};
  ScopedEnv scheme{"QZI_TEST_COLOR_SCHEME", nullptr};
};

void ExpectColorNear(const Color& actual, const Color& expected, const char* what) {
  EXPECT_NEAR(actual.r, expected.r, 1e-6) << what;
  EXPECT_NEAR(actual.g, expected.g, 1e-6) << what;
  EXPECT_NEAR(actual.b, expected.b, 1e-6) << what;
  EXPECT_NEAR(actual.a, expected.a, 1e-6) << what;
}

// Theme state is process-wide: every test leaves it dark, at scale 1, without
// high contrast.
class ThemeStateTest : public ::testing::Test {
 protected:
  void TearDown() override {
    NoSessionBus noBus;
    EXPECT_TRUE(SetTheme("dark"));
    ApplyTheme(DarkTheme());
    SetUiScale(1.0f);
    if (IsHighContrast()) RefreshSystemAppearance();
  }
};

TEST_F(ThemeStateTest, SetThemeAppliesCatalogEntriesOnce) {
  int calls = 0;
  int id = AddThemeListener([&] { ++calls; });
  std::uint64_t start = ThemeRevision();
  struct Step {
    const char* id;
    bool result;
    const char* currentAfter;
    int notifications;  // total so far
  };
  const Step steps[] = {
      {"dark", true, "dark", 0},  // already current: nothing applied
      {"zen", true, "zen", 1},   {"zen", true, "zen", 1},    {"Zen", false, "zen", 1},
      {"", false, "zen", 1},     {"dark ", false, "zen", 1}, {"light", true, "light", 2},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(SetTheme(step.id), step.result) << step.id;
    EXPECT_EQ(CurrentThemeId(), step.currentAfter) << step.id;
    EXPECT_EQ(calls, step.notifications) << step.id;
    EXPECT_EQ(ThemeRevision() - start, static_cast<std::uint64_t>(step.notifications)) << step.id;
  }
  ExpectColorNear(CurrentTheme().background, LightTheme().background, "light background");
  RemoveThemeListener(id);
}

TEST_F(ThemeStateTest, UiScaleIsClampedAndScalesPublishedLengthsOnly) {
  struct Case {
    float given;
    float stored;
  };
  const Case cases[] = {
      {3.0f, 2.0f},
      {0.5f, 0.75f},
      {2.0f, 2.0f},
      {0.75f, 0.75f},
      {1.25f, 1.25f},
      {std::numeric_limits<float>::quiet_NaN(), 2.0f},
      {std::numeric_limits<float>::infinity(), 2.0f},
      {-std::numeric_limits<float>::infinity(), 0.75f},
      {-1.0f, 0.75f},
  };
  int calls = 0;
  int id = AddThemeListener([&] { ++calls; });
  std::uint64_t start = ThemeRevision();
  for (const Case& c : cases) {
    SetUiScale(c.given);
    EXPECT_EQ(UiScale(), c.stored) << c.given;
    EXPECT_FLOAT_EQ(CurrentTheme().fontSize, 13.0f * c.stored) << c.given;
  }
  SetUiScale(1.5f);
  EXPECT_FLOAT_EQ(CurrentTheme().fontSize, 19.5f);
  EXPECT_EQ(DesignedTheme().fontSize, 13.0f);
  EXPECT_FLOAT_EQ(CurrentTheme().settingsLabelFraction, 0.46f);
  EXPECT_EQ(CurrentTheme().hoverDuration, 90.0f);
  // The caller relayouts; listeners are not told.
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(ThemeRevision(), start);
  RemoveThemeListener(id);
}

TEST_F(ThemeStateTest, ApplyThemeKeepsScaleAndNotifies) {
  SetUiScale(2.0f);
  Theme custom = ZenTheme();
  custom.fontSize = 10.0f;
  custom.accent = Color{0.1f, 0.2f, 0.3f, 1.0f};
  std::uint64_t start = ThemeRevision();
  ApplyTheme(custom);
  EXPECT_EQ(ThemeRevision(), start + 1);
  EXPECT_EQ(DesignedTheme().fontSize, 10.0f);
  EXPECT_EQ(CurrentTheme().fontSize, 20.0f);
  ExpectColorNear(CurrentTheme().accent, custom.accent, "accent");
}

TEST(ThemeScaleTextTest, FormatsWholePercent) {
  struct Case {
    float scale;
    std::u16string_view text;
  };
  const Case cases[] = {
      {1.25f, u"125%"}, {0.754f, u"75%"}, {1.0f, u"100%"}, {0.0f, u"0%"},
      {-0.5f, u"-49%"}, {2.0f, u"200%"},  {0.006f, u"1%"}, {std::numeric_limits<float>::quiet_NaN(), u"0%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatScalePercent(c.scale), c.text) << c.scale;
  }
  // Huge values stay defined.
  std::u16string huge = FormatScalePercent(std::numeric_limits<float>::max());
  EXPECT_EQ(huge.back(), u'%');
  EXPECT_EQ(FormatScalePercent(-std::numeric_limits<float>::infinity()).substr(0, 1), u"-");
}

TEST_F(ThemeStateTest, ListenersRunInOrderOnASnapshot) {
  EXPECT_EQ(AddThemeListener(nullptr), 0);
  std::vector<int> order;
  int second = 0;
  int added = 0;
  int first = AddThemeListener([&] {
    order.push_back(1);
    // Removing a later listener and adding a new one during a notification
    // changes the next round, not this one.
    RemoveThemeListener(second);
    if (!added) added = AddThemeListener([&] { order.push_back(3); });
  });
  second = AddThemeListener([&] { order.push_back(2); });
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first);
  ApplyTheme(DarkTheme());
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_GT(added, second);
  order.clear();
  ApplyTheme(DarkTheme());
  EXPECT_EQ(order, (std::vector<int>{1, 3}));
  RemoveThemeListener(0);
  RemoveThemeListener(123456);
  RemoveThemeListener(first);
  RemoveThemeListener(added);
  order.clear();
  ApplyTheme(DarkTheme());
  EXPECT_TRUE(order.empty());
  // Ids are never reused.
  int again = AddThemeListener([] {});
  EXPECT_GT(again, added);
  RemoveThemeListener(again);
}

TEST_F(ThemeStateTest, WithoutSessionBusDefaultsHold) {
  NoSessionBus noBus;
  EXPECT_EQ(SystemColorScheme(), 0);
  std::uint64_t start = ThemeRevision();
  RefreshSystemAppearance();
  EXPECT_FALSE(IsHighContrast());
  EXPECT_TRUE(ClientAreaAnimationEnabled());
  EXPECT_EQ(ThemeRevision(), start + 1);
  ExpectColorNear(CurrentTheme().accent, DarkTheme().accent, "accent");
}

TEST(ThemeSchemeTest, EnvironmentOverrideDecidesWithoutBus) {
  NoSessionBus noBus;
  struct Case {
    const char* value;
    int scheme;
  };
  const Case cases[] = {
      {"dark", 1}, {"light", 2}, {"Light", 0}, {"DARK", 0}, {"none", 0}, {"", 0}, {nullptr, 0},
  };
  for (const Case& c : cases) {
    ScopedEnv env("QZI_TEST_COLOR_SCHEME", c.value);
    EXPECT_EQ(SystemColorScheme(), c.scheme) << (c.value ? c.value : "(unset)");
  }
}

TEST(ThemeSchemeTest, ResolveThemeIdFollowsPreferredScheme) {
  // The scheme is read once per process; this is the only test that asks.
  NoSessionBus noBus;
  ScopedEnv env("QZI_TEST_COLOR_SCHEME", "light");
  EXPECT_EQ(ResolveThemeId("dark"), "light");
  EXPECT_EQ(ResolveThemeId(""), "light");
  EXPECT_EQ(ResolveThemeId("zen"), "light");
  // Cached: a later change of the variable does not count.
  ScopedEnv later("QZI_TEST_COLOR_SCHEME", "dark");
  EXPECT_EQ(ResolveThemeId("zen"), "light");
}

// ---- A settings portal on a private session bus ---------------------------------

class FakePortal {
 public:
  struct Value {
    char type;  // 'u' or 'b'
    std::uint32_t number;
  };

  ~FakePortal() { Stop(); }

  // Starts dbus-daemon and the portal object; false when that cannot be done
  // here (no dbus-daemon).
  bool Start(const fs::path& dir) {
    fs::path config = dir / "bus.conf";
    std::ofstream(config) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                             " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig>\n  <type>session</type>\n  <listen>unix:path="
                          << (dir / "bus").string()
                          << "</listen>\n  <auth>EXTERNAL</auth>\n  <policy context=\"default\">\n"
                             "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                             "    <allow eavesdrop=\"true\"/>\n    <allow own=\"*\"/>\n  </policy>\n</busconfig>\n";
    int out[2];
    if (pipe(out) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string configArg = "--config-file=" + config.string();
    char* argv[] = {const_cast<char*>("dbus-daemon"), configArg.data(), const_cast<char*>("--nofork"),
                    const_cast<char*>("--print-address"), nullptr};
    int rc = posix_spawnp(&daemon_, "dbus-daemon", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (rc != 0) {
      daemon_ = 0;
      close(out[0]);
      return false;
    }
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(out[0]);
    if (line.empty()) return false;
    address_ = line;

    std::promise<bool> ready;
    std::future<bool> started = ready.get_future();
    server_ = std::thread([this, &ready] { Serve(ready); });
    return started.get();
  }

  void Stop() {
    stop_ = true;
    if (server_.joinable()) server_.join();
    if (daemon_ > 0) {
      kill(daemon_, SIGTERM);
      waitpid(daemon_, nullptr, 0);
      daemon_ = 0;
    }
  }

  const std::string& Address() const { return address_; }

  void Set(const std::string& nameSpace, const std::string& key, std::optional<Value> value) {
    std::lock_guard<std::mutex> guard(lock_);
    if (value) {
      values_[{nameSpace, key}] = *value;
    } else {
      values_.erase({nameSpace, key});
    }
  }
  // Portals before ReadOne answer only Read, with the value wrapped twice.
  void SetReadOneSupported(bool supported) { readOne_ = supported; }

 private:
  void Serve(std::promise<bool>& ready) {
    sd_bus* bus = nullptr;
    bool ok = sd_bus_new(&bus) >= 0 && sd_bus_set_address(bus, address_.c_str()) >= 0 &&
              sd_bus_set_bus_client(bus, 1) >= 0 && sd_bus_start(bus) >= 0 &&
              sd_bus_request_name(bus, "org.freedesktop.portal.Desktop", 0) >= 0 &&
              sd_bus_add_object(bus, nullptr, "/org/freedesktop/portal/desktop", &Handle, this) >= 0;
    ready.set_value(ok);
    while (ok && !stop_) {
      int r = sd_bus_process(bus, nullptr);
      if (r < 0) break;
      if (r > 0) continue;
      sd_bus_wait(bus, 20000);
    }
    if (bus) sd_bus_flush_close_unref(bus);
  }

  static int Handle(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* self = static_cast<FakePortal*>(userdata);
    if (!sd_bus_message_is_method_call(m, "org.freedesktop.portal.Settings", nullptr)) return 0;
    std::string member = sd_bus_message_get_member(m);
    bool read = member == "Read";
    if (!read && !(member == "ReadOne" && self->readOne_)) {
      return sd_bus_reply_method_errorf(m, SD_BUS_ERROR_UNKNOWN_METHOD, "no method %s", member.c_str());
    }
    const char* nameSpace = nullptr;
    const char* key = nullptr;
    if (sd_bus_message_read(m, "ss", &nameSpace, &key) < 0) return -EINVAL;
    std::optional<Value> value;
    {
      std::lock_guard<std::mutex> guard(self->lock_);
      auto it = self->values_.find({nameSpace, key});
      if (it != self->values_.end()) value = it->second;
    }
    if (!value) {
      return sd_bus_reply_method_errorf(m, "org.freedesktop.portal.Error.NotFound", "no setting %s %s", nameSpace, key);
    }
    sd_bus_message* reply = nullptr;
    if (sd_bus_message_new_method_return(m, &reply) < 0) return -ENOMEM;
    const char signature[2] = {value->type, '\0'};
    if (read) sd_bus_message_open_container(reply, 'v', "v");
    sd_bus_message_open_container(reply, 'v', signature);
    if (value->type == 'b') {
      int flag = value->number != 0;
      sd_bus_message_append_basic(reply, 'b', &flag);
    } else {
      sd_bus_message_append_basic(reply, 'u', &value->number);
    }
    sd_bus_message_close_container(reply);
    if (read) sd_bus_message_close_container(reply);
    int r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r < 0 ? r : 1;
  }

  pid_t daemon_ = 0;
  std::string address_;
  std::thread server_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> readOne_{true};
  std::mutex lock_;
  std::map<std::pair<std::string, std::string>, Value> values_;
};

constexpr const char* kAppearance = "org.freedesktop.appearance";
constexpr const char* kInterface = "org.gnome.desktop.interface";

class ThemePortalTest : public ThemeStateTest {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir_.empty());
    ASSERT_TRUE(portal_.Start(dir_)) << "no private session bus: dbus-daemon did not start (scripts/setup installs it)";
    address_.emplace("DBUS_SESSION_BUS_ADDRESS", portal_.Address().c_str());
    scheme_.emplace("QZI_TEST_COLOR_SCHEME", nullptr);
  }

  void TearDown() override {
    if (address_) {
      // Leave the desktop defaults behind before the bus goes away.
      portal_.Set(kAppearance, "contrast", FakePortal::Value{'u', 0});
      portal_.Set(kInterface, "enable-animations", FakePortal::Value{'b', 1});
      RefreshSystemAppearance();
    }
    ThemeStateTest::TearDown();
    portal_.Stop();
    scheme_.reset();
    address_.reset();
  }

  TempFolder folder_{"qz-portal"};
  const fs::path dir_ = folder_.path();
  FakePortal portal_;
  std::optional<ScopedEnv> address_;
  std::optional<ScopedEnv> scheme_;
};

TEST_F(ThemePortalTest, ColorSchemeComesFromPortal) {
  struct Case {
    bool readOne;
    std::optional<std::uint32_t> value;  // none: the portal lacks the key
    int scheme;
  };
  const Case cases[] = {
      {true, 1, 1},
      {true, 2, 2},
      {true, 0, 0},
      {true, 7, 0},
      {false, 1, 1},
      {false, 2, 2},  // older portal: Read with a nested variant
      {true, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    portal_.SetReadOneSupported(c.readOne);
    portal_.Set(kAppearance, "color-scheme",
                c.value ? std::optional<FakePortal::Value>({'u', *c.value}) : std::nullopt);
    EXPECT_EQ(SystemColorScheme(), c.scheme) << c.readOne << " " << c.value.value_or(99);
  }
}

TEST_F(ThemePortalTest, OverrideVariableSkipsPortal) {
  portal_.Set(kAppearance, "color-scheme", FakePortal::Value{'u', 1});
  struct Case {
    const char* value;
    int scheme;
  };
  const std::string tooLong(32, 'x');
  const Case cases[] = {
      {"light", 2},
      {"Light", 0},  // not the word: no preference, and the desktop is not asked
      {"", 1},       // empty: the desktop decides
      {tooLong.c_str(), 1},
  };
  for (const Case& c : cases) {
    ScopedEnv env("QZI_TEST_COLOR_SCHEME", c.value);
    EXPECT_EQ(SystemColorScheme(), c.scheme) << c.value;
  }
}

TEST_F(ThemePortalTest, HighContrastPublishesFixedPalette) {
  portal_.Set(kAppearance, "contrast", FakePortal::Value{'u', 1});
  SetUiScale(1.5f);
  std::uint64_t start = ThemeRevision();
  RefreshSystemAppearance();
  ASSERT_TRUE(IsHighContrast());
  EXPECT_EQ(ThemeRevision(), start + 1);

  const Color highlight = HighContrastSystemColor(SystemColor::Highlight);
  auto expectHighContrast = [&](const char* when) {
    const Theme& t = CurrentTheme();
    ExpectColorNear(t.accent, highlight, when);
    ExpectColorNear(t.controlAccent, highlight, when);
    ExpectColorNear(t.accentHover, highlight, when);
    ExpectColorNear(t.accentPressed, highlight, when);
    ExpectColorNear(t.background, HighContrastSystemColor(SystemColor::Window), when);
    ExpectColorNear(t.text, HighContrastSystemColor(SystemColor::WindowText), when);
    EXPECT_EQ(t.dangerTint.a, 1.0f) << when;
    EXPECT_FLOAT_EQ(t.mutedOpacity, 0.65f) << when;
    EXPECT_FLOAT_EQ(t.strongOpacity, 1.0f) << when;
    EXPECT_FLOAT_EQ(t.fontSize, 19.5f) << when;
  };
  expectHighContrast("after refresh");
  ExpectColorNear(DesignedTheme().accent, DarkTheme().accent, "designed accent");

  // A theme change while high contrast is on keeps the system colours.
  ASSERT_TRUE(SetTheme("light"));
  EXPECT_EQ(ThemeRevision(), start + 2);
  expectHighContrast("after theme change");
  ExpectColorNear(DesignedTheme().accent, LightTheme().accent, "designed light accent");

  // Scaling keeps them too.
  SetUiScale(1.0f);
  ExpectColorNear(CurrentTheme().accent, highlight, "after scaling");
  EXPECT_FLOAT_EQ(CurrentTheme().fontSize, 13.0f);

  portal_.Set(kAppearance, "contrast", FakePortal::Value{'u', 0});
  RefreshSystemAppearance();
  EXPECT_FALSE(IsHighContrast());
  ExpectColorNear(CurrentTheme().accent, LightTheme().accent, "after high contrast off");
  EXPECT_FLOAT_EQ(CurrentTheme().mutedOpacity, 0.35f);
}

TEST_F(ThemePortalTest, AnimationSettingIsKeptWhenUnreadable) {
  Theme theme = DarkTheme();
  theme.glowDim = Color{0.0f, 0.0f, 0.0f, 0.0f};
  theme.glowBright = Color{1.0f, 1.0f, 1.0f, 1.0f};
  struct Step {
    std::optional<std::uint32_t> enabled;  // none: the portal lacks the key
    bool flag;
  };
  const Step steps[] = {{0, false}, {std::nullopt, false}, {1, true}, {std::nullopt, true}};
  for (const Step& step : steps) {
    portal_.Set(kInterface, "enable-animations",
                step.enabled ? std::optional<FakePortal::Value>({'b', *step.enabled}) : std::nullopt);
    RefreshSystemAppearance();
    EXPECT_EQ(ClientAreaAnimationEnabled(), step.flag);
    // Quarter cycle: 0.60 while animating, the fixed 0.28 otherwise.
    EXPECT_NEAR(GlowColor(theme, 0.7).r, step.flag ? 0.60f : 0.28f, 1e-6);
  }
}

#if QZ_CHECKS
TEST_F(ThemeStateTest, ChangesFromAnotherThreadStop) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  SetUiScale(UiScale());  // this thread changes the theme
  const auto elsewhere = [](auto change) { std::thread(change).join(); };
  EXPECT_DEATH(elsewhere([] { ApplyTheme(DarkTheme()); }), "off the thread that owns this object");
  EXPECT_DEATH(elsewhere([] { SetUiScale(1.5f); }), "off the thread that owns this object");
  EXPECT_DEATH(elsewhere([] { static_cast<void>(AddThemeListener([] {})); }), "off the thread that owns this object");
}
#endif

}  // namespace
}  // namespace qz::ui
