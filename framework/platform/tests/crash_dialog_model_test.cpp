// The crash dialog's texts and its crash-logs archive (checked with
// `unzip -t`), copied to a clipboard in memory.
#include "platform/crash_dialog_model.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "foundation/utf.h"
#include "platform/system/crash_logs_archive.h"
#include "platform/system/crash_reporter.h"
#include "testing/clipboard_fakes.h"
#include "testing/test_support.h"

namespace qz::platform {
namespace {

using test::NarrowAscii;

// The names of an archive's entries as `unzip -Z1` lists them, after
// `unzip -t` accepted it; empty when it did not.
std::vector<std::string> ArchiveNames(const std::filesystem::path& zip) {
  const std::string check = "unzip -tq '" + zip.string() + "' >/dev/null 2>&1";
  const int status = std::system(check.c_str());
  if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
  std::vector<std::string> names;
  const std::string list = "unzip -Z1 '" + zip.string() + "'";
  if (FILE* pipe = ::popen(list.c_str(), "r")) {
    char line[1024];
    while (std::fgets(line, sizeof line, pipe)) {
      std::string name = line;
      while (!name.empty() && name.back() == '\n') name.pop_back();
      names.push_back(name);
    }
    ::pclose(pipe);
  }
  return names;
}

// Points the reporter's snapshot at this test's folder and puts it back.
class CrashLogsTest : public test::TempFolderTest {
 protected:
  CrashLogsTest() : TempFolderTest("crash-logs") {}
  void SetUp() override {
    TempFolderTest::SetUp();
    CrashReporterState& state = CrashReporterStateInstance();
    std::lock_guard lock(state.mutex);
    logFile_ = state.logFile;
    helpLink_ = state.helpLink;
    appName_ = state.appName;
    attachments_ = state.attachmentProvider;
    state.logFile = dir_ / "app.log";
    state.helpLink = u"https://example.org/help";
    state.appName = u"Demo";
    state.attachmentProvider = [] {
      return std::vector<CrashAttachment>{{"project.json", "{}"}, {"../escape.txt", "no"}, {"", "no"}};
    };
    PublishCrashReporterSnapshot(state);
  }
  void TearDown() override {
    CrashReporterState& state = CrashReporterStateInstance();
    std::lock_guard lock(state.mutex);
    state.logFile = logFile_;
    state.helpLink = helpLink_;
    state.appName = appName_;
    state.attachmentProvider = attachments_;
    PublishCrashReporterSnapshot(state);
  }

  std::filesystem::path logFile_;
  std::u16string helpLink_, appName_;
  CrashAttachmentProviderFn attachments_;
};

TEST_F(CrashLogsTest, TheModelCarriesTheTexts) {
  const CrashDialogModel model = MakeCrashDialogModel(u"report", u"/c/demo-crash-1.log");
  EXPECT_EQ(NarrowAscii(model.title), "Demo");
  EXPECT_EQ(NarrowAscii(model.headline), "Demo has stopped because of an unexpected error.");
  EXPECT_EQ(NarrowAscii(model.copyLogsLabel), "Copy Crash Logs");
  EXPECT_EQ(NarrowAscii(model.saveLogsLabel), "Save Crash Logs...");
  EXPECT_EQ(NarrowAscii(model.helpLink), "https://example.org/help");
  EXPECT_EQ(NarrowAscii(model.saveFailure), "The crash logs could not be saved to {0}.");
}

TEST_F(CrashLogsTest, TheArchiveHoldsTheCrashItsLogEarlierReportsAndAttachments) {
  const auto crashes = dir_ / "Crashes";
  std::filesystem::create_directory(crashes);
  ASSERT_TRUE(test::WriteFileBytes(crashes / "demo-crash-20260304-050607.log", "report"));
  ASSERT_TRUE(test::WriteFileBytes(crashes / "demo-crash-20260304-050607.dmp", "dump"));
  ASSERT_TRUE(test::WriteFileBytes(crashes / "demo-crash-20260304-050607.zip", "old archive"));
  ASSERT_TRUE(test::WriteFileBytes(crashes / "demo-crash-20260101-000000.log", "earlier"));
  ASSERT_TRUE(test::WriteFileBytes(crashes / "demo-crash-20260101-000000.dmp", "earlier dump"));
  ASSERT_TRUE(test::WriteFileBytes(crashes / "notes.txt", "unrelated"));
  ASSERT_TRUE(test::WriteFileBytes(dir_ / "app.log", std::string(1 << 20, 'x') + "tail"));

  test::FakeClipboardService clipboard;
  auto fake = std::shared_ptr<test::FakeClipboardService>(&clipboard, [](test::FakeClipboardService*) {});
  const std::shared_ptr<ClipboardService> before = CurrentClipboardService();
  InstallClipboardService(fake);
  const CrashDialogModel model =
      MakeCrashDialogModel(u"the report", Utf8ToWide((crashes / "demo-crash-20260304-050607.log").string()));
  std::filesystem::path archive;
  std::string error;
  const bool copied = model.CopyCrashLogs(&archive, &error);
  InstallClipboardService(before);
  ASSERT_TRUE(copied) << error;
  EXPECT_EQ(archive, crashes / "demo-crash-20260304-050607.zip");
  EXPECT_EQ(ArchiveNames(archive), (std::vector<std::string>{
                                       "demo-crash-20260304-050607/demo-crash-20260304-050607.log",
                                       "demo-crash-20260304-050607/demo-crash-20260304-050607.dmp",
                                       "demo-crash-20260304-050607/app.log",
                                       "earlier/demo-crash-20260101-000000.log",
                                       "demo-crash-20260304-050607/project.json",
                                   }));
  EXPECT_EQ(clipboard.OfferText("text/uri-list"), "file://" + archive.string() + "\r\n");
  EXPECT_EQ(clipboard.OfferText("UTF8_STRING"), "the report");
}

TEST_F(CrashLogsTest, NamesStayUniqueAndEmptyFoldersAreNothingToArchive) {
  ZipEntryCollector collector;
  for (const char* name : {"a.log", "a.log", "a.log", "README", "README"}) AddUniqueZipEntry(collector, name, {});
  EXPECT_EQ(collector.names, (std::vector<std::string>{"a.log", "a-2.log", "a-3.log", "README", "README-2"}));
  EXPECT_EQ(CrashLogsArchiveName("/c/x-crash-1.log"), "x-crash-1.zip");
  EXPECT_EQ(CrashLogsArchiveName(""), "crash.zip");

  CrashReporterState& state = CrashReporterStateInstance();
  {
    std::lock_guard lock(state.mutex);
    state.logFile.clear();
    state.attachmentProvider = nullptr;
    PublishCrashReporterSnapshot(state);
  }
  std::string error;
  EXPECT_FALSE(WriteCrashLogsArchive(dir_ / "out.zip", dir_ / "missing" / "x-crash-1.log", &error));
  EXPECT_EQ(error, "nothing to archive");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.zip"));
}

}  // namespace
}  // namespace qz::platform
