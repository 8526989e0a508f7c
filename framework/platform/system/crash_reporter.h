#pragma once
// The crash reporter's process-wide state and its start-up: the options the
// entry point fills, the defaults resolved from the application descriptor
// and data folders, the pruning of old crash files, what the application
// adds to later reports (facts, extra sections and files, the recent log
// lines), the claim that lets exactly one crashing thread report, and the
// environment switches that provoke a test crash.
//
// Any thread, except where a function says otherwise. Setters block on the
// state's lock; the crash path only ever tries it.
#include <atomic>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qz::platform {

struct CrashReporterOptions {
  std::u16string appName;             // empty: the descriptor's display name
  std::u16string version;             // appended to the name in the "Product" line
  std::u16string build;               // the first part of the "Build" line
  std::u16string edition;             // the "Edition" line; empty leaves it out
  std::u16string helpLink;            // "Get help: " and the dialog's Get Help button
  std::filesystem::path crashFolder;  // empty: <data folder>/Crashes (see InstallCrashReporter)
  std::filesystem::path logFile;      // empty: the data folders' log file
  bool showDialog = false;
  std::uint64_t keepCount = 10;  // crash stems pruning keeps
};

struct CrashAttachment {
  std::string name;  // a plain file name, UTF-8
  std::string data;
};

struct CrashReportSection {
  std::u16string title;
  std::vector<std::u16string> lines;
};

using CrashAttachmentProviderFn = std::function<std::vector<CrashAttachment>()>;
using CrashReportSectionProviderFn = std::function<std::vector<CrashReportSection>()>;

inline constexpr std::size_t kMaxCrashFacts = 32;
inline constexpr std::size_t kMaxRecentLogLines = 48;

// The applied options as the crash path reads them: an immutable copy
// published at every apply, read without the lock (a crash may come while
// another thread holds it or is half-way through an apply).
struct CrashReporterSnapshot {
  std::u16string appName, version, build, edition, helpLink;
  std::filesystem::path crashFolder, logFile;
  bool showDialog = true;
  bool optionsApplied = false;
  std::int64_t startWallTime = 0;
  std::int64_t startSteadyTime = 0;
  std::u16string systemText;
  std::uint64_t uiThreadId = 0;
};

struct CrashReporterState {
  std::mutex mutex;  // guards every field but crashOwner
  std::u16string appName, version, build, edition, helpLink;
  std::filesystem::path crashFolder, logFile;
  bool showDialog = true;
  std::uint64_t keepCount = 10;
  bool optionsApplied = false;
  bool handlersInstalled = false;
  std::int64_t startWallTime = 0;    // 100 ns units since 1970-01-01 UTC
  std::int64_t startSteadyTime = 0;  // nanoseconds of the monotonic clock
  std::u16string systemText;         // the report's "System" section
  std::vector<std::pair<std::u16string, std::u16string>> facts;
  std::deque<std::u16string> recentLog;
  CrashAttachmentProviderFn attachmentProvider;
  CrashReportSectionProviderFn sectionProvider;
  std::uint64_t uiThreadId = 0;
  std::atomic<std::uint64_t> crashOwner{0};  // the thread reporting a crash; 0 while none
  // The latest published snapshot (null before the first apply); every
  // snapshot is kept until exit, so a reader's pointer stays valid.
  std::atomic<const CrashReporterSnapshot*> snapshot{nullptr};
  std::vector<std::unique_ptr<const CrashReporterSnapshot>> snapshots;
};

// Publishes the state's current options as the crash path's snapshot.
// Called with the state's lock held.
void PublishCrashReporterSnapshot(CrashReporterState& state);

// The state, made on first use and never destroyed.
[[nodiscard]] CrashReporterState& CrashReporterStateInstance();

// Applies the options; the first call of a process also creates and prunes
// the crash folder, installs the fatal error handlers and schedules the
// crash test. Call it early on the UI thread, before any window.
void InstallCrashReporter(CrashReporterOptions options);

// The default crash folder when the data folders cannot be had: a folder of
// ours alone under the temporary folder (never a predictable shared name).
[[nodiscard]] std::filesystem::path FallbackCrashFolder(std::u16string_view appId);

void SetCrashFact(std::u16string_view key, std::u16string_view value);
void AppendRecentLogLine(std::u16string_view line);
void SetCrashAttachmentProvider(CrashAttachmentProviderFn provider);
void SetCrashReportSectionProvider(CrashReportSectionProviderFn provider);
// The stored providers, called without the lock (set once at start-up).
[[nodiscard]] const CrashAttachmentProviderFn& CrashAttachmentProvider();
[[nodiscard]] const CrashReportSectionProviderFn& CrashReportSectionProvider();

// The one thread that reports a crash: true for the first claim, false for
// a second claim of the same thread (it crashed while reporting: the caller
// ends the process at once); any other thread never returns.
[[nodiscard]] bool ClaimCrashHandling(std::uint64_t threadId);
// This thread's id for the claim (never 0). Async-signal-safe.
[[nodiscard]] std::uint64_t CurrentCrashThreadId();

// The program's environment variables' prefix: the app id upper-cased and
// "_" ("BRINDLEKIT_").
[[nodiscard]] std::string AppEnvironmentPrefix();
// <APP ID>_UI_TEST_MODE is "1" or QZ_CRASH_DIALOG is "0".
[[nodiscard]] bool CrashDialogSuppressed();

// Removes the files of the oldest crash stems beyond `keep` (files whose
// name holds "-crash-"; a stem groups a report, its dump and its archive);
// the number of files removed.
std::size_t PruneCrashReports(const std::filesystem::path& folder, std::uint64_t keep);

// The test crash the environment asks for (QZ_CRASH_TEST, QZ_CRASH_TEST_THREAD,
// QZ_CRASH_TEST_DELAY_MS): mode empty when none.
struct CrashTestPlan {
  std::string mode;
  bool onUiThread = false;
  std::uint32_t delayMs = 3000;
};
[[nodiscard]] CrashTestPlan ReadCrashTestPlan(bool showDialog);
// Reads the plan and starts it (StartCrashTestTimer).
void ScheduleCrashTest();
// Starts a plan: on a worker thread, a detached thread sleeps for the delay
// and crashes; on the UI thread (the calling one), the mode becomes due
// after the delay and that thread's loop crashes at the first message it
// takes then (RunDueCrashTest), woken 50 ms after the delay through the
// waker its loop registered.
void StartCrashTestTimer(const CrashTestPlan& plan);
// A UI thread's loop: at every message it takes. Does nothing unless a test
// crash is due on this thread.
void RunDueCrashTest();
// A UI thread's loop: whether a test crash is planned on this thread, and
// how to wake the loop from another thread (kept only then).
[[nodiscard]] bool CrashTestPlannedOnThisThread();
void SetCrashTestWaker(std::function<void()> wake);
// Crashes the calling thread the way `mode` says ("av", "throw", "abort",
// "terminate"); any other mode does nothing.
void TriggerCrashTest(std::string_view mode);

}  // namespace qz::platform
