#include "platform/taskbar_progress.h"

#include <systemd/sd-bus.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <mutex>
#include <utility>

#include "foundation/app_folders.h"
#include "foundation/hash.h"
#include "foundation/utf.h"

namespace qz::platform {

namespace {

constexpr char kInterface[] = "com.canonical.Unity.LauncherEntry";
constexpr char kPathPrefix[] = "/com/canonical/unity/launcherentry/";
constexpr std::chrono::milliseconds kSendTimeout{200};

std::mutex& EntryMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<LauncherEntry>& InstalledEntry() {
  static std::shared_ptr<LauncherEntry> entry;
  return entry;
}

// The signal: the program's URI and the changed properties.
int AppendUpdate(sd_bus_message* message, const std::string& appUri, const LauncherProgress& progress) {
  int r = sd_bus_message_append(message, "s", appUri.c_str());
  if (r >= 0) r = sd_bus_message_open_container(message, SD_BUS_TYPE_ARRAY, "{sv}");
  if (r >= 0) r = sd_bus_message_append(message, "{sv}", "progress", "d", progress.progress);
  if (r >= 0) r = sd_bus_message_append(message, "{sv}", "progress-visible", "b", progress.visible ? 1 : 0);
  if (r >= 0) r = sd_bus_message_close_container(message);
  return r;
}

}  // namespace

LauncherProgress LauncherProgressFor(std::int32_t state, float value) {
  const bool withValue = state == 1 || state == 2 || state == 3;
  if (!withValue) return {};
  return {std::isfinite(value) ? std::clamp(static_cast<double>(value), 0.0, 1.0) : 0.0, true};
}

std::string LauncherAppUri() { return "application://" + WideToUtf8(ui::DefaultAppDescriptor().appId) + ".desktop"; }

std::string LauncherEntryPath(std::string_view appUri) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, Fnv1a64(appUri) & 0xffffffffu).ptr;
  return std::string(kPathPrefix) + std::string(digits, end);
}

// The bus connection, or none after a failed attempt (never retried).
struct BusLauncherEntry::Connection {
  sd_bus* bus = nullptr;
  ~Connection() {
    if (bus) sd_bus_flush_close_unref(bus);
  }
};

BusLauncherEntry::BusLauncherEntry(std::string appUri, std::string busAddress)
    : appUri_(std::move(appUri)), busAddress_(std::move(busAddress)) {}

BusLauncherEntry::~BusLauncherEntry() = default;

void BusLauncherEntry::Update(const LauncherProgress& progress) {
  std::lock_guard lock(mutex_);
  if (!connection_) {
    connection_ = std::make_unique<Connection>();
    sd_bus* bus = nullptr;
    if (busAddress_.empty()) {
      if (sd_bus_open_user(&bus) < 0) bus = nullptr;
    } else if (sd_bus_new(&bus) >= 0) {
      if (sd_bus_set_address(bus, busAddress_.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
          sd_bus_start(bus) < 0) {
        bus = sd_bus_unref(bus);
      }
    } else {
      bus = nullptr;
    }
    connection_->bus = bus;
  }
  sd_bus* bus = connection_->bus;
  if (!bus) return;
  const std::string path = LauncherEntryPath(appUri_);
  sd_bus_message* message = nullptr;
  if (sd_bus_message_new_signal(bus, &message, path.c_str(), kInterface, "Update") < 0) return;
  if (AppendUpdate(message, appUri_, progress) >= 0) sd_bus_send(bus, message, nullptr);
  sd_bus_message_unref(message);
  // The signal leaves once the bus has taken the connection: a short,
  // bounded wait, processing what the bus sends meanwhile.
  const auto deadline = std::chrono::steady_clock::now() + kSendTimeout;
  for (;;) {
    std::uint64_t queued = 0;
    if (sd_bus_get_n_queued_write(bus, &queued) < 0 || queued == 0) break;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    const int r = sd_bus_process(bus, nullptr);
    if (r < 0) break;
    if (r > 0) continue;
    const auto remaining = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count();
    if (sd_bus_wait(bus, static_cast<std::uint64_t>(std::max<std::int64_t>(remaining, 1))) < 0) break;
  }
}

std::shared_ptr<LauncherEntry> InstallLauncherEntry(std::shared_ptr<LauncherEntry> entry) {
  std::lock_guard lock(EntryMutex());
  return std::exchange(InstalledEntry(), std::move(entry));
}

std::shared_ptr<LauncherEntry> ProcessLauncherEntry() {
  std::lock_guard lock(EntryMutex());
  std::shared_ptr<LauncherEntry>& entry = InstalledEntry();
  if (!entry) entry = std::make_shared<BusLauncherEntry>(LauncherAppUri());
  return entry;
}

}  // namespace qz::platform
