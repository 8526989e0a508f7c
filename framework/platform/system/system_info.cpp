#include "platform/system/system_info.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

#include "foundation/file_io.h"
#include "foundation/i18n.h"
#include "foundation/utf.h"

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

// Every source is a small text file; anything larger is not what we expect.
constexpr std::uint64_t kMaxSourceBytes = 1 << 20;

std::string ReadSource(const fs::path& path) {
  Result<std::string> text = ReadWholeFile(path, kMaxSourceBytes);
  return text ? std::move(text.value()) : std::string();
}

std::string_view Trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string TrimmedSource(const fs::path& path) { return std::string(Trimmed(ReadSource(path))); }

// The value of `key` in a file of KEY=value lines (os-release, uevent); the
// value may be quoted.
std::string AssignmentValue(std::string_view text, std::string_view key) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.size() <= key.size() || line.substr(0, key.size()) != key || line[key.size()] != '=') continue;
    std::string_view value = Trimmed(line.substr(key.size() + 1));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return std::string(value);
  }
  return {};
}

// The value of the first "key : value" line of /proc/cpuinfo or /proc/meminfo.
template <typename Fn>
void ForEachField(std::string_view text, Fn&& fn) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const auto colon = line.find(':');
    if (colon != std::string_view::npos) fn(Trimmed(line.substr(0, colon)), Trimmed(line.substr(colon + 1)));
  }
}

std::uint64_t ParseUnsigned(std::string_view text, int base = 10) {
  if (base == 16 && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return error == std::errc() ? value : 0;
}

std::u16string Wide(std::string_view text) { return Utf8ToWide(text); }

void ReadOs(const SystemSources& sources, SystemInfo& info) {
  std::string release = ReadSource(sources.root / "etc/os-release");
  if (release.empty()) release = ReadSource(sources.root / "usr/lib/os-release");
  std::string name = AssignmentValue(release, "PRETTY_NAME");
  if (name.empty()) name = AssignmentValue(release, "NAME");
  info.osName = name.empty() ? u"Linux" : Wide(name);
  info.osVersion = Wide(sources.kernelRelease);
  info.architecture = ArchitectureText(sources.machine);
}

void ReadComputer(const SystemSources& sources, SystemInfo& info) {
  const fs::path dmi = sources.root / "sys/class/dmi/id";
  const std::string vendor = TrimmedSource(dmi / "sys_vendor");
  const std::string product = TrimmedSource(dmi / "product_name");
  info.computer = Wide(vendor.empty() || product.empty() ? vendor + product : vendor + " " + product);
}

void ReadProcessor(const SystemSources& sources, SystemInfo& info) {
  std::set<std::pair<std::uint64_t, std::uint64_t>> cores;  // (package, core)
  std::uint64_t package = 0;
  std::uint32_t processors = 0;
  ForEachField(ReadSource(sources.root / "proc/cpuinfo"), [&](std::string_view key, std::string_view value) {
    if (key == "processor") {
      ++processors;
      package = 0;
    } else if (key == "model name" && info.cpuName.empty()) {
      info.cpuName = Wide(value);
    } else if (key == "physical id") {
      package = ParseUnsigned(value);
    } else if (key == "core id") {
      cores.emplace(package, ParseUnsigned(value));
    }
  });
  info.physicalCores = static_cast<std::uint32_t>(cores.size());
  info.logicalProcessors = processors;
}

void ReadMemory(const SystemSources& sources, SystemInfo& info) {
  ForEachField(ReadSource(sources.root / "proc/meminfo"), [&](std::string_view key, std::string_view value) {
    const std::uint64_t bytes = ParseUnsigned(value.substr(0, value.find(' '))) * 1024;
    if (key == "MemTotal") info.physicalMemory = bytes;
    if (key == "MemAvailable") info.availableMemory = bytes;
  });
}

// One adapter per DRM card ("card0", not its connectors "card0-HDMI-A-1"):
// the kernel driver names it, the PCI ids identify it.
void ReadGpus(const SystemSources& sources, SystemInfo& info) {
  std::error_code ec;
  std::vector<fs::path> cards;
  for (const auto& entry : fs::directory_iterator(sources.root / "sys/class/drm", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.compare(0, 4, "card") == 0 &&
        name.find_first_not_of("0123456789", 4) == std::string::npos) {
      cards.push_back(entry.path());
    }
  }
  std::sort(cards.begin(), cards.end(), [](const fs::path& a, const fs::path& b) {
    return ParseUnsigned(a.filename().string().substr(4)) < ParseUnsigned(b.filename().string().substr(4));
  });
  for (const fs::path& card : cards) {
    GpuAdapterInfo gpu;
    const std::string driver = AssignmentValue(ReadSource(card / "device/uevent"), "DRIVER");
    gpu.vendorId = static_cast<std::uint32_t>(ParseUnsigned(TrimmedSource(card / "device/vendor"), 16));
    gpu.deviceId = static_cast<std::uint32_t>(ParseUnsigned(TrimmedSource(card / "device/device"), 16));
    if (driver.empty() && gpu.vendorId == 0) continue;
    gpu.description = Wide(driver.empty() ? card.filename().string() : driver);
    info.gpus.push_back(std::move(gpu));
  }
}

std::u16string AsciiNumber(std::uint64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::u16string(buffer, end);
}

std::u16string SignedNumber(std::int64_t value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::u16string(buffer, end);
}

std::u16string Hex4(std::uint32_t value) {
  char buffer[16];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, 16).ptr;
  std::u16string text(buffer, end);
  for (char16_t& c : text) c = (c >= u'a' && c <= u'f') ? static_cast<char16_t>(c - u'a' + u'A') : c;
  if (text.size() < 4) text.insert(0, 4 - text.size(), u'0');
  return text;
}

std::u16string JoinDetails(const std::vector<std::u16string>& details) {
  if (details.empty()) return {};
  std::u16string out = u" (";
  for (std::size_t i = 0; i < details.size(); ++i) {
    if (i > 0) out += u", ";
    out += details[i];
  }
  return out + u")";
}

std::u16string OsLine(const SystemInfo& info) {
  std::u16string line = info.osName;
  if (!info.osVersion.empty()) line += (line.empty() ? u"" : u" ") + info.osVersion;
  return line;
}

std::u16string CpuLine(const SystemInfo& info) {
  std::u16string line = info.cpuName;
  if (info.physicalCores != 0 || info.logicalProcessors != 0) {
    line += (line.empty() ? u"(" : u" (") + AsciiNumber(info.physicalCores) + u" cores, " +
            AsciiNumber(info.logicalProcessors) + u" threads)";
  }
  return line;
}

std::u16string MemoryLine(const SystemInfo& info) {
  if (info.physicalMemory == 0) return {};
  std::u16string line = FormatGigabytes(info.physicalMemory) + u" installed";
  if (info.availableMemory != 0) line += u", " + FormatGigabytes(info.availableMemory) + u" available";
  return line;
}

std::u16string GpuLine(const GpuAdapterInfo& gpu) {
  std::vector<std::u16string> details;
  if (!gpu.driverVersion.empty()) details.push_back(u"driver " + gpu.driverVersion);
  if (gpu.dedicatedVideoMemory != 0) details.push_back(FormatGigabytes(gpu.dedicatedVideoMemory) + u" dedicated");
  if (gpu.vendorId != 0) details.push_back(Hex4(gpu.vendorId) + u":" + Hex4(gpu.deviceId));
  if (gpu.softwareAdapter) details.push_back(u"software");
  return gpu.description + JoinDetails(details);
}

std::u16string DisplayLine(const DisplayInfo& display) {
  std::vector<std::u16string> details;
  if (display.refreshHz != 0) details.push_back(SignedNumber(display.refreshHz) + u" Hz");
  if (display.primary) details.push_back(u"primary");
  return SignedNumber(display.width) + u"x" + SignedNumber(display.height) + u" at " +
         SignedNumber(display.scalePercent) + u"%" + JoinDetails(details);
}

}  // namespace

std::u16string ArchitectureText(std::string_view machine) {
  const auto name = [](std::string_view m) -> std::u16string {
    if (m == "x86_64" || m == "amd64") return u"x64";
    if (m == "aarch64" || m == "arm64") return u"arm64";
    if (m == "i386" || m == "i486" || m == "i586" || m == "i686") return u"x86";
    if (m.substr(0, 3) == "arm") return u"arm";
    return u"unknown";
  };
#if defined(__x86_64__)
  const std::u16string process = u"x64";
#elif defined(__aarch64__)
  const std::u16string process = u"arm64";
#elif defined(__i386__)
  const std::u16string process = u"x86";
#elif defined(__arm__)
  const std::u16string process = u"arm";
#else
  const std::u16string process = u"unknown";
#endif
  std::u16string text = name(machine);
  if (text != process) text += u" running a " + process + u" process";
  return text;
}

namespace {

std::mutex gExtenderMutex;
SystemFactsExtender gExtender;

}  // namespace

void SetSystemFactsExtender(SystemFactsExtender extender) {
  std::lock_guard lock(gExtenderMutex);
  gExtender = std::move(extender);
}

SystemInfo CollectSystemInfo() {
  SystemInfo info = CollectSystemInfo(SystemSources{});
  SystemFactsExtender extender;
  {
    std::lock_guard lock(gExtenderMutex);
    extender = gExtender;
  }
  if (extender) extender(info);
  return info;
}

SystemInfo CollectSystemInfo(const SystemSources& given) {
  SystemSources sources = given;
  if (sources.machine.empty() || sources.kernelRelease.empty()) {
    utsname names{};
    if (::uname(&names) == 0) {
      if (sources.machine.empty()) sources.machine = names.machine;
      if (sources.kernelRelease.empty()) sources.kernelRelease = names.release;
    }
  }
  SystemInfo info;
  ReadOs(sources, info);
  ReadComputer(sources, info);
  ReadProcessor(sources, info);
  if (info.logicalProcessors == 0) {
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    info.logicalProcessors = online > 0 ? static_cast<std::uint32_t>(online) : 0;
  }
  ReadMemory(sources, info);
  ReadGpus(sources, info);
  info.locale = i18n::UserLocaleName();
  return info;
}

std::u16string FormatGigabytes(std::uint64_t bytes) {
  char buffer[48];
  const double gigabytes = static_cast<double>(bytes) / static_cast<double>(std::uint64_t{1} << 30);
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, gigabytes, std::chars_format::fixed, 1).ptr;
  return std::u16string(buffer, end) + u" GB";
}

void AppendReportField(std::u16string& out, std::u16string_view label, std::u16string_view value) {
  if (value.empty()) return;
  out += u"  ";
  out += label;
  out += u": ";
  out += value;
  out += u'\n';
}

std::u16string FormatSystemSection(const SystemInfo& info) {
  std::u16string out;
  out.reserve(1024);
  AppendReportField(out, u"OS", OsLine(info));
  AppendReportField(out, u"Architecture", info.architecture);
  AppendReportField(out, u"Computer", info.computer);
  AppendReportField(out, u"CPU", CpuLine(info));
  AppendReportField(out, u"Memory", MemoryLine(info));
  for (std::size_t i = 0; i < info.gpus.size(); ++i) {
    AppendReportField(out, u"GPU " + AsciiNumber(i + 1), GpuLine(info.gpus[i]));
  }
  for (std::size_t i = 0; i < info.displays.size(); ++i) {
    AppendReportField(out, u"Display " + AsciiNumber(i + 1), DisplayLine(info.displays[i]));
  }
  AppendReportField(out, u"Locale", info.locale);
  return out;
}

}  // namespace qz::platform
