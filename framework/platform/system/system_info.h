#pragma once
// The facts about the machine that crash and diagnostics reports carry in
// their "System" section: the distribution and kernel, architecture,
// computer model, processor, memory, graphics adapters, displays and locale.
// Collected once when the crash reporter is installed; every later report
// reuses the formatted text.
//
// Linux sources: /etc/os-release and uname (system), /sys/class/dmi/id
// (computer), /proc/cpuinfo and sysconf (processor), /proc/meminfo (memory),
// /sys/class/drm (graphics adapters), the environment's locale. Every source
// is optional: one that cannot be read leaves its field empty or 0. This
// layer opens no display: display lines come from the window layer, which
// may append them to the collected record.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace qz::platform {

struct GpuAdapterInfo {
  std::u16string description;
  std::u16string driverVersion;  // empty when not available
  std::uint32_t vendorId = 0;
  std::uint32_t deviceId = 0;
  std::uint64_t dedicatedVideoMemory = 0;  // bytes
  bool softwareAdapter = false;
};

struct DisplayInfo {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t scalePercent = 100;
  std::int32_t refreshHz = 0;  // 0 when the mode cannot be read
  bool primary = false;
};

struct SystemInfo {
  std::u16string osName;
  std::u16string osVersion;
  std::u16string architecture;
  std::u16string computer;
  std::u16string cpuName;
  std::uint32_t physicalCores = 0;  // 0 when they cannot be counted
  std::uint32_t logicalProcessors = 0;
  std::uint64_t physicalMemory = 0;   // bytes
  std::uint64_t availableMemory = 0;  // bytes
  std::vector<GpuAdapterInfo> gpus;
  std::vector<DisplayInfo> displays;
  std::u16string locale;
};

// Where the facts are read: the file system root (tests point it at a
// fixture tree holding etc/, proc/ and sys/) and uname's answers (empty:
// asked from the running kernel).
struct SystemSources {
  std::filesystem::path root = "/";
  std::string machine;
  std::string kernelRelease;
};

// The running machine, with what the installed extender adds (the window
// layer's displays).
[[nodiscard]] SystemInfo CollectSystemInfo();
// Only what the sources say (no extender).
[[nodiscard]] SystemInfo CollectSystemInfo(const SystemSources& sources);

// Adds facts this layer cannot see (displays); installed once at start-up
// by the window layer's backend, empty removes it. Runs on the thread that
// collects.
using SystemFactsExtender = std::function<void(SystemInfo&)>;
void SetSystemFactsExtender(SystemFactsExtender extender);

// The architecture line from uname's machine name ("x86_64" -> "x64",
// "aarch64" -> "arm64"); when this process was built for another one,
// " running a <process architecture> process" follows.
[[nodiscard]] std::u16string ArchitectureText(std::string_view machine);

// One line per non-empty value, each "  <label>: <value>\n".
[[nodiscard]] std::u16string FormatSystemSection(const SystemInfo& info);
// "%.1f GB" of bytes / 2^30.
[[nodiscard]] std::u16string FormatGigabytes(std::uint64_t bytes);
// The report field line ("  label: value\n"); nothing for an empty value.
void AppendReportField(std::u16string& out, std::u16string_view label, std::u16string_view value);

}  // namespace qz::platform
