#include "platform/system/crash_reporter.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <thread>

#include "platform/system/crash_handlers.h"
#include "testing/test_support.h"

namespace qz::platform {
namespace {

class CrashPruneTest : public test::TempFolderTest {
 protected:
  CrashPruneTest() : TempFolderTest("crashes") {}

  // Twelve stems "App-crash-2026-12-<day>...", each with a report; every
  // third with a dump, every fourth with an archive; two other files.
  void MakeCrashFiles() {
    for (int day = 1; day <= 12; ++day) {
      const std::string stem =
          std::string("App-crash-2026-12-") + (day < 10 ? "0" : "") + std::to_string(day) + "-1200";
      ASSERT_TRUE(test::WriteFileBytes(dir_ / (stem + ".log"), "report"));
      if (day % 3 == 0) {
        ASSERT_TRUE(test::WriteFileBytes(dir_ / (stem + ".dmp"), "dump"));
      }
      if (day % 4 == 0) {
        ASSERT_TRUE(test::WriteFileBytes(dir_ / (stem + ".zip"), "zip"));
      }
    }
    ASSERT_TRUE(test::WriteFileBytes(dir_ / "App-diagnostics-2026-12-01.zip", "keep"));
    ASSERT_TRUE(test::WriteFileBytes(dir_ / "notes.txt", "keep"));
    std::filesystem::create_directory(dir_ / "Old-crash-folder");
  }
};

TEST_F(CrashPruneTest, DropsTheOldestStemsWithAllTheirFiles) {
  MakeCrashFiles();
  EXPECT_EQ(PruneCrashReports(dir_, 10), 2u);  // days 1 and 2 had one report each
  const std::vector<std::string> names = test::SortedEntryNames(dir_);
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.find("-12-01-") != n.npos; }),
            0);
  EXPECT_EQ(names.size(), 12u + 4u + 3u + 3u - 2u);
  EXPECT_EQ(PruneCrashReports(dir_, 10), 0u);
  EXPECT_EQ(PruneCrashReports(dir_, 9), 2u);  // day 3: its report and its dump
}

TEST_F(CrashPruneTest, KeepZeroRemovesEveryCrashFileAndNothingElse) {
  MakeCrashFiles();
  EXPECT_EQ(PruneCrashReports(dir_, 100), 0u);
  EXPECT_EQ(PruneCrashReports(dir_, 0), 12u + 4u + 3u);
  EXPECT_EQ(test::SortedEntryNames(dir_),
            (std::vector<std::string>{"App-diagnostics-2026-12-01.zip", "Old-crash-folder", "notes.txt"}));
  EXPECT_EQ(PruneCrashReports(dir_ / "missing", 0), 0u);
}

// Keeps the state's facts and recent log as they were.
class CrashStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CrashReporterState& state = CrashReporterStateInstance();
    std::lock_guard lock(state.mutex);
    facts_ = state.facts;
    log_ = state.recentLog;
    state.facts.clear();
    state.recentLog.clear();
  }
  void TearDown() override {
    CrashReporterState& state = CrashReporterStateInstance();
    std::lock_guard lock(state.mutex);
    state.facts = facts_;
    state.recentLog = log_;
  }

 private:
  std::vector<std::pair<std::u16string, std::u16string>> facts_;
  std::deque<std::u16string> log_;
};

TEST_F(CrashStateTest, FactsReplaceByKeyAndStopAtThirtyTwo) {
  SetCrashFact(u"FFmpeg", u"59");
  SetCrashFact(u"GPU", u"llvmpipe");
  SetCrashFact(u"FFmpeg", u"60");
  for (int i = 0; i < 40; ++i) SetCrashFact(u"key " + std::u16string(1, static_cast<char16_t>(u'A' + i)), u"v");
  CrashReporterState& state = CrashReporterStateInstance();
  std::lock_guard lock(state.mutex);
  ASSERT_EQ(state.facts.size(), 32u);
  EXPECT_EQ(state.facts[0], (std::pair<std::u16string, std::u16string>{u"FFmpeg", u"60"}));
  EXPECT_EQ(state.facts[1].first, u"GPU");
  EXPECT_EQ(state.facts[31].first, u"key ^");  // the 30th added key
}

TEST_F(CrashStateTest, TheRecentLogKeepsTheLastFortyEight) {
  for (int i = 1; i <= 50; ++i) AppendRecentLogLine(u"line " + std::u16string(1, static_cast<char16_t>(u'0' + i)));
  CrashReporterState& state = CrashReporterStateInstance();
  std::lock_guard lock(state.mutex);
  ASSERT_EQ(state.recentLog.size(), 48u);
  EXPECT_EQ(state.recentLog.front(), u"line 3");
  EXPECT_EQ(state.recentLog.back(), u"line b");  // '0' + 50
}

TEST(CrashSwitchesTest, TheDialogIsSuppressedByExactValues) {
  const std::string testMode = "BRINDLEKIT_UI_TEST_MODE";  // the default descriptor's app id
  const struct {
    const char* dialog;
    const char* uiTestMode;
    bool suppressed;
  } cases[] = {
      {nullptr, nullptr, false}, {"0", nullptr, true}, {"00", nullptr, false},
      {"1", nullptr, false},     {nullptr, "1", true}, {nullptr, "true", false},
  };
  for (const auto& c : cases) {
    test::ScopedEnv dialog("QZ_CRASH_DIALOG", c.dialog), ui(testMode.c_str(), c.uiTestMode);
    EXPECT_EQ(CrashDialogSuppressed(), c.suppressed)
        << (c.dialog ? c.dialog : "-") << " " << (c.uiTestMode ? c.uiTestMode : "-");
  }
}

TEST(CrashSwitchesTest, TheTestPlanChoosesThreadAndDelay) {
  const struct {
    const char *mode, *thread, *delay;
    bool showDialog;
    bool onUiThread;
    std::uint32_t delayMs;
  } cases[] = {
      {"abort", nullptr, nullptr, true, true, 3000}, {"abort", nullptr, nullptr, false, false, 3000},
      {"av", "ui", "250", false, true, 250},         {"av", "UI", nullptr, true, false, 3000},
      {"throw", "worker", "x", true, false, 0},      {nullptr, nullptr, nullptr, true, true, 3000},
  };
  for (const auto& c : cases) {
    test::ScopedEnv mode("QZ_CRASH_TEST", c.mode), thread("QZ_CRASH_TEST_THREAD", c.thread),
        delay("QZ_CRASH_TEST_DELAY_MS", c.delay);
    const CrashTestPlan plan = ReadCrashTestPlan(c.showDialog);
    EXPECT_EQ(plan.mode, c.mode ? c.mode : "");
    EXPECT_EQ(plan.onUiThread, c.onUiThread) << (c.thread ? c.thread : "-");
    EXPECT_EQ(plan.delayMs, c.delayMs);
  }
}

TEST(CrashSwitchesTest, TheFallbackFolderIsOursAlone) {
  test::TempFolder tmp("crash-tmp");
  test::ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
  EXPECT_EQ(FallbackCrashFolder(u"App"), tmp.path() / ("App-" + std::to_string(::geteuid())) / "Crashes");
  // Another user's folder of that name (here: a file in the way) is never used.
  std::filesystem::remove_all(tmp.path() / ("App-" + std::to_string(::geteuid())));
  ASSERT_TRUE(test::WriteFileBytes(tmp.path() / ("App-" + std::to_string(::geteuid())), "planted"));
  const std::filesystem::path fallback = FallbackCrashFolder(u"App");
  EXPECT_EQ(fallback.parent_path().parent_path(), tmp.path());
  EXPECT_NE(fallback.parent_path().filename(), "App-" + std::to_string(::geteuid()));
}

TEST(CrashHandlerNamesTest, SignalsAndTerminateHaveTheirKinds) {
  EXPECT_STREQ(NameOfFatalSignal(SIGSEGV).kind, "Access violation");
  EXPECT_STREQ(NameOfFatalSignal(SIGABRT).details, "a failed assertion or a runtime check ended the process");
  EXPECT_STREQ(NameOfFatalSignal(SIGTERM).kind, "");
  EXPECT_EQ(DescribeTerminate().kind, "std::terminate was called");
  try {
    throw std::out_of_range("index 7");
  } catch (...) {
    const TerminateReason reason = DescribeTerminate();
    EXPECT_EQ(reason.kind, "Unhandled C++ exception (std::out_of_range)");
    EXPECT_EQ(reason.details, "index 7");
  }
  try {
    throw 42;
  } catch (...) {
    EXPECT_EQ(DescribeTerminate().details, "the exception is not derived from std::exception");
  }
}

// Crashes in a child process: the reporter is installed there, the test
// crash runs on a worker thread at once, and the child dies by the signal
// after one line on standard error.
class CrashDeathTest : public test::TempFolderTest {
 protected:
  // Forked children (this binary starts no threads of its own that could
  // hold a lock): they share the parent's folder, which the parent removes.
  CrashDeathTest() : TempFolderTest("crash-death") {}

  void InstallAndWait(const char* mode) {
    test::SetEnv("QZ_CRASH_TEST", mode);
    test::SetEnv("QZ_CRASH_TEST_THREAD", "worker");
    test::SetEnv("QZ_CRASH_TEST_DELAY_MS", "0");
    test::SetEnv("QZ_CRASH_DIALOG", "0");
    CrashReporterOptions options;
    options.appName = u"Crashy";
    options.crashFolder = dir_ / "Crashes";
    options.logFile = dir_ / "app.log";
    InstallCrashReporter(std::move(options));
    std::this_thread::sleep_for(std::chrono::seconds(10));
    std::exit(0);
  }
};

TEST_F(CrashDeathTest, EachModeDiesByItsSignalAfterOneLine) {
  EXPECT_EXIT(InstallAndWait("av"), testing::KilledBySignal(SIGSEGV),
              "Crashy crashed: Access violation, address 0x0000000000000000\n");
  EXPECT_EXIT(InstallAndWait("abort"), testing::KilledBySignal(SIGABRT),
              "Crashy crashed: abort\\(\\) was called, a failed assertion or a runtime check ended the process\n");
  EXPECT_EXIT(InstallAndWait("throw"), testing::KilledBySignal(SIGABRT),
              "Crashy crashed: Unhandled C\\+\\+ exception \\(std::runtime_error\\), QZ_CRASH_TEST asked for an "
              "uncaught exception\n");
  EXPECT_EXIT(InstallAndWait("terminate"), testing::KilledBySignal(SIGABRT),
              "Crashy crashed: std::terminate was called\n");
}

void FaultTogether(std::atomic<int>& ready) {
  ready.fetch_add(1);
  while (ready.load() < 2) {
  }
  TriggerCrashTest("av");
}

TEST_F(CrashDeathTest, TwoFaultingThreadsMakeOneReport) {
  EXPECT_EXIT(
      {
        test::SetEnv("QZ_CRASH_TEST", nullptr);
        CrashReporterOptions options;
        options.appName = u"Crashy";
        options.crashFolder = dir_ / "Crashes";
        options.logFile = dir_ / "app.log";
        InstallCrashReporter(std::move(options));
        std::atomic<int> ready{0};
        std::thread a(FaultTogether, std::ref(ready));
        std::thread b(FaultTogether, std::ref(ready));
        a.join();
        b.join();
        std::exit(0);
      },
      testing::KilledBySignal(SIGSEGV),
      "^Crashy crashed: Access violation, address 0x0000000000000000\nCrash report: [^\n]*-crash-[0-9-]*[.]log\n$");
}

TEST_F(CrashDeathTest, ACrashWritesItsReportAndDumpUnderOneStem) {
  EXPECT_EXIT(InstallAndWait("av"), testing::KilledBySignal(SIGSEGV), "Crash report: ");
  const std::filesystem::path crashes = dir_ / "Crashes";
  const std::vector<std::string> names = test::SortedEntryNames(crashes);
  ASSERT_EQ(names.size(), 2u);
  const std::string stem = names[0].substr(0, names[0].rfind('.'));
  EXPECT_EQ(stem.substr(0, 17), "brindlekit-crash-");
  EXPECT_EQ(names, (std::vector<std::string>{stem + ".dmp", stem + ".log"}));
  const std::string report = test::ReadFileBytes(crashes / (stem + ".log"));
  EXPECT_NE(report.find("Crashy crash report\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nException\r\n  Kind: Access violation\r\n  Details: address 0x0000000000000000\r\n"),
            std::string::npos);
  EXPECT_NE(report.find("Minidump: " + (crashes / (stem + ".dmp")).string() + "\r\n"), std::string::npos);
  EXPECT_EQ(report.find("(no frames captured)"), std::string::npos);
  // The frames are named from the debug information, with their modules.
  EXPECT_NE(report.find("\r\nStack\r\n   0  qz::platform::TriggerCrashTest("), std::string::npos);
  EXPECT_NE(report.find("(crash_reporter.cpp:"), std::string::npos);
  EXPECT_NE(report.find(" in qz_platform_system_tests\r\n"), std::string::npos);
  EXPECT_NE(report.find("\r\nModules\r\n"), std::string::npos);
  const std::string dump = test::ReadFileBytes(crashes / (stem + ".dmp"));
  EXPECT_NE(dump.find("\r\nRegisters\r\n  RIP: 0x"), std::string::npos);
  EXPECT_NE(dump.find("\r\nThreads\r\n"), std::string::npos);
  EXPECT_NE(dump.find("\r\nMappings\r\n"), std::string::npos);
}

TEST_F(CrashDeathTest, AStuckReportCannotHangTheCrash) {
  // The report thread blocks in the section provider for ever: the handler
  // waits out its watchdog, says what happened and dies by the signal.
  EXPECT_EXIT(
      {
        test::SetEnv("QZ_CRASH_TEST", nullptr);
        SetReportWatchdogMs(200);
        SetCrashReportSectionProvider([]() -> std::vector<CrashReportSection> {
          for (;;) std::this_thread::sleep_for(std::chrono::seconds(60));
        });
        CrashReporterOptions options;
        options.appName = u"Stuck";
        options.crashFolder = dir_ / "Crashes";
        options.logFile = dir_ / "app.log";
        InstallCrashReporter(std::move(options));
        TriggerCrashTest("av");
      },
      testing::KilledBySignal(SIGSEGV), "^Stuck crashed: Access violation, address 0x0000000000000000\n$");
}

TEST_F(CrashDeathTest, ASecondInstallKeepsTheStartAndPrunesOnce) {
  EXPECT_EXIT(
      {
        CrashReporterOptions first;
        first.crashFolder = dir_ / "Crashes";
        first.logFile = dir_ / "app.log";
        InstallCrashReporter(std::move(first));
        CrashReporterState& state = CrashReporterStateInstance();
        const std::int64_t start = state.startWallTime;
        // A crash file made after the first install survives keep 0.
        (void)test::WriteFileBytes(dir_ / "Crashes" / "A-crash-1.log", "x");
        CrashReporterOptions second;
        second.appName = u"Renamed";
        second.crashFolder = dir_ / "Crashes";
        second.logFile = dir_ / "app.log";
        second.keepCount = 0;
        InstallCrashReporter(std::move(second));
        const bool ok = state.startWallTime == start && state.appName == u"Renamed" &&
                        std::filesystem::exists(dir_ / "Crashes" / "A-crash-1.log") && state.handlersInstalled;
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace qz::platform
