// The taskbar progress on the desktop's launcher: what each window state
// shows, the names the launcher knows the program by, the window handing
// its progress to the process's launcher entry, and the D-Bus signal as a
// listener on a private bus receives it.
#include "platform/taskbar_progress.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <systemd/sd-bus.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/top_level_window.h"

namespace qz::platform {
namespace {

TEST(TaskbarProgressTest, EachStateShowsItsValueOrNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    std::int32_t state;
    float value;
    double progress;
    bool visible;
  } cases[] = {
      {0, 0.5f, 0.0, false},  // none
      {1, 0.25f, 0.25, true}, {2, 0.5f, 0.5, true},
      {3, 1.0f, 1.0, true},   {4, 0.5f, 0.0, false},  // indeterminate: the launcher has no such bar
      {1, 7.0f, 1.0, true},   {1, -1.0f, 0.0, true},
      {1, nan, 0.0, true},    {9, 0.5f, 0.0, false},
  };
  for (const auto& c : cases) {
    const LauncherProgress progress = LauncherProgressFor(c.state, c.value);
    EXPECT_DOUBLE_EQ(progress.progress, c.progress) << c.state << " " << c.value;
    EXPECT_EQ(progress.visible, c.visible) << c.state << " " << c.value;
  }
}

TEST(TaskbarProgressTest, TheLauncherKnowsTheProgramByItsDesktopFile) {
  const std::string uri = LauncherAppUri();
  EXPECT_EQ(uri, "application://Brindlekit.desktop");
  const std::string path = LauncherEntryPath(uri);
  const std::string prefix = "/com/canonical/unity/launcherentry/";
  ASSERT_GT(path.size(), prefix.size());
  EXPECT_EQ(path.substr(0, prefix.size()), prefix);
  EXPECT_EQ(path.find_first_not_of("0123456789", prefix.size()), std::string::npos) << path;
  EXPECT_EQ(LauncherEntryPath(uri), path) << "one path per program";
  EXPECT_NE(LauncherEntryPath("application://other.desktop"), path);
}

class RecordingEntry : public LauncherEntry {
 public:
  void Update(const LauncherProgress& progress) override { updates.push_back(progress); }
  std::vector<LauncherProgress> updates;
};

TEST(TaskbarProgressTest, AWindowShowsItsProgressOnTheLauncher) {
  auto recorder = std::make_shared<RecordingEntry>();
  const std::shared_ptr<LauncherEntry> previous = InstallLauncherEntry(recorder);
  ui::TopLevelWindow window;
  window.SetTaskbarProgress(1, 0.5f);
  window.SetTaskbarProgress(1, 0.5002f);  // no change
  window.SetTaskbarProgress(2, 0.75f);
  window.SetTaskbarProgress(0, 0.0f);
  InstallLauncherEntry(previous);
  ASSERT_EQ(recorder->updates.size(), 3u);
  EXPECT_DOUBLE_EQ(recorder->updates[0].progress, 0.5);
  EXPECT_TRUE(recorder->updates[0].visible);
  EXPECT_DOUBLE_EQ(recorder->updates[1].progress, 0.75);
  EXPECT_FALSE(recorder->updates[2].visible);
}

TEST(TaskbarProgressTest, WithoutABusNothingIsSent) {
  BusLauncherEntry entry(LauncherAppUri(), "unix:path=/nonexistent/qz-no-bus");
  entry.Update({0.5, true});
  entry.Update({0.0, false});
  SUCCEED() << "no bus, no failure";
}

// A private session bus for the test: dbus-daemon, stopped at the end.
class PrivateBus {
 public:
  PrivateBus() {
    FILE* out = popen("dbus-daemon --session --fork --nosyslog --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!out) return;
    char line[512];
    if (std::fgets(line, sizeof line, out)) address_ = Trim(line);
    if (std::fgets(line, sizeof line, out)) pid_ = static_cast<pid_t>(std::strtol(line, nullptr, 10));
    pclose(out);
  }
  ~PrivateBus() {
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  const std::string& Address() const { return address_; }

 private:
  static std::string Trim(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
  }
  std::string address_;
  pid_t pid_ = 0;
};

struct ReceivedUpdate {
  bool received = false;
  std::string path;
  std::string uri;
  double progress = -1.0;
  int visible = -1;
};

int OnUpdate(sd_bus_message* message, void* userdata, sd_bus_error*) {
  auto& update = *static_cast<ReceivedUpdate*>(userdata);
  update.received = true;
  update.path = sd_bus_message_get_path(message);
  const char* uri = nullptr;
  if (sd_bus_message_read(message, "s", &uri) < 0) return 0;
  update.uri = uri;
  if (sd_bus_message_enter_container(message, SD_BUS_TYPE_ARRAY, "{sv}") < 0) return 0;
  while (sd_bus_message_enter_container(message, SD_BUS_TYPE_DICT_ENTRY, "sv") > 0) {
    const char* key = nullptr;
    sd_bus_message_read(message, "s", &key);
    const std::string name = key ? key : "";
    if (name == "progress") {
      sd_bus_message_read(message, "v", "d", &update.progress);
    } else if (name == "progress-visible") {
      sd_bus_message_read(message, "v", "b", &update.visible);
    } else {
      sd_bus_message_skip(message, "v");
    }
    sd_bus_message_exit_container(message);
  }
  return 0;
}

TEST(TaskbarProgressTest, TheUpdateSignalReachesTheBus) {
  PrivateBus bus;
  ASSERT_FALSE(bus.Address().empty()) << "dbus-daemon is not installed (scripts/setup installs it)";
  sd_bus* listener = nullptr;
  ASSERT_GE(sd_bus_new(&listener), 0);
  ASSERT_GE(sd_bus_set_address(listener, bus.Address().c_str()), 0);
  ASSERT_GE(sd_bus_set_bus_client(listener, 1), 0);
  ASSERT_GE(sd_bus_start(listener), 0);
  ReceivedUpdate update;
  ASSERT_GE(
      sd_bus_add_match(listener, nullptr, "type='signal',interface='com.canonical.Unity.LauncherEntry',member='Update'",
                       OnUpdate, &update),
      0);
  // The match is in place once the bus answered a call.
  const char* unique = nullptr;
  ASSERT_GE(sd_bus_get_unique_name(listener, &unique), 0);

  const std::string uri = LauncherAppUri();
  BusLauncherEntry entry(uri, bus.Address());
  entry.Update({0.25, true});
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!update.received && std::chrono::steady_clock::now() < deadline) {
    if (sd_bus_process(listener, nullptr) > 0) continue;
    sd_bus_wait(listener, 100'000);
  }
  sd_bus_flush_close_unref(listener);
  ASSERT_TRUE(update.received);
  EXPECT_EQ(update.path, LauncherEntryPath(uri));
  EXPECT_EQ(update.uri, uri);
  EXPECT_DOUBLE_EQ(update.progress, 0.25);
  EXPECT_EQ(update.visible, 1);
}

}  // namespace
}  // namespace qz::platform
