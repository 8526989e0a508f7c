#include "platform/system/crash_report_text.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <system_error>

#include "foundation/app_folders.h"
#include "foundation/file_io.h"
#include "foundation/i18n.h"
#include "foundation/theme_state.h"
#include "foundation/utf.h"
#include "platform/system/system_info.h"

extern char** environ;

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

std::u16string Number(std::uint64_t value, int minDigits = 1) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  std::u16string text(buffer, end);
  if (static_cast<int>(text.size()) < minDigits) text.insert(0, minDigits - text.size(), u'0');
  return text;
}

std::u16string Wide(std::string_view text) { return Utf8ToWide(text); }
std::u16string PathText(const fs::path& path) { return Utf8ToWide(path.string()); }

void HeaderField(std::u16string& out, std::u16string_view label, std::u16string_view value) {
  if (value.empty()) return;
  out.append(label).append(u": ").append(value).push_back(u'\n');
}

// "Build": the build text, then the configuration and the compiler.
std::u16string BuildLine(const std::u16string& build) {
  std::u16string line = build.empty() ? u"" : build + u" ";
  return line + u"(Release, GCC " + Number(__GNUC__) + u"." + Number(__GNUC_MINOR__) + u"." +
         Number(__GNUC_PATCHLEVEL__) + u")";
}

std::u16string CommandLine() {
  Result<std::string> bytes = ReadWholeFile("/proc/self/cmdline", 64 * 1024);
  if (!bytes) return {};
  std::string text = std::move(bytes.value());
  while (!text.empty() && text.back() == '\0') text.pop_back();
  for (char& c : text) c = c == '\0' ? ' ' : c;
  return Wide(text);
}

std::u16string LanguageLine() {
  std::u16string line = i18n::CurrentLanguage();
  const std::u16string requested = i18n::RequestedLanguage();
  if (!requested.empty() && requested != line) line += u" (requested " + requested + u")";
  const std::u16string system = i18n::SystemLanguageCode();
  if (!system.empty()) line += u", system " + system;
  return line;
}

void AppendStack(std::u16string& out, const CrashInfo& info) {
  out += u"\nException\n";
  AppendReportField(out, u"Kind", info.kind);
  AppendReportField(out, u"Details", info.details);
  AppendReportField(out, u"Location", info.location);
  out += u"\nStack\n";
  if (info.stack.empty()) out += u"  (no frames captured)\n";
  for (std::size_t i = 0; i < info.stack.size(); ++i) {
    std::u16string index = Number(i);
    if (index.size() < 2) index.insert(0, 2 - index.size(), u' ');
    out.append(u"  ").append(index).append(u"  ").append(info.stack[i]).push_back(u'\n');
  }
  if (info.modules.empty()) return;
  out += u"\nModules\n";
  for (const std::u16string& module : info.modules) out.append(u"  ").append(module).push_back(u'\n');
}

void AppendConfiguration(std::u16string& out, CrashReporterState& state, const fs::path& crashFolder) {
  out += u"\nConfiguration\n";
  AppendReportField(out, u"Executable", PathText(ExecutablePath()));
  const fs::path dataFolder = crashFolder.parent_path();
  AppendReportField(out, u"Data directory", PathText(dataFolder));
  if (!dataFolder.empty()) {
    AppendReportField(out, u"Settings", PathText(dataFolder / WideToUtf8(ui::DefaultAppDescriptor().settingsFile)));
  }
  AppendReportField(out, u"UI language", LanguageLine());
  AppendReportField(out, u"Theme", Wide(ui::CurrentThemeId()));
  AppendReportField(out, u"Command line", CommandLine());
  for (const std::string& entry : ProgramEnvironment()) AppendReportField(out, u"Environment", Wide(entry));
  std::unique_lock lock(state.mutex, std::try_to_lock);
  if (!lock) {
    out += u"  (facts unavailable: the lock was held at the time of the crash)\n";
    return;
  }
  for (const auto& [key, value] : state.facts) AppendReportField(out, key, value);
}

void AppendSections(std::u16string& out) {
  for (const CrashReportSection& section : CollectCrashReportSections()) {
    if (section.title.empty()) continue;
    out.append(u"\n").append(section.title).push_back(u'\n');
    if (section.lines.empty()) out += u"  (nothing to report)\n";
    for (const std::u16string& line : section.lines) out.append(u"  ").append(line).push_back(u'\n');
  }
}

void AppendRecentLog(std::u16string& out, CrashReporterState& state, const fs::path& logFile, bool diagnostics) {
  out += u"\nRecent log\n";
  bool wrote = false;
  {
    std::unique_lock lock(state.mutex, std::try_to_lock);
    if (lock) {
      for (const std::u16string& line : state.recentLog) {
        out.append(u"  ").append(line).push_back(u'\n');
        wrote = true;
      }
    }
  }
  if (!wrote && !diagnostics) {
    const std::u16string tail = ReadLogTail(logFile, kCrashLogTailBytes);
    for (std::size_t at = 0; !tail.empty() && at <= tail.size();) {
      const std::size_t end = std::min(tail.find(u'\n', at), tail.size());
      out.append(u"  ").append(tail, at, end - at).push_back(u'\n');
      wrote = true;
      at = end + 1;
    }
  }
  if (!wrote) out += u"  (nothing logged)\n";
}

// What the report reads of the state: the published snapshot, read without
// the lock.
struct StateCopy {
  std::u16string appName, version, build, edition, helpLink, systemText;
  fs::path crashFolder, logFile;
  bool optionsApplied = false;
  std::int64_t startWall = 0, startSteady = 0;
};

StateCopy CopyState(const CrashReporterState& state) {
  StateCopy copy;
  if (const CrashReporterSnapshot* s = state.snapshot.load()) {
    copy = {s->appName,     s->version, s->build,          s->edition,       s->helpLink,       s->systemText,
            s->crashFolder, s->logFile, s->optionsApplied, s->startWallTime, s->startSteadyTime};
  }
  if (copy.appName.empty()) copy.appName = ui::DefaultAppDescriptor().displayName;
  return copy;
}

std::int64_t NowWall100ns() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

std::int64_t NowSteadyNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

std::u16string FormatLocalTime(std::int64_t wallTime100ns) {
  const std::time_t seconds = static_cast<std::time_t>(wallTime100ns / 10'000'000);
  std::tm local{};
  if (!::localtime_r(&seconds, &local)) return {};
  return Number(static_cast<std::uint64_t>(local.tm_year + 1900), 4) + u"-" + Number(local.tm_mon + 1, 2) + u"-" +
         Number(local.tm_mday, 2) + u" " + Number(local.tm_hour, 2) + u":" + Number(local.tm_min, 2) + u":" +
         Number(local.tm_sec, 2);
}

std::u16string FormatUptime(std::int64_t nanoseconds) {
  const std::uint64_t seconds = nanoseconds > 0 ? static_cast<std::uint64_t>(nanoseconds / 1'000'000'000) : 0;
  return Number(seconds / 3600) + u":" + Number(seconds / 60 % 60, 2) + u":" + Number(seconds % 60, 2);
}

fs::path ExecutablePath() {
  std::error_code ec;
  fs::path path = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : path;
}

std::u16string ReadLogTail(const fs::path& path, std::uint64_t budget) {
  if (path.empty() || budget == 0) return {};
  Result<OpenedFile> file = OpenFileForReading(path);
  if (!file || file.value().size == 0) return {};
  const std::uint64_t size = file.value().size;
  const std::uint64_t start = size > budget ? size - budget : 0;
  std::string bytes(static_cast<std::size_t>(size - start), '\0');
  Result<std::size_t> read = ReadFullyAt(file.value().fd.get(), start, bytes);
  if (!read) return {};
  bytes.resize(read.value());
  const bool partial = start > 0;
  std::string_view view = bytes;
  if (view.size() >= 2 && static_cast<unsigned char>(view[0]) == 0xFF && static_cast<unsigned char>(view[1]) == 0xFE) {
    view.remove_prefix(2);
  }
  std::u16string text;
  if (view.size() >= 2 && view[1] == '\0') {
    if (partial && start % 2 == 1) view.remove_prefix(1);
    for (std::size_t i = 0; i + 1 < view.size(); i += 2) {
      text.push_back(
          static_cast<char16_t>(static_cast<unsigned char>(view[i]) | (static_cast<unsigned char>(view[i + 1]) << 8)));
    }
  } else {
    text = Utf8ToWide(view);
  }
  if (partial) {
    const std::size_t newline = text.find(u'\n');
    if (newline != std::u16string::npos) text.erase(0, newline + 1);
  }
  std::erase(text, u'\r');
  while (!text.empty() && text.back() == u'\n') text.pop_back();
  return text;
}

std::vector<std::string> ProgramEnvironment() {
  const std::string prefix = AppEnvironmentPrefix();
  std::vector<std::string> entries;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text = *entry;
    if (text.substr(0, 14) == "QZ_LINK_NONCE=") continue;  // the secret links present
    if (text.substr(0, prefix.size()) == prefix || (text.size() > 2 && text.substr(0, 3) == "QZ_")) {
      entries.emplace_back(text);
    }
  }
  return entries;
}

std::vector<CrashReportSection> CollectCrashReportSections() {
  const CrashReportSectionProviderFn& provider = CrashReportSectionProvider();
  if (!provider) return {};
  std::vector<CrashReportSection> sections = provider();
  if (sections.size() > kMaxReportSections) sections.resize(kMaxReportSections);
  for (CrashReportSection& section : sections) {
    if (section.lines.size() > kMaxReportSectionLines) {
      const std::size_t removed = section.lines.size() - kMaxReportSectionLines;
      section.lines.resize(kMaxReportSectionLines);
      section.lines.push_back(u"(" + Number(removed) + u" more lines not shown)");
    }
    for (std::u16string& line : section.lines) {
      if (line.size() > kMaxReportLineChars) line.resize(kMaxReportLineChars);
    }
  }
  return sections;
}

std::u16string BuildCrashReportText(const CrashInfo& info, std::u16string_view reportPath, bool diagnostics) {
  CrashReporterState& state = CrashReporterStateInstance();
  const StateCopy s = CopyState(state);
  const std::int64_t now = NowWall100ns();
  std::u16string out;
  out.reserve(16384);

  const std::u16string title = s.appName + (diagnostics ? u" diagnostics report" : u" crash report");
  out.append(title).append(u"\n").append(title.size(), u'=').append(u"\n");
  HeaderField(out, u"Product", s.version.empty() ? s.appName : s.appName + u" " + s.version);
  HeaderField(out, u"Build", BuildLine(s.build));
  HeaderField(out, u"Framework", u"built " + Wide(__DATE__ " " __TIME__));
  HeaderField(out, u"Edition", s.edition);
  HeaderField(out, u"Platform", u"Linux");
  if (s.optionsApplied) {
    HeaderField(out, u"Session",
                u"started " + FormatLocalTime(s.startWall) + (diagnostics ? u", captured " : u", crashed ") +
                    FormatLocalTime(now) + u" (uptime " + FormatUptime(NowSteadyNs() - s.startSteady) + u")");
  } else {
    HeaderField(out, diagnostics ? u"Captured" : u"Crashed", FormatLocalTime(now));
  }
  std::u16string process = PathText(ExecutablePath().filename()) + u" (PID " + Number(::getpid()) + u"), thread " +
                           Number(info.threadId) + (info.uiThread ? u" (UI thread)" : u"");
  if (process.size() > 159) process.resize(159);
  HeaderField(out, u"Process", process);
  if (!diagnostics) HeaderField(out, u"Report", reportPath);
  for (const std::u16string& file : info.attachmentFiles) {
    const bool dump = fs::path(WideToUtf8(file)).extension() == ".dmp";
    HeaderField(out, dump ? u"Minidump" : u"Companion", file);
  }
  HeaderField(out, u"Log", PathText(s.logFile));
  if (!diagnostics) AppendStack(out, info);
  out += u"\nSystem\n";
  out += s.systemText.empty() ? u"  (not collected)\n" : s.systemText;
  AppendConfiguration(out, state, s.crashFolder);
  AppendSections(out);
  AppendRecentLog(out, state, s.logFile, diagnostics);
  if (!s.helpLink.empty()) out += u"\nGet help: " + s.helpLink + u"\n";
  return out;
}

}  // namespace qz::platform
