#include "platform/system/diagnostics_package.h"

#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/wait.h>

#include <cstring>
#include <regex>

#include "foundation/utf.h"
#include "testing/test_support.h"

namespace qz::platform {
namespace {

using test::NarrowAscii;

class DiagnosticsPackageTest : public test::TempFolderTest {
 protected:
  DiagnosticsPackageTest() : TempFolderTest("diagnostics") {}

  // The entry names of a zip that `unzip -t` accepts; empty otherwise.
  std::vector<std::string> Entries(const std::filesystem::path& zip) {
    const std::string check = "unzip -tq '" + zip.string() + "' >/dev/null 2>&1";
    const int status = std::system(check.c_str());
    if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::vector<std::string> names;
    if (FILE* pipe = ::popen(("unzip -Z1 '" + zip.string() + "'").c_str(), "r")) {
      char line[1024];
      while (std::fgets(line, sizeof line, pipe)) names.emplace_back(line, std::strcspn(line, "\n"));
      ::pclose(pipe);
    }
    return names;
  }

  DiagnosticsSnapshot Snapshot(std::u16string text = u"Demo diagnostics report\n") {
    return {std::move(text), dir_ / "app.log", dir_ / "Crashes"};
  }
};

TEST_F(DiagnosticsPackageTest, HoldsTheReportReadMeLogAndTheTenNewestCrashReports) {
  std::filesystem::create_directory(dir_ / "Crashes");
  for (int day = 1; day <= 12; ++day) {
    const std::string stem = std::string("demo-crash-202603") + (day < 10 ? "0" : "") + std::to_string(day) + "-000000";
    ASSERT_TRUE(test::WriteFileBytes(dir_ / "Crashes" / (stem + ".log"), "report"));
    ASSERT_TRUE(test::WriteFileBytes(dir_ / "Crashes" / (stem + ".dmp"), "dump"));
  }
  ASSERT_TRUE(test::WriteFileBytes(dir_ / "Crashes" / "demo-crash-20260301-000000.zip", "archive"));
  ASSERT_TRUE(test::WriteFileBytes(dir_ / "app.log", std::string((1 << 20) + 10, 'l')));
  const auto target = dir_ / "package.zip";
  std::u16string error;
  ASSERT_TRUE(WriteDiagnosticsPackage(target, Snapshot(), {{"project.json", "{}"}, {"media.json", "[]"}}, &error))
      << NarrowAscii(error);
  std::vector<std::string> expected = {"diagnostics.txt", "README.txt", "logs/startup.log"};
  for (int day = 12; day >= 3; --day) {
    expected.push_back(std::string("earlier/demo-crash-202603") + (day < 10 ? "0" : "") + std::to_string(day) +
                       "-000000.log");
  }
  expected.push_back("project/project.json");
  expected.push_back("project/media.json");
  EXPECT_EQ(Entries(target), expected);
  const std::string listing = test::ReadFileBytes(target);
  EXPECT_NE(listing.find("Diagnostics package saved by the user. Nothing was uploaded.\n"), std::string::npos);
}

TEST_F(DiagnosticsPackageTest, TheLogLinesFollowTheLogPath) {
  const auto target = dir_ / "package.zip";
  DiagnosticsSnapshot noLog = Snapshot();
  noLog.logFile.clear();
  ASSERT_TRUE(WriteDiagnosticsPackage(target, noLog, {}));
  EXPECT_EQ(Entries(target), (std::vector<std::string>{"diagnostics.txt", "README.txt"}));
  ASSERT_TRUE(WriteDiagnosticsPackage(target, Snapshot(), {}));  // the log file is missing
  EXPECT_EQ(Entries(target), (std::vector<std::string>{"diagnostics.txt", "README.txt", "logs/unavailable.txt"}));
}

TEST_F(DiagnosticsPackageTest, RefusalsSayWhyAndLeaveNoFile) {
  const std::vector<CrashAttachment> tooMany(65, CrashAttachment{"a", "x"});
  struct Case {
    const char* what;
    DiagnosticsSnapshot snapshot;
    std::vector<CrashAttachment> attachments;
    std::string error;
  };
  const Case cases[] = {
      {"a 70 MB report",
       Snapshot(std::u16string(70u << 20, u'r')),
       {},
       "The diagnostics report exceeds the 64 MB package limit."},
      {"a 40 MB attachment after 30 MB",
       Snapshot(std::u16string(30u << 20, u'r')),
       {{"big.bin", std::string(40u << 20, 'b')}},
       "Project metadata exceeds the 64 MB package limit."},
      {"65 attachments", Snapshot(), tooMany, "Too many diagnostics attachments."},
      {"a slash", Snapshot(), {{"a/b", "x"}}, "An attachment has an invalid file name."},
      {"a colon", Snapshot(), {{"c:x", "x"}}, "An attachment has an invalid file name."},
      {"dot dot", Snapshot(), {{"..", "x"}}, "An attachment has an invalid file name."},
      {"empty name", Snapshot(), {{"", "x"}}, "An attachment has an invalid file name."},
      {"a zero byte", Snapshot(), {{std::string("a\0b", 3), "x"}}, "An attachment has an invalid file name."},
      {"twice the same name",
       Snapshot(),
       {{"p.json", "1"}, {"p.json", "2"}},
       "Two diagnostics attachments have the same file name."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string error;
    EXPECT_FALSE(WriteDiagnosticsPackage(dir_ / "refused.zip", c.snapshot, c.attachments, &error));
    EXPECT_EQ(NarrowAscii(error), c.error);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "refused.zip"));
  }
}

TEST_F(DiagnosticsPackageTest, CancellingSaysCanceledEvenDuringTheZip) {
  std::u16string error;
  EXPECT_FALSE(WriteDiagnosticsPackage(dir_ / "c.zip", Snapshot(), {}, &error, [] { return true; }));
  EXPECT_EQ(NarrowAscii(error), "Diagnostics package canceled.");
  // Late: while the zip writer copies the attachment.
  int asked = 0;
  EXPECT_FALSE(WriteDiagnosticsPackage(dir_ / "c.zip", Snapshot(), {{"big.bin", std::string(4 << 20, 'b')}}, &error,
                                       [&] { return ++asked > 6; }));
  EXPECT_EQ(NarrowAscii(error), "Diagnostics package canceled.");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "c.zip"));
  EXPECT_FALSE(WriteDiagnosticsPackage(dir_ / "missing" / "c.zip", Snapshot(), {}, &error));
  EXPECT_EQ(NarrowAscii(error), "The ZIP could not be saved. Check the destination and available disk space.");
}

TEST(DiagnosticsNameTest, NamesTheAppAndTheTime) {
  EXPECT_TRUE(std::regex_match(DiagnosticsFileName(), std::regex("Brindlekit-diagnostics-[0-9]{8}-[0-9]{6}[.]zip")))
      << DiagnosticsFileName();
  const DiagnosticsSnapshot snapshot = CaptureDiagnosticsReport();
  EXPECT_NE(WideToUtf8(snapshot.reportText).find(" diagnostics report\n"), std::string::npos);
  EXPECT_EQ(WideToUtf8(snapshot.reportText).find("\nException\n"), std::string::npos);
}

}  // namespace
}  // namespace qz::platform
