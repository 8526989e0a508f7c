#pragma once
// The program's progress on the desktop's launcher: what a window's
// taskbar progress (TopLevelWindow::SetTaskbarProgress) shows, and where it
// goes. On Linux desktops that is the launcher-entry API: the signal
// com.canonical.Unity.LauncherEntry.Update on the session bus, naming the
// program by its desktop file ("application://<app id>.desktop") and
// carrying "progress" (0..1) and "progress-visible". Docks and panels that
// follow it (Ubuntu's dock, KDE's task manager, Plank) draw the bar.
//
// Without a session bus nothing is sent and nothing fails.
//
// Thread: any; one launcher entry per process, its sends serialised.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace qz::platform {

struct LauncherProgress {
  double progress = 0.0;
  bool visible = false;
};

// What a window's taskbar state (0 none, 1 normal, 2 paused, 3 error,
// 4 indeterminate) and value (0..1) show: the value for the three states
// that have one; nothing otherwise (the launcher has no indeterminate
// bar).
LauncherProgress LauncherProgressFor(std::int32_t state, float value);

// Where the program's progress goes.
class LauncherEntry {
 public:
  virtual ~LauncherEntry() = default;
  virtual void Update(const LauncherProgress& progress) = 0;
};

// The launcher-entry signal on a D-Bus bus (sd-bus): the session bus, or
// the bus at `busAddress` when one is given. The connection is made on the
// first update and kept; when it cannot be made, updates do nothing. A send
// waits at most 200 ms for the bus to take the signal.
class BusLauncherEntry final : public LauncherEntry {
 public:
  explicit BusLauncherEntry(std::string appUri, std::string busAddress = {});
  ~BusLauncherEntry() override;
  BusLauncherEntry(const BusLauncherEntry&) = delete;
  BusLauncherEntry& operator=(const BusLauncherEntry&) = delete;

  void Update(const LauncherProgress& progress) override;

 private:
  struct Connection;
  std::mutex mutex_;
  std::string appUri_;
  std::string busAddress_;
  std::unique_ptr<Connection> connection_;
};

// The program's desktop file as the launcher names it:
// "application://<app id>.desktop".
std::string LauncherAppUri();
// The object path the signal comes from: one per program
// ("/com/canonical/unity/launcherentry/<number>").
std::string LauncherEntryPath(std::string_view appUri);

// The process's launcher entry: the session bus's for LauncherAppUri(),
// made on first use, unless one was installed. InstallLauncherEntry
// replaces it (null brings back the session bus's) and returns the
// previous one; tests install their own.
std::shared_ptr<LauncherEntry> InstallLauncherEntry(std::shared_ptr<LauncherEntry> entry);
std::shared_ptr<LauncherEntry> ProcessLauncherEntry();

}  // namespace qz::platform
