// A test crash planned on the UI thread is run by that thread's message
// loop, at the first message after the delay, even when none would come.
#include <gtest/gtest.h>
#include <signal.h>

#include "platform/message_loop.h"
#include "platform/system/crash_reporter.h"
#include "testing/test_support.h"

namespace qz::platform {
namespace {

class UiThreadCrashTest : public test::TempFolderTest {
 protected:
  UiThreadCrashTest() : TempFolderTest("ui-crash") {}
};

TEST_F(UiThreadCrashTest, TheIdleLoopCrashesAfterTheDelay) {
  EXPECT_EXIT(
      {
        test::SetEnv("QZ_CRASH_TEST", "abort");
        test::SetEnv("QZ_CRASH_TEST_THREAD", "ui");
        test::SetEnv("QZ_CRASH_TEST_DELAY_MS", "100");
        CrashReporterOptions options;
        options.appName = u"Looping";
        options.crashFolder = dir_ / "Crashes";
        options.logFile = dir_ / "app.log";
        InstallCrashReporter(std::move(options));
        ui::MessageLoop loop;
        for (int turn = 0; turn < 1000; ++turn) (void)loop.Turn(1000);
        std::exit(0);
      },
      testing::KilledBySignal(SIGABRT), "Looping crashed: abort\\(\\) was called");
}

}  // namespace
}  // namespace qz::platform
