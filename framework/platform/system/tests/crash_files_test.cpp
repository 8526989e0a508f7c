#include "platform/system/crash_files.h"

#include <gtest/gtest.h>

#include "foundation/app_folders.h"
#include "platform/system/crash_report_text.h"
#include "testing/test_support.h"

namespace qz::platform {
namespace {

class CrashFilesTest : public test::TempFolderTest {
 protected:
  CrashFilesTest() : TempFolderTest("crash-files") {}
};

TEST_F(CrashFilesTest, StampsAreLocalTimeOfFixedWidth) {
  {
    test::ScopedEnv tz("TZ", "UTC");
    ::tzset();
    // 2026-03-04 05:06:07 UTC.
    EXPECT_EQ(FormatFileTimestamp(17'726'007'670'000'000), "20260304-050607");
    EXPECT_EQ(FormatFileTimestamp(0), "19700101-000000");
  }
  ::tzset();
}

TEST_F(CrashFilesTest, ReportsAreUtf8WithCrLfAndNoMark) {
  const auto path = dir_ / "new" / "folder" / "a-crash-1.log";
  ASSERT_TRUE(WriteCrashReportFile(path, u"one\ntw\u00f6\nthree\n"));
  EXPECT_EQ(test::ReadFileBytes(path), "one\r\ntw\xC3\xB6\r\nthree\r\n");
  std::filesystem::create_directory(dir_ / "taken.log");
  EXPECT_FALSE(WriteCrashReportFile(dir_ / "taken.log", u"x"));
}

class CrashFilesDeathTest : public CrashFilesTest {};

TEST_F(CrashFilesDeathTest, OneStemPerProcessAndAnEmptyAppIdIsQz) {
  EXPECT_EXIT(
      {
        ui::AppDescriptor descriptor = ui::DefaultAppDescriptor();
        descriptor.appId.clear();
        ui::DefaultAppDescriptor() = descriptor;
        const std::filesystem::path log = CrashFilePath("log");
        const std::filesystem::path dump = CrashFilePath("dmp");
        const bool ok = log.stem() == dump.stem() && log.extension() == ".log" && dump.extension() == ".dmp" &&
                        log.filename().string().rfind("qz-crash-", 0) == 0;
        std::exit(ok ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(CrashFilesDeathTest, AnUnwritableFolderIsToldOnStandardError) {
  EXPECT_EXIT(
      {
        CrashReporterOptions options;
        options.appName = u"Demo";
        // A file where the crash folder should be.
        (void)test::WriteFileBytes(dir_ / "Crashes", "in the way");
        options.crashFolder = dir_ / "Crashes";
        options.logFile = dir_ / "app.log";
        test::SetEnv("QZ_CRASH_TEST", nullptr);
        InstallCrashReporter(std::move(options));
        CrashInfo info;
        info.kind = u"Stack overflow";
        std::exit(info.WriteReport() ? 1 : 0);
      },
      testing::ExitedWithCode(0), "Demo crashed: Stack overflow\nCrash report could not be written to: .*Crashes/");
}

}  // namespace
}  // namespace qz::platform
