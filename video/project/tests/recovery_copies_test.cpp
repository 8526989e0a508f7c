#include "project/recovery_copies.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/atomic_file.h"
#include "foundation/file_io.h"
#include "foundation/file_lock.h"
#include "project_file_test_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace pn::project {
namespace {

using qz::platform::Json;
using qz::test::ReadFileBytes;
using qz::test::SortedEntryNames;
using qz::test::WriteFileBytes;
using test::ProjectText;
using test::ReadProject;
using test::StandInReader;

// A copy as the copy writer makes it: a project document plus "recovery".
struct CopySpec {
  std::string name = "Film";
  fs::path source;
  std::int64_t savedAt = 1700000000000;
  std::uint64_t revision = 1;
  std::optional<std::string> sessionId;  // none: this process's
  bool withSession = true;
  // The layout this editor writes: "name" and "recovery" first. Otherwise
  // all members in key order, as older copies have them.
  bool leading = false;
};

CopySpec Spec(fs::path source, std::int64_t savedAt = 1700000000000, std::uint64_t revision = 1) {
  CopySpec spec;
  spec.source = std::move(source);
  spec.savedAt = savedAt;
  spec.revision = revision;
  return spec;
}

std::string CopyText(const CopySpec& spec) {
  Json root;
  EXPECT_TRUE(Json::Parse(ProjectText(spec.name), &root));
  Json recovery = MakeRecoveryMetadata(spec.source, spec.savedAt, spec.revision);
  if (!spec.withSession) {
    Json without = Json::Object();
    for (const auto& [key, value] : Json::Members(&recovery)) {
      if (key != recovery_keys::kSessionId) without.Set(std::string(key), value);
    }
    recovery = std::move(without);
  } else if (spec.sessionId) {
    recovery.Set(std::string(recovery_keys::kSessionId), Json(*spec.sessionId));
  }
  root.Set(std::string(recovery_keys::kRecovery), std::move(recovery));
  if (!spec.leading) return Json::ToString(root);
  std::string text = "{\"name\":" + Json::ToString(*Json::Member(&root, "name")) +
                     ",\"recovery\":" + Json::ToString(*Json::Member(&root, recovery_keys::kRecovery));
  for (const auto& [key, value] : Json::Members(&root)) {
    if (key == "name" || key == recovery_keys::kRecovery) continue;
    text += "," + Json::ToString(Json(key)) + ":" + Json::ToString(value);
  }
  return text + "}";
}

// The copies a scan listed; a failed scan fails the test and lists none.
using test::Listed;

std::vector<std::string> Names(const std::vector<RecoveryCopyInfo>& infos) {
  std::vector<std::string> names;
  for (const RecoveryCopyInfo& info : infos) names.push_back(info.path.filename().native());
  return names;
}

TEST(RecoveryCopyMetadata, WrittenForm) {
  const std::string_view session = RecoverySessionId();
  ASSERT_EQ(session.size(), 16u);
  EXPECT_EQ(session.find_first_not_of("0123456789abcdef"), std::string_view::npos) << session;
  EXPECT_EQ(Json::ToString(MakeRecoveryMetadata("/p/Trip.vantrel", 1700000000000, 42)),
            "{\"documentRevision\":42,\"savedAtUtcMilliseconds\":1700000000000,\"sessionId\":\"" +
                std::string(session) + "\",\"sourcePath\":\"/p/Trip.vantrel\",\"version\":1}");
  EXPECT_EQ(Json::ToString(MakeRecoveryMetadata("", 5, 0)),
            "{\"documentRevision\":0,\"savedAtUtcMilliseconds\":5,\"sessionId\":\"" + std::string(session) +
                "\",\"sourcePath\":\"\",\"version\":1}");
}

class RecoveryCopiesTest : public test::ProjectFileTest {
 protected:
  fs::path WriteCopy(const fs::path& file, const CopySpec& spec) {
    EXPECT_TRUE(WriteFileBytes(file, CopyText(spec)));
    return file;
  }
  // Saves `text` to `project` as the save worker does and records the save.
  DiskStamp SaveProject(const fs::path& project, const std::string& text, std::uint64_t revision) {
    const qz::Result<SaveReport> saved = WriteProjectFile(project, text, DiskStamp{});
    EXPECT_TRUE(saved) << saved.message();
    const DiskStamp written = saved ? saved->written : DiskStamp{};
    NoteProjectSaved(written, revision);
    return written;
  }
};

TEST_F(RecoveryCopiesTest, ReadingAValidCopy) {
  const fs::path source = dir_ / "Film.vantrel";
  ASSERT_TRUE(WriteFileBytes(source, "saved bytes"));
  const fs::path copy = WriteCopy(dir_ / "Film-1700000000000-r42.vantrel", Spec(source, 1700000000000, 42));
  ReadProject project;
  const qz::Result<RecoveryCopyRead> read = ReadRecoveryCopy(copy, StandInReader(&project));
  ASSERT_TRUE(read) << read.message();
  const RecoveryCopyInfo& info = read->info;
  const OpenReport& report = read->report;
  EXPECT_EQ(project.name, "Film");
  EXPECT_EQ(project.path, source);
  EXPECT_TRUE(project.modified);
  // Saving over the source later notices changes made after the copy.
  EXPECT_TRUE(DiskStamp::SameFile(project.savedDocument, MakeDiskStamp(source, "saved bytes")));
  EXPECT_EQ(info.path, copy);
  EXPECT_EQ(info.sourcePath, source);
  EXPECT_EQ(info.projectName, u"Film");
  EXPECT_EQ(info.savedAtUtcMilliseconds, 1700000000000);
  EXPECT_EQ(info.documentRevision, 42u);
  // The report gets the copy's path and the editor stamp only.
  EXPECT_EQ(report.path, copy);
  EXPECT_EQ(report.editorProduct, "videovantrel");
  EXPECT_EQ(report.documentVersion, 0);
  EXPECT_FALSE(report.openedFromBackup);
}

TEST_F(RecoveryCopiesTest, CopiesOfNeverSavedProjectsAndOfWindowsPaths) {
  ReadProject project;
  const fs::path unsaved = WriteCopy(dir_ / "Untitled.vantrel", Spec(""));
  qz::Result<RecoveryCopyRead> read = ReadRecoveryCopy(unsaved, StandInReader(&project));
  ASSERT_TRUE(read) << read.message();
  EXPECT_TRUE(project.path.empty());
  EXPECT_FALSE(project.savedDocument.valid);
  EXPECT_TRUE(read->info.sourcePath.empty());

  const fs::path windows = WriteCopy(dir_ / "Windows.vantrel", Spec("C:\\Users\\ann\\Film.vantrel"));
  read = ReadRecoveryCopy(windows, StandInReader(&project));
  ASSERT_TRUE(read) << read.message();
  // A Windows path names no file here: no save target (never a relative one).
  EXPECT_TRUE(read->info.sourcePath.empty());
  EXPECT_TRUE(project.path.empty());
}

TEST_F(RecoveryCopiesTest, BrokenCopiesAreRefusedAndTheDestinationKept) {
  const std::string doc = ProjectText("Film");
  const std::string body = doc.substr(0, doc.size() - 1);  // without the closing brace
  auto with = [&body](const std::string& recovery) { return body + ",\"recovery\":" + recovery + "}"; };
  constexpr const char* kNotCopy = "The file is not a Video Vantrel recovery copy.";
  constexpr const char* kInvalid = "The recovery metadata is invalid.";
  struct Case {
    const char* what;
    std::optional<std::string> text;  // none: no file
    std::string error;                // empty: any message
    qz::ErrorCode code = qz::ErrorCode::Malformed;
  };
  const Case cases[] = {
      {"no file", std::nullopt, "", qz::ErrorCode::NotFound},
      {"not JSON", std::string("{\"recovery\":"), ""},
      {"a project without recovery", doc, kNotCopy},
      {"recovery not an object", with("[1]"), kNotCopy},
      {"version 2", with("{\"documentRevision\":1,\"savedAtUtcMilliseconds\":5,\"version\":2}"), kNotCopy},
      {"version as text", with("{\"documentRevision\":1,\"savedAtUtcMilliseconds\":5,\"version\":\"1\"}"), kNotCopy},
      {"no version", with("{\"documentRevision\":1,\"savedAtUtcMilliseconds\":5}"), kNotCopy},
      {"time 0", with("{\"documentRevision\":1,\"savedAtUtcMilliseconds\":0,\"version\":1}"), kInvalid},
      {"no time", with("{\"documentRevision\":1,\"version\":1}"), kInvalid},
      {"negative time", with("{\"documentRevision\":1,\"savedAtUtcMilliseconds\":-5,\"version\":1}"), kInvalid},
      {"revision -1", with("{\"documentRevision\":-1,\"savedAtUtcMilliseconds\":5,\"version\":1}"), kInvalid},
      {"no revision", with("{\"savedAtUtcMilliseconds\":5,\"version\":1}"), kInvalid},
      {"fractional revision", with("{\"documentRevision\":1.5,\"savedAtUtcMilliseconds\":5,\"version\":1}"), kInvalid},
      {"document refused",
       std::string("{\"media\":[],\"recovery\":{\"documentRevision\":1,"
                   "\"savedAtUtcMilliseconds\":5,\"version\":1},\"sequences\":[],\"version\":15}"),
       "The project is missing a required collection."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path copy = dir_ / "Copy.vantrel";
    fs::remove(copy);
    if (c.text) {
      ASSERT_TRUE(WriteFileBytes(copy, *c.text));
    }
    ReadProject project;
    const qz::Result<RecoveryCopyRead> read = ReadRecoveryCopy(copy, StandInReader(&project));
    EXPECT_EQ(read.code(), c.code);
    if (c.error.empty()) {
      EXPECT_NE(read.message(), "");
    } else {
      EXPECT_EQ(read.message(), c.error);
    }
    EXPECT_FALSE(project.loaded);
  }
  ReadProject project;
  for (const qz::Result<RecoveryCopyRead>& read : {ReadRecoveryCopy("", StandInReader(&project)),
                                                   ReadRecoveryCopy(dir_ / "Copy.vantrel", ProjectDocumentReader())}) {
    EXPECT_EQ(read.code(), qz::ErrorCode::InvalidArgument);
    EXPECT_EQ(read.message(), "A recovery path and destination are required.");
  }
}

TEST_F(RecoveryCopiesTest, AMissingFolderIsEmptyAndAnUnlistableOneIsReported) {
  EXPECT_TRUE(Listed(ScanRecoveryCopies(dir_ / "Autosave", 20)).empty());
  ASSERT_TRUE(WriteFileBytes(dir_ / "not-a-folder", "x"));
  const qz::Result<std::vector<RecoveryCopyInfo>> unlisted = ScanRecoveryCopies(dir_ / "not-a-folder", 20);
  EXPECT_EQ(unlisted.code(), qz::ErrorCode::Io);
  EXPECT_EQ(unlisted.message(), "The recovery directory could not be inspected.");
}

// Newest first by the time each copy records; file times (here the reverse
// order, as after the folder was copied) do not decide.
TEST_F(RecoveryCopiesTest, NewestCopiesAreKeptAndTheRestDeletedWithTheirSiblings) {
  const fs::path folder = dir_ / "Autosave";
  fs::create_directory(folder);
  const auto now = fs::file_time_type::clock::now();
  std::vector<fs::path> copies;
  for (int i = 1; i <= 5; ++i) {
    const std::string name = "Film-" + std::to_string(1700000000000 + i) + "-r" + std::to_string(i);
    const fs::path copy = WriteCopy(folder / (name + ".vantrel"),
                                    Spec(dir_ / "Film.vantrel", 1700000000000 + i, static_cast<std::uint64_t>(i)));
    fs::last_write_time(copy, now - std::chrono::hours(i));  // copy 1 looks newest
    ASSERT_TRUE(WriteFileBytes(qz::platform::BackupPath(copy), "previous"));
    ASSERT_TRUE(WriteFileBytes(folder / (name + ".tmp-0a1b.vantrel"), "half"));
    copies.push_back(copy);
  }
  // Not copies: left alone whatever their age. Temporary files of writers
  // still running (they hold their locks) are no copies either.
  ASSERT_TRUE(WriteFileBytes(folder / "Broken.vantrel", "{\"version\":15}"));
  ASSERT_TRUE(WriteFileBytes(folder / "notes.json", "{}"));
  ASSERT_TRUE(WriteFileBytes(folder / "Old.tmp-77.vantrel", CopyText(Spec("", 1))));
  fs::create_directory(folder / "Nested.vantrel");
  std::vector<qz::platform::FileLock> writing;
  for (const std::string& name : SortedEntryNames(folder)) {
    if (name.find(".tmp-") == std::string::npos) continue;
    qz::Result<qz::platform::FileLock> lock = qz::platform::FileLock::Adopt(
        qz::platform::UniqueFd(::open((folder / name).c_str(), O_RDONLY | O_CLOEXEC)), std::chrono::milliseconds(0));
    ASSERT_TRUE(lock);
    writing.push_back(std::move(*lock));
  }
  // What a killed Auto Save left: its lock died with it, and it goes.
  ASSERT_TRUE(WriteFileBytes(folder / "Film-1700000000009-r9.tmp-dead.vantrel", "half"));

  const std::vector<RecoveryCopyInfo> kept = Listed(ScanRecoveryCopies(folder, 2));
  EXPECT_EQ(Names(kept), (std::vector<std::string>{"Film-1700000000005-r5.vantrel", "Film-1700000000004-r4.vantrel"}));
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].projectName, u"Film");
  EXPECT_EQ(kept[0].documentRevision, 5u);
  EXPECT_EQ(SortedEntryNames(folder),
            (std::vector<std::string>{"Broken.vantrel", "Film-1700000000004-r4.tmp-0a1b.vantrel",
                                      "Film-1700000000004-r4.vantrel", "Film-1700000000004-r4.vantrel.bak",
                                      "Film-1700000000005-r5.tmp-0a1b.vantrel", "Film-1700000000005-r5.vantrel",
                                      "Film-1700000000005-r5.vantrel.bak", "Nested.vantrel", "Old.tmp-77.vantrel",
                                      "notes.json"}));
  // A second scan with room for all lists what is left.
  EXPECT_EQ(Listed(ScanRecoveryCopies(folder, 20)).size(), 2u);
  EXPECT_TRUE(Listed(ScanRecoveryCopies(folder, 0)).empty());
  EXPECT_FALSE(fs::exists(copies[4]));
}

// A copy is deleted as stale only when this process saved its project at or
// after the copy's revision and the file still holds what was saved.
TEST_F(RecoveryCopiesTest, OnlyCopiesSupersededByOurOwnSaveArePruned) {
  struct Case {
    const char* what;
    std::uint64_t copyRevision;
    std::optional<std::uint64_t> savedRevision;  // none: never saved by us
    bool laterChangedByOthers = false;
    bool sourceDeleted = false;
    std::optional<std::string> session;
    bool withSession = true;
    const char* sourceSpelling = "Film.vantrel";  // how the copy names the project
    bool pruned;
  };
  const Case cases[] = {
      {"written later by another program, never saved by us",
       5,
       std::nullopt,
       true,
       false,
       {},
       true,
       "Film.vantrel",
       false},
      {"saved by us at the copy's revision", 5, 5, false, false, {}, true, "Film.vantrel", true},
      {"saved by us at a later revision", 5, 9, false, false, {}, true, "Film.vantrel", true},
      {"saved by us before the copy's revision", 5, 4, false, false, {}, true, "Film.vantrel", false},
      {"saved by us, then replaced by a sync tool", 5, 9, true, false, {}, true, "Film.vantrel", false},
      {"saved by us, then deleted", 5, 9, false, true, {}, true, "Film.vantrel", false},
      {"copy of another editor process", 5, 9, false, false, std::string("00000000deadbeef"), true, "Film.vantrel",
       false},
      {"copy without a session", 5, 9, false, false, {}, false, "Film.vantrel", false},
      {"copy names the project in another spelling", 5, 9, false, false, {}, true, "sub/../Film.vantrel", true},
      {"copy names another file differing in case", 5, 9, false, false, {}, true, "film.vantrel", false},
  };
  int n = 0;
  for (const bool leading : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (leading ? ", name and metadata first" : ", members in key order"));
      const fs::path place = dir_ / ("case" + std::to_string(++n));
      const fs::path folder = place / "Autosave";
      fs::create_directories(folder);
      fs::create_directory(place / "sub");
      const fs::path project = place / "Film.vantrel";
      ASSERT_TRUE(WriteFileBytes(place / "film.vantrel", ProjectText("film")));
      if (c.savedRevision) {
        SaveProject(project, ProjectText("Saved"), *c.savedRevision);
      } else {
        ASSERT_TRUE(WriteFileBytes(project, ProjectText("Theirs")));
      }
      CopySpec spec = Spec(place / c.sourceSpelling, 1700000000000, c.copyRevision);
      spec.sessionId = c.session;
      spec.withSession = c.withSession;
      spec.leading = leading;
      const fs::path copy = WriteCopy(folder / "Film-1-r5.vantrel", spec);
      ASSERT_TRUE(WriteFileBytes(qz::platform::BackupPath(copy), "older copy"));
      if (c.laterChangedByOthers) {
        ASSERT_TRUE(WriteFileBytes(project, ProjectText("Synced")));
        // File times say the project is newer than the copy.
        fs::last_write_time(project, fs::last_write_time(copy) + 1h);
      }
      if (c.sourceDeleted) fs::remove(project);

      const std::vector<RecoveryCopyInfo> listed = Listed(ScanRecoveryCopies(folder, 20));
      EXPECT_EQ(listed.size(), c.pruned ? 0u : 1u);
      EXPECT_EQ(fs::exists(copy), !c.pruned);
      EXPECT_EQ(fs::exists(qz::platform::BackupPath(copy)), !c.pruned);
    }
  }
}

// A listing without a reader reads a copy in this editor's layout from its
// two ends: its name and metadata from the beginning, and from its last
// bytes that it is complete. A copy in any other layout is read whole.
TEST_F(RecoveryCopiesTest, AListingReadsACopyInTheWritersLayoutFromItsEnds) {
  const fs::path folder = dir_ / "Autosave";
  fs::create_directory(folder);
  CopySpec spec = Spec(dir_ / "Film.vantrel", 1700000000007, 7);
  spec.leading = true;
  const std::string text = CopyText(spec);
  ASSERT_EQ(text.rfind("{\"name\":\"Film\",\"recovery\":{", 0), 0u) << text;
  // Damaged in the middle, where a listing does not look.
  std::string damaged = text;
  const std::size_t middle = damaged.find("\"bins\"");
  ASSERT_NE(middle, std::string::npos);
  damaged[middle] = '?';
  ASSERT_TRUE(WriteFileBytes(folder / "Damaged.vantrel", damaged));
  // Cut short: its end shows it, and it is not listed.
  ASSERT_TRUE(WriteFileBytes(folder / "Short.vantrel", text.substr(0, text.size() - 4)));
  // The same damage in a copy of the older layout is found by reading it whole.
  spec.leading = false;
  std::string older = CopyText(spec);
  older[older.find("\"bins\"")] = '?';
  ASSERT_TRUE(WriteFileBytes(folder / "Older.vantrel", older));

  const std::vector<RecoveryCopyInfo> listed = Listed(ScanRecoveryCopies(folder, 20));
  ASSERT_EQ(Names(listed), (std::vector<std::string>{"Damaged.vantrel"}));
  EXPECT_EQ(listed[0].projectName, u"Film");
  EXPECT_EQ(listed[0].sourcePath, dir_ / "Film.vantrel");
  EXPECT_EQ(listed[0].savedAtUtcMilliseconds, 1700000000007);
  EXPECT_EQ(listed[0].documentRevision, 7u);
  // A reader reads every copy whole: none is listed, and none was deleted.
  ReadProject project;
  EXPECT_TRUE(Listed(ScanRecoveryCopies(folder, 20, StandInReader(&project))).empty());
  EXPECT_EQ(SortedEntryNames(folder), (std::vector<std::string>{"Damaged.vantrel", "Older.vantrel", "Short.vantrel"}));
}

TEST_F(RecoveryCopiesTest, CopiesOfNeverSavedProjectsStay) {
  const fs::path folder = dir_ / "Autosave";
  fs::create_directory(folder);
  CopySpec spec = Spec("", 1700000000000, 3);
  spec.name = "Untitled Project";
  WriteCopy(folder / "Untitled Project-1-r3.vantrel", spec);
  const std::vector<RecoveryCopyInfo> listed = Listed(ScanRecoveryCopies(folder, 20));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_TRUE(listed[0].sourcePath.empty());
  EXPECT_EQ(listed[0].projectName, u"Untitled Project");
}

TEST_F(RecoveryCopiesTest, AGivenReaderMustAcceptTheDocumentToo) {
  const fs::path folder = dir_ / "Autosave";
  fs::create_directory(folder);
  WriteCopy(folder / "Good.vantrel", Spec("", 10));
  // Valid metadata around a document without bins.
  Json root;
  ASSERT_TRUE(Json::Parse("{\"media\":[],\"sequences\":[],\"version\":15}", &root));
  root.Set(std::string(recovery_keys::kRecovery), MakeRecoveryMetadata("", 20, 1));
  ASSERT_TRUE(WriteFileBytes(folder / "NoBins.vantrel", Json::ToString(root)));

  ReadProject scratch;
  EXPECT_EQ(Names(Listed(ScanRecoveryCopies(folder, 20, StandInReader(&scratch)))),
            (std::vector<std::string>{"Good.vantrel"}));
  EXPECT_TRUE(fs::exists(folder / "NoBins.vantrel"));
  // Without a reader only the metadata is checked.
  EXPECT_EQ(Names(Listed(ScanRecoveryCopies(folder, 20))),
            (std::vector<std::string>{"NoBins.vantrel", "Good.vantrel"}));
}

TEST_F(RecoveryCopiesTest, RemoveFileAndBackupTakesOnlyTheFilesSiblings) {
  const fs::path copy = dir_ / "X-1700000000000-r42.vantrel";
  for (const char* name : {"X-1700000000000-r42.vantrel", "X-1700000000000-r42.vantrel.bak",
                           "X-1700000000000-r42.tmp-3fa9.vantrel", "X-1700000000000-r42.tmp-3FA9.vantrel",
                           "X-1700000000000-r42-1.vantrel", "X-1700000000000-r42.tmp-3fa9.krzproj"}) {
    ASSERT_TRUE(WriteFileBytes(dir_ / name, "x"));
  }
  EXPECT_TRUE(RemoveFileAndBackup(copy));
  EXPECT_EQ(SortedEntryNames(dir_),
            (std::vector<std::string>{"X-1700000000000-r42-1.vantrel", "X-1700000000000-r42.tmp-3FA9.vantrel",
                                      "X-1700000000000-r42.tmp-3fa9.krzproj"}));
  EXPECT_TRUE(RemoveFileAndBackup(copy));  // already gone
}

}  // namespace
}  // namespace pn::project
