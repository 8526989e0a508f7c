#include "project/project_backups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "foundation/atomic_file.h"
#include "project_file_test_support.h"

namespace fs = std::filesystem;

namespace pn::project {
namespace {

using qz::test::ReadFileBytes;
using qz::test::WriteFileBytes;
using test::ProjectText;
using test::ReadProject;
using test::StandInReader;

constexpr const char* kUnreadable = "The project file could not be read.";
constexpr const char* kNewer =
    "This project was saved by a newer version of Video Vantrel. Update Video Vantrel to open it.";

class ProjectBackupsTest : public test::ProjectFileTest {
 protected:
  fs::path Main() const { return dir_ / "Film.vantrel"; }
  fs::path Bak() const { return dir_ / "Film.vantrel.bak"; }

  // Loads through the stand-in reader: the report on success, the failure's
  // code and sentence otherwise.
  bool Load() {
    project_ = ReadProject{};
    report_ = OpenReport{};
    calls_ = 0;
    qz::Result<OpenReport> loaded = LoadProjectWithBackup(Main(), StandInReader(&project_, &calls_));
    code_ = loaded.code();
    error_ = std::string(loaded.message());
    if (loaded) report_ = std::move(*loaded);
    return loaded.ok();
  }

  ReadProject project_;
  OpenReport report_;
  qz::ErrorCode code_ = qz::ErrorCode::Ok;
  std::string error_;
  int calls_ = 0;
};

TEST_F(ProjectBackupsTest, AReadableMainFileIsUsedAsIs) {
  const std::string text = ProjectText("Main");
  ASSERT_TRUE(WriteFileBytes(Main(), text));
  ASSERT_TRUE(WriteFileBytes(Bak(), ProjectText("Backup")));
  ASSERT_TRUE(Load()) << error_;
  EXPECT_EQ(error_, "");
  EXPECT_EQ(project_.name, "Main");
  EXPECT_EQ(project_.path, Main());
  EXPECT_FALSE(project_.modified);
  EXPECT_TRUE(DiskStamp::SameFile(project_.savedDocument, MakeDiskStamp(Main(), text)));
  EXPECT_FALSE(report_.openedFromBackup);
  EXPECT_EQ(report_.path, Main());
  EXPECT_EQ(report_.primaryError, "");
  EXPECT_EQ(report_.documentVersion, 15);
  EXPECT_EQ(report_.editorProduct, "videovantrel");
  EXPECT_EQ(calls_, 1);
}

// The main file is damaged or gone and its backup is intact: the project
// comes from the backup but belongs to the main path, marked for saving.
TEST_F(ProjectBackupsTest, ADamagedOrMissingMainFileFallsBackToTheBackup) {
  struct Case {
    const char* what;
    std::optional<std::string> main;  // none: no main file
    std::string primaryError;         // empty: any parser message
  };
  const std::string full = ProjectText("Main");
  const Case cases[] = {
      {"cut off mid-way", full.substr(0, full.size() / 2), ""},
      {"empty file", std::string(), ""},
      {"not an object", std::string("[1,2]"), "The project root is not an object."},
      {"no version", std::string("{\"bins\":[{}],\"media\":[],\"sequences\":[]}"),
       "The project does not declare a version."},
      {"version as text", std::string("{\"bins\":[{}],\"media\":[],\"sequences\":[],\"version\":\"15\"}"),
       "The project does not declare a version."},
      {"version 0", ProjectText("Main", 0),
       "This project was saved by a version of Video Vantrel that is too old to open here."},
      {"no bins", std::string("{\"media\":[],\"sequences\":[],\"version\":15}"),
       "The project is missing a required collection."},
      {"missing", std::nullopt, kUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Main());
    if (c.main) {
      ASSERT_TRUE(WriteFileBytes(Main(), *c.main));
    }
    ASSERT_TRUE(WriteFileBytes(Bak(), ProjectText("Backup")));
    ASSERT_TRUE(Load()) << error_;
    EXPECT_EQ(error_, "");
    EXPECT_EQ(project_.name, "Backup");
    EXPECT_EQ(project_.path, Main());
    EXPECT_TRUE(project_.modified);
    // The stamp describes the main file as it is now, so the next save
    // compares against what is on disk rather than against the backup.
    if (c.main) {
      EXPECT_TRUE(DiskStamp::SameFile(project_.savedDocument, MakeDiskStamp(Main(), *c.main)));
    } else {
      EXPECT_FALSE(project_.savedDocument.valid);
    }
    EXPECT_TRUE(report_.openedFromBackup);
    EXPECT_EQ(report_.path, Bak());
    if (c.primaryError.empty()) {
      EXPECT_NE(report_.primaryError, "");
    } else {
      EXPECT_EQ(report_.primaryError, c.primaryError);
    }
    // Neither file was touched.
    EXPECT_EQ(ReadFileBytes(Bak()), ProjectText("Backup"));
    if (c.main) {
      EXPECT_EQ(ReadFileBytes(Main()), *c.main);
    }
  }
}

// A file a newer editor wrote is not damaged: its older backup must not take
// its place, or saving would overwrite the newer work.
TEST_F(ProjectBackupsTest, AMainFileFromANewerEditorIsNeverReplacedByItsBackup) {
  for (const char* version : {"16", "18446744073709551615"}) {
    SCOPED_TRACE(version);
    const std::string newer =
        std::string("{\"bins\":[{}],\"media\":[],\"name\":\"Newer\",\"sequences\":[],\"version\":") + version + "}";
    ASSERT_TRUE(WriteFileBytes(Main(), newer));
    ASSERT_TRUE(WriteFileBytes(Bak(), ProjectText("Backup")));
    EXPECT_FALSE(Load());
    EXPECT_EQ(code_, qz::ErrorCode::TooNew);
    EXPECT_EQ(error_, kNewer);
    EXPECT_FALSE(project_.loaded);
    EXPECT_EQ(calls_, 1);  // the backup was never read
    EXPECT_EQ(ReadFileBytes(Main()), newer);
    EXPECT_EQ(ReadFileBytes(Bak()), ProjectText("Backup"));
  }
}

TEST_F(ProjectBackupsTest, WhenBothFilesFailBothMessagesAreReported) {
  struct Case {
    const char* what;
    std::optional<std::string> main, backup;
    qz::ErrorCode code;  // the main file's
    std::string error;
  };
  const Case cases[] = {
      {"both missing", std::nullopt, std::nullopt, qz::ErrorCode::NotFound,
       std::string("Primary project: ") + kUnreadable + " Backup: " + kUnreadable},
      {"damaged main, newer backup", std::string("{\"version\":15}"), ProjectText("Backup", 16),
       qz::ErrorCode::Malformed,
       std::string("Primary project: The project is missing a required collection. Backup: ") + kNewer},
      {"missing main, empty bins in backup", std::nullopt,
       std::string("{\"bins\":[],\"media\":[],\"sequences\":[],\"version\":15}"), qz::ErrorCode::NotFound,
       std::string("Primary project: ") + kUnreadable + " Backup: The project has no root bin."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Main());
    fs::remove(Bak());
    if (c.main) {
      ASSERT_TRUE(WriteFileBytes(Main(), *c.main));
    }
    if (c.backup) {
      ASSERT_TRUE(WriteFileBytes(Bak(), *c.backup));
    }
    EXPECT_FALSE(Load());
    EXPECT_EQ(code_, c.code);
    EXPECT_EQ(error_, c.error);
    EXPECT_FALSE(project_.loaded);
  }
}

TEST_F(ProjectBackupsTest, APathAndAReaderAreRequired) {
  ReadProject project;
  for (const qz::Result<OpenReport>& loaded :
       {LoadProjectWithBackup("", StandInReader(&project)), LoadProjectWithBackup(Main(), ProjectDocumentReader())}) {
    EXPECT_EQ(loaded.code(), qz::ErrorCode::InvalidArgument);
    EXPECT_EQ(loaded.message(), "A project path and destination are required.");
  }
}

// After falling back, saving writes the main path: the stamp taken from the
// damaged main file lets that save through; the damaged bytes rotated into
// the backup do not open, so the backup is made again from the recovered
// project.
TEST_F(ProjectBackupsTest, AProjectOpenedFromTheBackupSavesOverTheDamagedMainFile) {
  ASSERT_TRUE(WriteFileBytes(Main(), "{\"ver"));
  ASSERT_TRUE(WriteFileBytes(Bak(), ProjectText("Backup")));
  ASSERT_TRUE(Load());
  ASSERT_TRUE(report_.openedFromBackup);
  const qz::Result<SaveReport> saved =
      WriteProjectFile(project_.path, ProjectText("Recovered"), project_.savedDocument);
  ASSERT_TRUE(saved) << saved.message();
  EXPECT_EQ(ReadFileBytes(Main()), ProjectText("Recovered"));
  EXPECT_EQ(ReadFileBytes(Bak()), ProjectText("Recovered"));
  ASSERT_TRUE(Load());
  EXPECT_FALSE(report_.openedFromBackup);
  EXPECT_EQ(project_.name, "Recovered");
}

TEST_F(ProjectBackupsTest, EnsureProjectBackupKeepsAnExistingBackup) {
  ASSERT_TRUE(WriteFileBytes(Main(), ProjectText("now")));
  ASSERT_TRUE(WriteFileBytes(Bak(), ProjectText("before")));
  EXPECT_TRUE(EnsureProjectBackup(Main()));
  EXPECT_EQ(ReadFileBytes(Bak()), ProjectText("before"));
  fs::remove(Bak());
  EXPECT_TRUE(EnsureProjectBackup(Main()));
  EXPECT_EQ(ReadFileBytes(Bak()), ProjectText("now"));
  // One that does not parse is no backup.
  ASSERT_TRUE(WriteFileBytes(Bak(), "before"));
  EXPECT_TRUE(EnsureProjectBackup(Main()));
  EXPECT_EQ(ReadFileBytes(Bak()), ProjectText("now"));
  EXPECT_EQ(EnsureProjectBackup(dir_ / "missing.vantrel").code(), qz::ErrorCode::NotFound);
}

}  // namespace
}  // namespace pn::project
