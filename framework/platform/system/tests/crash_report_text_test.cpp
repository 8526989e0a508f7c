#include "platform/system/crash_report_text.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

#include "foundation/utf.h"
#include "testing/test_support.h"

namespace qz::platform {
namespace {

using test::NarrowAscii;

// Sets the reporter's state for one test and puts the old one back.
class CrashReportTextTest : public test::TempFolderTest {
 protected:
  CrashReportTextTest() : TempFolderTest("crash-report") {}

  void SetUp() override {
    TempFolderTest::SetUp();
    CrashReporterState& state = CrashReporterStateInstance();
    std::lock_guard lock(state.mutex);
    saved_.appName = state.appName;
    saved_.version = state.version;
    saved_.build = state.build;
    saved_.edition = state.edition;
    saved_.helpLink = state.helpLink;
    saved_.crashFolder = state.crashFolder;
    saved_.logFile = state.logFile;
    saved_.systemText = state.systemText;
    saved_.optionsApplied = state.optionsApplied;
    saved_.facts = state.facts;
    saved_.recentLog = state.recentLog;
    saved_.sections = state.sectionProvider;
    state.appName = u"Pane";
    state.version = u"";
    state.build = u"";
    state.edition = u"";
    state.helpLink = u"";
    state.crashFolder = dir_ / "Crashes";
    state.logFile = dir_ / "app.log";
    state.systemText = u"  OS: Test Linux\n";
    state.optionsApplied = false;
    state.facts.clear();
    state.recentLog.clear();
    state.sectionProvider = nullptr;
    PublishCrashReporterSnapshot(state);
  }
  void TearDown() override {
    CrashReporterState& state = CrashReporterStateInstance();
    std::lock_guard lock(state.mutex);
    state.appName = saved_.appName;
    state.version = saved_.version;
    state.build = saved_.build;
    state.edition = saved_.edition;
    state.helpLink = saved_.helpLink;
    state.crashFolder = saved_.crashFolder;
    state.logFile = saved_.logFile;
    state.systemText = saved_.systemText;
    state.optionsApplied = saved_.optionsApplied;
    state.facts = saved_.facts;
    state.recentLog = saved_.recentLog;
    state.sectionProvider = saved_.sections;
    PublishCrashReporterSnapshot(state);
  }

  template <typename Fn>
  void Change(Fn&& fn) {
    CrashReporterState& state = CrashReporterStateInstance();
    std::lock_guard lock(state.mutex);
    fn(state);
    PublishCrashReporterSnapshot(state);
  }

  std::string Report(const CrashInfo& info = {}, bool diagnostics = false) {
    return WideToUtf8(BuildCrashReportText(info, u"/crashes/Pane-crash-1.log", diagnostics));
  }

  struct Saved {
    std::u16string appName, version, build, edition, helpLink, systemText;
    std::filesystem::path crashFolder, logFile;
    bool optionsApplied = false;
    std::vector<std::pair<std::u16string, std::u16string>> facts;
    std::deque<std::u16string> recentLog;
    CrashReportSectionProviderFn sections;
  } saved_;
};

bool Has(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

TEST_F(CrashReportTextTest, TitleUnderlineAndHeaderLines) {
  const std::string crash = Report();
  const std::string crashTitle = "Pane crash report\n" + std::string(17, '=') + "\nProduct";
  EXPECT_EQ(crash.substr(0, crashTitle.size()), crashTitle);
  EXPECT_TRUE(Has(crash, "\nProduct: Pane\nBuild: (Release, GCC "));
  EXPECT_TRUE(Has(crash, "\nPlatform: Linux\nCrashed: "));
  EXPECT_TRUE(Has(crash, "\nReport: /crashes/Pane-crash-1.log\n"));
  EXPECT_FALSE(Has(crash, "Edition:"));
  EXPECT_FALSE(Has(crash, "Get help"));
  EXPECT_TRUE(Has(crash, "\nSystem\n  OS: Test Linux\n\nConfiguration\n"));
  const std::string diagnostics = Report({}, true);
  const std::string diagnosticsTitle = "Pane diagnostics report\n" + std::string(23, '=') + "\nProduct";
  EXPECT_EQ(diagnostics.substr(0, diagnosticsTitle.size()), diagnosticsTitle);
  EXPECT_FALSE(Has(diagnostics, "Report:"));
  EXPECT_FALSE(Has(diagnostics, "\nException\n"));
  EXPECT_TRUE(Has(diagnostics, "\nCaptured: "));

  Change([](CrashReporterState& s) {
    s.version = u"2.1";
    s.build = u"Dec 18 2026";
    s.edition = u"Retail";
    s.helpLink = u"https://example.org/help";
    s.optionsApplied = true;
    s.systemText.clear();
  });
  const std::string full = Report();
  EXPECT_TRUE(Has(full, "\nProduct: Pane 2.1\nBuild: Dec 18 2026 (Release, GCC "));
  EXPECT_TRUE(Has(full, "\nEdition: Retail\nPlatform: Linux\nSession: started "));
  EXPECT_TRUE(Has(full, ", crashed "));
  EXPECT_TRUE(Has(full, "\nSystem\n  (not collected)\n"));
  const std::string help = "\nGet help: https://example.org/help\n";
  EXPECT_EQ(full.substr(full.size() - help.size()), help);
}

TEST_F(CrashReportTextTest, ExceptionStackModulesAndAttachments) {
  CrashInfo info;
  info.kind = u"Access violation";
  info.details = u"address 0x0000000000000010";
  info.threadId = 77;
  info.uiThread = true;
  info.attachmentFiles = {u"/c/a.dmp", u"/c/a.txt", u"/c/b.DMP"};
  const std::string bare = Report(info);
  EXPECT_TRUE(Has(bare, "), thread 77 (UI thread)\n"));
  EXPECT_TRUE(Has(bare, "\nMinidump: /c/a.dmp\nCompanion: /c/a.txt\nCompanion: /c/b.DMP\n"));
  EXPECT_TRUE(Has(bare,
                  "\nException\n  Kind: Access violation\n  Details: address 0x0000000000000010\n\nStack\n"
                  "  (no frames captured)\n\nSystem\n"));
  info.stack = std::vector<std::u16string>(11, u"frame");
  info.modules = {u"libc.so.6"};
  const std::string framed = Report(info);
  EXPECT_TRUE(Has(framed, "\nStack\n   0  frame\n   1  frame\n"));
  EXPECT_TRUE(Has(framed, "\n  10  frame\n\nModules\n  libc.so.6\n"));
}

TEST_F(CrashReportTextTest, SectionsAreBounded) {
  Change([](CrashReporterState& s) {
    s.sectionProvider = [] {
      std::vector<CrashReportSection> sections;
      sections.push_back({u"Long", std::vector<std::u16string>(100, u"line")});
      sections.push_back({u"", {u"hidden"}});
      sections.push_back({u"Empty", {}});
      sections.push_back({u"Wide", {std::u16string(500, u'w')}});
      for (int i = 4; i < 9; ++i)
        sections.push_back({u"S" + std::u16string(1, static_cast<char16_t>(u'0' + i)), {u"x"}});
      return sections;
    };
  });
  const std::string report = Report();
  EXPECT_TRUE(Has(report, "\n  line\n  (20 more lines not shown)\n\nEmpty\n  (nothing to report)\n\nWide\n  " +
                              std::string(400, 'w') + "\n\nS4\n"));
  EXPECT_FALSE(Has(report, "hidden"));
  EXPECT_TRUE(Has(report, "\nS7\n  x\n\nRecent log\n"));
  EXPECT_FALSE(Has(report, "S8"));  // the ninth section
}

TEST_F(CrashReportTextTest, ABusyLockCostsTheFactsNotTheReport) {
  Change([](CrashReporterState& s) { s.facts = {{u"FFmpeg", u"59"}}; });
  ASSERT_TRUE(test::WriteFileBytes(dir_ / "app.log", "from the file\n"));
  EXPECT_TRUE(Has(Report(), "\n  FFmpeg: 59\n"));

  std::mutex m;
  std::condition_variable cv;
  bool held = false, done = false;
  std::thread holder([&] {
    CrashReporterState& state = CrashReporterStateInstance();
    std::lock_guard stateLock(state.mutex);
    std::unique_lock lock(m);
    held = true;
    cv.notify_all();
    cv.wait(lock, [&] { return done; });
  });
  std::string report;
  {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return held; });
  }
  report = Report();
  {
    std::lock_guard lock(m);
    done = true;
  }
  cv.notify_all();
  holder.join();
  EXPECT_TRUE(Has(report, "\n  (facts unavailable: the lock was held at the time of the crash)\n"));
  // The ring is under the lock: the log file stands in; the rest is there.
  EXPECT_TRUE(Has(report, "\nRecent log\n  from the file\n"));
  EXPECT_TRUE(Has(report, "Pane crash report\n"));
  EXPECT_TRUE(Has(report, "\nSystem\n  OS: Test Linux\n"));
}

TEST_F(CrashReportTextTest, TheRecentLogComesFromTheRingElseTheLogFile) {
  ASSERT_TRUE(test::WriteFileBytes(dir_ / "app.log", "one\r\ntwo\r\nthree\r\n"));
  EXPECT_TRUE(Has(Report(), "\nRecent log\n  one\n  two\n  three\n"));
  EXPECT_TRUE(Has(Report({}, true), "\nRecent log\n  (nothing logged)\n"));  // diagnostics never read the file
  Change([](CrashReporterState& s) { s.recentLog = {u"ring 1", u"ring 2"}; });
  EXPECT_TRUE(Has(Report(), "\nRecent log\n  ring 1\n  ring 2\n"));
  Change([](CrashReporterState& s) {
    s.recentLog.clear();
    s.logFile = "";
  });
  EXPECT_TRUE(Has(Report(), "\nRecent log\n  (nothing logged)\n"));
  EXPECT_FALSE(Has(Report(), "\nLog: "));
}

TEST_F(CrashReportTextTest, LogTailsKeepCompleteLinesAndDecodeUtf16) {
  std::string big;
  for (int i = 0; big.size() < 10000; ++i) big += "line " + std::to_string(i) + "\r\n";
  big.resize(10000);
  ASSERT_TRUE(test::WriteFileBytes(dir_ / "big.log", big));
  const std::string tail = WideToUtf8(ReadLogTail(dir_ / "big.log", 6144));
  EXPECT_LE(tail.size(), 6144u);
  EXPECT_EQ(tail.find('\r'), std::string::npos);
  EXPECT_EQ(tail.substr(0, 5), "line ");  // starts at a complete line
  EXPECT_TRUE(big.find(tail.substr(0, tail.find('\n')) + "\r\n") != std::string::npos);

  std::string utf16 = "\xFF\xFE";
  for (char c : std::string("ab\r\nc\n\n")) utf16 += std::string{c, '\0'};
  ASSERT_TRUE(test::WriteFileBytes(dir_ / "wide.log", utf16));
  EXPECT_EQ(WideToUtf8(ReadLogTail(dir_ / "wide.log", 6144)), "ab\nc");
  EXPECT_EQ(ReadLogTail(dir_ / "missing.log", 6144), u"");
  EXPECT_EQ(ReadLogTail(dir_ / "big.log", 0), u"");
}

TEST(CrashReportPartsTest, UptimeAndLocalTime) {
  EXPECT_EQ(NarrowAscii(FormatUptime(3'725'900'000'000)), "1:02:05");
  EXPECT_EQ(NarrowAscii(FormatUptime(90'000'000'000'000)), "25:00:00");
  EXPECT_EQ(NarrowAscii(FormatUptime(0)), "0:00:00");
  {
    test::ScopedEnv tz("TZ", "UTC");
    ::tzset();
    EXPECT_EQ(NarrowAscii(FormatLocalTime(17'662'752'000'000'000)), "2025-12-21 00:00:00");
  }
  ::tzset();
}

TEST(CrashReportPartsTest, TheProgramEnvironmentNeverCarriesTheLinkNonce) {
  test::ScopedEnv a("QZ_CRASH_TEST_DELAY_MS", "5"), b("BRINDLEKIT_DATA_DIR", "/data"), c("brindlekit_lower", "x"),
      d("QZ_LINK_NONCE", "secret"), e("QZX", "no");
  const std::vector<std::string> entries = ProgramEnvironment();
  const auto has = [&](std::string_view entry) {
    return std::find(entries.begin(), entries.end(), entry) != entries.end();
  };
  EXPECT_TRUE(has("QZ_CRASH_TEST_DELAY_MS=5"));
  EXPECT_TRUE(has("BRINDLEKIT_DATA_DIR=/data"));
  EXPECT_FALSE(has("brindlekit_lower=x"));
  EXPECT_FALSE(has("QZX=no"));
  for (const std::string& entry : entries) EXPECT_EQ(entry.find("QZ_LINK_NONCE"), std::string::npos);
}

}  // namespace
}  // namespace qz::platform
