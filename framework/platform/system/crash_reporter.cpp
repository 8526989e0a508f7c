#include "platform/system/crash_reporter.h"

#include <stdlib.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "foundation/app_folders.h"
#include "foundation/runtime_dir.h"
#include "foundation/utf.h"
#include "platform/system/crash_handlers.h"
#include "platform/system/system_info.h"

namespace qz::platform {
namespace {

namespace fs = std::filesystem;

// At most 31 characters of a variable, as the switches are read.
std::string SwitchValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value).substr(0, 31) : std::string();
}

std::int64_t WallTime100ns() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
}

std::int64_t SteadyNs() {
  using namespace std::chrono;
  return duration_cast<nanoseconds>(steady_clock::now().time_since_epoch()).count();
}

// Fills the defaults of the options from the descriptor and data folders.
void ResolveDefaults(CrashReporterOptions& options) {
  const ui::AppDescriptor& descriptor = ui::DefaultAppDescriptor();
  if (options.appName.empty()) options.appName = descriptor.displayName;
  if (options.crashFolder.empty() || options.logFile.empty()) {
    if (const std::optional<AppFolders> folders = ResolveAppFolders()) {
      if (options.crashFolder.empty()) options.crashFolder = folders->dataFolder / "Crashes";
      if (options.logFile.empty()) options.logFile = folders->startupLog;
    }
  }
  if (options.crashFolder.empty()) options.crashFolder = FallbackCrashFolder(descriptor.appId);
  if (options.showDialog && CrashDialogSuppressed()) options.showDialog = false;
}

// The UI thread's due test crash.
std::atomic<const char*> gDueUiCrash{nullptr};
std::atomic<bool> gUiCrashPlanned{false};
std::atomic<std::uint64_t> gUiCrashThread{0};
std::mutex gWakerMutex;
std::function<void()> gWaker;

const char* StoredMode(std::string_view mode) {
  for (const char* known : {"av", "throw", "abort", "terminate"}) {
    if (mode == known) return known;
  }
  return nullptr;
}

}  // namespace

CrashReporterState& CrashReporterStateInstance() {
  // Never destroyed: a crash during exit still finds it.
  static CrashReporterState* state = new CrashReporterState();
  return *state;
}

fs::path FallbackCrashFolder(std::u16string_view appId) {
  const char* tmp = std::getenv("TMPDIR");
  const fs::path base = tmp && tmp[0] == '/' ? fs::path(tmp) : fs::path("/tmp");
  const std::string name = WideToUtf8(appId) + "-" + std::to_string(::geteuid());
  if (EnsurePrivateFolder(base / name)) return base / name / "Crashes";
  // Someone else holds that name: a fresh folder of our own.
  std::string pattern = (base / (WideToUtf8(appId) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data())) return fs::path(pattern) / "Crashes";
  return {};
}

void InstallCrashReporter(CrashReporterOptions options) {
  ResolveDefaults(options);
  std::u16string systemText = FormatSystemSection(CollectSystemInfo());
  CrashReporterState& state = CrashReporterStateInstance();
  fs::path folder;
  std::uint64_t keep = 0;
  {
    std::lock_guard lock(state.mutex);
    if (!state.optionsApplied) {
      state.startWallTime = WallTime100ns();
      state.startSteadyTime = SteadyNs();
    }
    state.appName = std::move(options.appName);
    state.version = std::move(options.version);
    state.build = std::move(options.build);
    state.edition = std::move(options.edition);
    state.helpLink = std::move(options.helpLink);
    state.crashFolder = std::move(options.crashFolder);
    state.logFile = std::move(options.logFile);
    state.showDialog = options.showDialog;
    state.keepCount = options.keepCount;
    state.systemText = std::move(systemText);
    state.optionsApplied = true;
    state.uiThreadId = CurrentCrashThreadId();
    PublishCrashReporterSnapshot(state);
    if (state.handlersInstalled) return;
    state.handlersInstalled = true;
    folder = state.crashFolder;
    keep = state.keepCount;
  }
  std::error_code ec;
  if (!folder.empty()) fs::create_directories(folder, ec);
  (void)PruneCrashReports(folder, keep);  // what is left stays; reports still go in
  InstallFatalErrorHandlers();
  ScheduleCrashTest();
}

void PublishCrashReporterSnapshot(CrashReporterState& state) {
  auto snapshot = std::make_unique<const CrashReporterSnapshot>(
      CrashReporterSnapshot{state.appName, state.version, state.build, state.edition, state.helpLink, state.crashFolder,
                            state.logFile, state.showDialog, state.optionsApplied, state.startWallTime,
                            state.startSteadyTime, state.systemText, state.uiThreadId});
  state.snapshot = snapshot.get();
  state.snapshots.push_back(std::move(snapshot));
}

void SetCrashFact(std::u16string_view key, std::u16string_view value) {
  CrashReporterState& state = CrashReporterStateInstance();
  std::lock_guard lock(state.mutex);
  for (auto& [existing, old] : state.facts) {
    if (existing == key) {
      old = value;
      return;
    }
  }
  if (state.facts.size() < kMaxCrashFacts) state.facts.emplace_back(key, value);
}

void AppendRecentLogLine(std::u16string_view line) {
  CrashReporterState& state = CrashReporterStateInstance();
  std::lock_guard lock(state.mutex);
  state.recentLog.emplace_back(line);
  while (state.recentLog.size() > kMaxRecentLogLines) state.recentLog.pop_front();
}

void SetCrashAttachmentProvider(CrashAttachmentProviderFn provider) {
  CrashReporterState& state = CrashReporterStateInstance();
  std::lock_guard lock(state.mutex);
  state.attachmentProvider = std::move(provider);
}

void SetCrashReportSectionProvider(CrashReportSectionProviderFn provider) {
  CrashReporterState& state = CrashReporterStateInstance();
  std::lock_guard lock(state.mutex);
  state.sectionProvider = std::move(provider);
}

const CrashAttachmentProviderFn& CrashAttachmentProvider() { return CrashReporterStateInstance().attachmentProvider; }

const CrashReportSectionProviderFn& CrashReportSectionProvider() {
  return CrashReporterStateInstance().sectionProvider;
}

std::uint64_t CurrentCrashThreadId() { return static_cast<std::uint64_t>(::syscall(SYS_gettid)); }

bool ClaimCrashHandling(std::uint64_t threadId) {
  std::uint64_t expected = 0;
  std::atomic<std::uint64_t>& owner = CrashReporterStateInstance().crashOwner;
  if (owner.compare_exchange_strong(expected, threadId)) return true;
  if (expected == threadId) return false;
  // Another thread reports: this one waits for the process to end.
  for (;;) {
    struct timespec minute {
      60, 0
    };
    ::nanosleep(&minute, nullptr);
  }
}

std::string AppEnvironmentPrefix() {
  std::string prefix = WideToUtf8(ui::DefaultAppDescriptor().appId) + "_";
  for (char& c : prefix) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  return prefix;
}

bool CrashDialogSuppressed() {
  const std::string testMode = AppEnvironmentPrefix() + "UI_TEST_MODE";
  const char* ui = std::getenv(testMode.c_str());
  const char* dialog = std::getenv("QZ_CRASH_DIALOG");
  return (ui && std::string_view(ui) == "1") || (dialog && std::string_view(dialog) == "0");
}

std::size_t PruneCrashReports(const fs::path& folder, std::uint64_t keep) {
  std::error_code ec;
  if (folder.empty() || !fs::is_directory(folder, ec)) return 0;
  std::vector<std::pair<fs::path, std::string>> files;  // path, stem
  std::set<std::string> stems;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    if (!it->is_regular_file(typeError)) continue;
    const std::string name = it->path().filename().string();
    if (name.size() < 7 || name.find("-crash-") == std::string::npos) continue;
    std::string stem = it->path().stem().string();
    stems.insert(stem);
    files.emplace_back(it->path(), std::move(stem));
  }
  if (keep >= stems.size()) return 0;
  // Stems carry a fixed-width time stamp: the oldest sort first.
  std::set<std::string> drop;
  auto it = stems.begin();
  for (std::uint64_t i = 0; i < stems.size() - keep; ++i, ++it) drop.insert(*it);
  std::size_t removed = 0;
  for (const auto& [path, stem] : files) {
    std::error_code removeError;
    if (drop.count(stem) && fs::remove(path, removeError)) ++removed;
  }
  return removed;
}

CrashTestPlan ReadCrashTestPlan(bool showDialog) {
  CrashTestPlan plan;
  plan.mode = SwitchValue("QZ_CRASH_TEST");
  const std::string thread = SwitchValue("QZ_CRASH_TEST_THREAD");
  const char* delay = std::getenv("QZ_CRASH_TEST_DELAY_MS");
  if (delay) {
    const std::string text = SwitchValue("QZ_CRASH_TEST_DELAY_MS");
    std::uint32_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    plan.delayMs = value;
  }
  plan.onUiThread = thread.empty() ? showDialog : thread == "ui";
  return plan;
}

void ScheduleCrashTest() {
  bool showDialog = false;
  {
    CrashReporterState& state = CrashReporterStateInstance();
    std::lock_guard lock(state.mutex);
    showDialog = state.showDialog;
  }
  const CrashTestPlan plan = ReadCrashTestPlan(showDialog);
  if (!plan.mode.empty()) StartCrashTestTimer(plan);
}

void StartCrashTestTimer(const CrashTestPlan& plan) {
  const char* mode = StoredMode(plan.mode);
  if (!mode) return;
  const auto delay = std::chrono::milliseconds(plan.delayMs);
  if (!plan.onUiThread) {
    std::thread([mode, delay] {
      std::this_thread::sleep_for(delay);
      TriggerCrashTest(mode);
    }).detach();
    return;
  }
  gUiCrashThread = CurrentCrashThreadId();
  gUiCrashPlanned = true;
  std::thread([mode, delay] {
    std::this_thread::sleep_for(delay);
    gDueUiCrash = mode;
    // A message for the loop to take, in case none comes.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::lock_guard lock(gWakerMutex);
    if (gWaker) gWaker();
  }).detach();
}

bool CrashTestPlannedOnThisThread() { return gUiCrashPlanned && CurrentCrashThreadId() == gUiCrashThread; }

void SetCrashTestWaker(std::function<void()> wake) {
  if (!CrashTestPlannedOnThisThread()) return;
  std::lock_guard lock(gWakerMutex);
  gWaker = std::move(wake);
}

void RunDueCrashTest() {
  // One load on every message; the thread is asked only once a crash is due.
  if (!gDueUiCrash.load(std::memory_order_relaxed) || CurrentCrashThreadId() != gUiCrashThread) return;
  if (const char* mode = gDueUiCrash.exchange(nullptr)) TriggerCrashTest(mode);
}

void TriggerCrashTest(std::string_view mode) {
  if (mode == "av") {
    volatile int* invalid = nullptr;
    *invalid = 1;
  } else if (mode == "throw") {
    // Nothing catches it: the thread's start routine or main lets it out.
    [] { throw std::runtime_error("QZ_CRASH_TEST asked for an uncaught exception"); }();
  } else if (mode == "abort") {
    std::abort();
  } else if (mode == "terminate") {
    std::terminate();
  }
}

}  // namespace qz::platform
