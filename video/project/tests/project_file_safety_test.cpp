// A project save under hostile or unlucky conditions: links planted at the
// project's names, a file replaced while the save runs, a disk that fills at
// any call, edits while the worker saves, recovery copies after a reopen and
// copies made on other systems.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "foundation/atomic_file.h"
#include "foundation/file_io.h"
#include "foundation/json.h"
#include "project/project.h"
#include "project/project_document.h"
#include "project/project_io_queue.h"
#include "project/project_save_lock.h"
#include "project/recovery_copies.h"
#include "project/tests/model_test_support.h"
#include "project_file_test_support.h"

namespace fs = std::filesystem;

namespace pn::project {
namespace {

using qz::platform::Json;
using qz::test::ReadFileBytes;
using qz::test::SortedEntryNames;
using qz::test::WriteFileBytes;

constexpr const char* kChangedOnDisk =
    "The project file changed on disk since it was opened or last saved. Use Save As... to preserve both versions.";

bool Opens(const fs::path& path) {
  Project project;
  return LoadProjectWithBackup(path, &project).ok();
}

class ProjectFileSafetyTest : public test::ProjectFileTest {
 protected:
  Project Named(std::u16string name) {
    Project project = Project::CreateEmpty();
    project.MutableData().name = std::move(name);
    project.MutableData().modified = true;
    return project;
  }
  // Changes what a save writes: a save names the project after its file,
  // so its name would not; the root bin's name does.
  static void Change(Project& project, std::u16string_view binName) {
    project.FindMutableBin(project.Bins().front().id)->name = std::u16string(binName);
    project.MutableData().modified = true;
  }
};

// A link at ".bak" is replaced by a real backup; what it pointed to is left
// alone (the project's ".bak" never ends up holding the new content).
TEST_F(ProjectFileSafetyTest, ALinkAtTheBackupIsNeverWrittenThrough) {
  const fs::path path = dir_ / "Film.vantrel";
  const fs::path victim = dir_ / "Other.vantrel";
  Project project = Named(u"Film");
  ASSERT_TRUE(project.Save(path));
  ASSERT_TRUE(WriteFileBytes(victim, test::ProjectText("Other")));
  fs::remove(qz::platform::BackupPath(path));
  fs::create_symlink(victim, qz::platform::BackupPath(path));
  const std::string first = ReadFileBytes(path);
  Change(project, u"Changed");
  ASSERT_TRUE(project.Save(path));
  ASSERT_NE(ReadFileBytes(path), first);
  EXPECT_EQ(ReadFileBytes(victim), test::ProjectText("Other"));
  EXPECT_FALSE(fs::is_symlink(qz::platform::BackupPath(path)));
  EXPECT_EQ(ReadFileBytes(qz::platform::BackupPath(path)), first);
  // The same after a save of unchanged content, which makes the backup only
  // when it is missing or not a file.
  fs::remove(qz::platform::BackupPath(path));
  fs::create_symlink(victim, qz::platform::BackupPath(path));
  ASSERT_TRUE(project.Save(path));
  EXPECT_EQ(ReadFileBytes(victim), test::ProjectText("Other"));
  EXPECT_EQ(ReadFileBytes(qz::platform::BackupPath(path)), ReadFileBytes(path));
}

// A ".bak" cut short (a full disk, a kill) is replaced by the next save,
// even one of unchanged content.
TEST_F(ProjectFileSafetyTest, ABackupCutShortIsReplaced) {
  const fs::path path = dir_ / "Film.vantrel";
  Project project = Named(u"Film");
  ASSERT_TRUE(project.Save(path));
  const std::string saved = ReadFileBytes(path);
  ASSERT_TRUE(WriteFileBytes(qz::platform::BackupPath(path), saved.substr(0, saved.size() / 2)));
  ASSERT_TRUE(project.Save(path));
  EXPECT_EQ(ReadFileBytes(qz::platform::BackupPath(path)), saved);
}

// The project's path made a link to another file after it was opened: that
// file is not overwritten.
TEST_F(ProjectFileSafetyTest, APathThatBecameALinkIsRefused) {
  const fs::path path = dir_ / "Film.vantrel";
  const fs::path other = dir_ / "Other.vantrel";
  Project project = Named(u"Film");
  ASSERT_TRUE(project.Save(path));
  ASSERT_TRUE(WriteFileBytes(other, test::ProjectText("Other")));
  fs::remove(path);
  fs::create_symlink(other.filename(), path);
  project.MutableData().name = u"Changed";
  const qz::Result<SaveReport> saved = project.Save(path);
  EXPECT_EQ(saved.code(), qz::ErrorCode::Changed);
  EXPECT_EQ(saved.message(), kChangedOnDisk);
  EXPECT_EQ(ReadFileBytes(other), test::ProjectText("Other"));
}

// Another program renames a file over the project while the save makes its
// text: the save is refused and that file stays.
TEST_F(ProjectFileSafetyTest, AFileRenamedOverTheTargetDuringTheSaveIsKept) {
  const fs::path path = dir_ / "Film.vantrel";
  ASSERT_TRUE(WriteFileBytes(path, test::ProjectText("Film")));
  const DiskStamp stamp = ReadDiskStamp(path);
  const fs::path theirs = dir_ / "theirs.tmp";
  ASSERT_TRUE(WriteFileBytes(theirs, test::ProjectText("Theirs")));
  const DocumentTextSource text = [&](const DocumentTextSink& sink) {
    if (!sink("{\"bins\":[{\"id\":1,\"name\":\"Project\"}],")) return false;
    fs::rename(theirs, path);
    return sink("\"media\":[],\"name\":\"Mine\",\"sequences\":[],\"version\":15}");
  };
  const qz::Result<SaveReport> saved = WriteProjectFile(path, text, stamp);
  EXPECT_EQ(saved.code(), qz::ErrorCode::Changed);
  EXPECT_EQ(ReadFileBytes(path), test::ProjectText("Theirs"));
  // Also when nothing was there when the save began.
  const fs::path fresh = dir_ / "Fresh.vantrel";
  ASSERT_TRUE(WriteFileBytes(theirs, test::ProjectText("Theirs")));
  const DocumentTextSource late = [&](const DocumentTextSink& sink) {
    fs::rename(theirs, fresh);
    return sink(test::ProjectText("Mine"));
  };
  EXPECT_EQ(WriteProjectFile(fresh, late, DiskStamp()).code(), qz::ErrorCode::Changed);
  EXPECT_EQ(ReadFileBytes(fresh), test::ProjectText("Theirs"));
}

// Every call of the file layer fails in turn: each failed save says so,
// and leaves a project that opens, a ".bak" that opens and no temporary.
TEST_F(ProjectFileSafetyTest, AFullDiskAtAnyCallLosesNothing) {
  static std::atomic<int> calls{0};
  static std::atomic<int> failAt{0};
  const qz::platform::FileFaultHook hook = [](qz::platform::FileCall) { return ++calls == failAt ? ENOSPC : 0; };
  for (int at = 1;; ++at) {
    for (const std::string& name : SortedEntryNames(dir_)) fs::remove_all(dir_ / name);
    const fs::path path = dir_ / "Film.vantrel";
    Project project = Named(u"Film");
    ASSERT_TRUE(project.Save(path));
    Change(project, u"Second");
    ASSERT_TRUE(project.Save(path));
    const std::string second = ReadFileBytes(path);
    Change(project, u"Third");
    calls = 0;
    failAt = at;
    const qz::platform::FileFaultHook previous = qz::platform::SetFileFaultHook(hook);
    const qz::Result<SaveReport> saved = project.Save(path);
    qz::platform::SetFileFaultHook(previous);
    SCOPED_TRACE("failing call " + std::to_string(at));
    EXPECT_TRUE(Opens(path));
    EXPECT_TRUE(Opens(qz::platform::BackupPath(path)));
    EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"Film.vantrel", "Film.vantrel.bak"}));
    if (saved) {
      EXPECT_EQ(project.GetData().name, u"Film");  // the name follows the file
      EXPECT_NE(ReadFileBytes(path), second);
    } else {
      EXPECT_TRUE(ReadFileBytes(path) == second || ReadFileBytes(qz::platform::BackupPath(path)) == second);
    }
    if (calls < at) {
      EXPECT_TRUE(saved) << saved.message();
      break;
    }
    ASSERT_LT(at, 100);
  }
}

// The UI thread edits its project while the worker saves snapshots of it:
// the worker's own writes to its snapshot never touch what the UI thread
// reads (ThreadSanitizer checks the order of the two).
TEST_F(ProjectFileSafetyTest, EditingWhileTheWorkerSaves) {
  ProjectIOQueue queue;
  Project project = Named(u"Film");
  for (int i = 0; i < 200; ++i) {
    queue.PostSave(project, dir_ / "Film.vantrel", static_cast<std::uint64_t>(i));
    queue.PostWriteRecovery(project, dir_ / "Autosave", static_cast<std::uint64_t>(i), 3);
    project.MutableData().name = u"Film " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26));
    project.MutableData().modified = true;
    project.DetachBins();
    Change(project, u"Bin " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)));
    if (i % 50 == 0) queue.TakeCompleted();
  }
  queue.WaitIdle();
  for (const ProjectIOQueue::Completed& done : queue.TakeCompleted()) {
    EXPECT_TRUE(done.status.ok() || done.status.code() == qz::ErrorCode::Changed) << done.status.message();
  }
}

// A copy written after the project was opened again starts from a low
// revision: a save before the reopen at a higher revision does not make it
// out of date.
TEST_F(ProjectFileSafetyTest, ACopyWrittenAfterAReopenIsKept) {
  const fs::path path = dir_ / "Film.vantrel";
  const fs::path folder = dir_ / "Autosave";
  ProjectIOQueue queue;
  queue.PostSave(Named(u"Film"), path, 10);
  queue.WaitIdle();
  ASSERT_TRUE(queue.TakeCompleted().front().status.ok());
  queue.PostOpen(path, 1);
  queue.WaitIdle();
  std::vector<ProjectIOQueue::Completed> opened = queue.TakeCompleted();
  ASSERT_TRUE(opened.front().status.ok()) << opened.front().status.message();
  Project reopened = opened.front().project;
  reopened.MutableData().name = u"Unsaved edit";
  queue.PostWriteRecovery(reopened, folder, 3, 20);
  queue.WaitIdle();
  const std::vector<ProjectIOQueue::Completed> written = queue.TakeCompleted();
  ASSERT_TRUE(written.front().status.ok());
  EXPECT_TRUE(fs::exists(written.front().recovery.path));
}

// Recovery copies keep the bytes of a Linux path; a path made on Windows (or
// any path that is not absolute) gives no save target, so the recovered
// project asks where to save rather than saving under the working folder.
TEST_F(ProjectFileSafetyTest, RecoveryCopiesKeepTheSourcePathsBytes) {
  struct Case {
    std::string written;
    std::string read;
  };
  const Case cases[] = {
      {"/home/ann/my\\film.vantrel", "/home/ann/my\\film.vantrel"},
      {"C:\\Users\\ann\\Film.vantrel", ""},
      {"\\\\server\\share\\Film.vantrel", ""},
      {"relative/Film.vantrel", ""},
      {"", ""},
  };
  int n = 0;
  for (const Case& c : cases) {
    Json root;
    ASSERT_TRUE(Json::Parse(test::ProjectText("Film"), &root));
    root.Set("recovery", MakeRecoveryMetadata(fs::path(c.written), 1700000000000, 4));
    const fs::path copy = dir_ / ("copy" + std::to_string(++n) + ".vantrel");
    ASSERT_TRUE(WriteFileBytes(copy, Json::ToString(root)));
    test::ReadProject read;
    const qz::Result<RecoveryCopyRead> got = ReadRecoveryCopy(copy, test::StandInReader(&read));
    ASSERT_TRUE(got) << got.message();
    EXPECT_EQ(got->info.sourcePath.native(), c.read) << c.written;
    EXPECT_EQ(read.path.native(), c.read) << c.written;
  }
}

// A version number too large for an integer was written by a newer editor:
// the file is refused, never taken for damage and replaced by its ".bak".
TEST_F(ProjectFileSafetyTest, AVersionTooLargeForAnIntegerIsNewer) {
  for (const std::string version : {"99999999999999999999999", "1e30", "16.5"}) {
    Json root;
    ASSERT_TRUE(Json::Parse("{\"version\":" + version + "}", &root));
    EXPECT_TRUE(IsNewerProjectDocument(root)) << version;
  }
  Json old;
  ASSERT_TRUE(Json::Parse("{\"version\":1.5}", &old));
  EXPECT_FALSE(IsNewerProjectDocument(old));
}

// A number that is not finite has no form in the document: the save and
// the recovery copy fail and say why, rather than write another number (0)
// in its place. The file, its ".bak" and the recovery folder stay as they
// were. (The number is set directly, as code outside an edit could.)
TEST_F(ProjectFileSafetyTest, ANumberThatIsNotFiniteIsNeverWrittenAsAnother) {
  const fs::path path = dir_ / "Film.vantrel";
  const fs::path autosave = dir_ / "Autosave";
  for (const double value : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
    SCOPED_TRACE(std::to_string(value));
    test::SmallProject small;
    Track& video = *small.project.FindMutableSequence(small.sequenceId)->FindMutableTrack(small.videoTrackId);
    video.AppendClip(test::MakeClip(50, 0, test::kSecond));
    small.project.RaiseIdCounter(50);
    ASSERT_TRUE(small.project.Save(path));
    ASSERT_TRUE(small.project.Save(path));  // a ".bak" beside it
    const std::string saved = ReadFileBytes(path);
    const std::string backup = ReadFileBytes(qz::platform::BackupPath(path));

    small.project.FindMutableSequence(small.sequenceId)->FindMutableClip(50)->opacity.baseValue = value;
    small.project.MutableData().modified = true;
    ASSERT_TRUE(small.project.CheckInvariants());
    const qz::Result<SaveReport> refused = small.project.Save(path);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.code(), qz::ErrorCode::Malformed);
    EXPECT_NE(std::string(refused.message()).find("not a number"), std::string::npos) << refused.message();
    EXPECT_TRUE(small.project.GetData().modified);
    EXPECT_EQ(ReadFileBytes(path), saved);
    EXPECT_EQ(ReadFileBytes(qz::platform::BackupPath(path)), backup);
    EXPECT_EQ(SortedEntryNames(dir_), (std::vector<std::string>{"Film.vantrel", "Film.vantrel.bak"}));

    const qz::Result<RecoveryCopyInfo> copy = small.project.WriteRecoveryCopy(autosave, 1);
    ASSERT_FALSE(copy);
    EXPECT_EQ(copy.code(), qz::ErrorCode::Malformed);
    EXPECT_TRUE(SortedEntryNames(autosave).empty());
    fs::remove_all(autosave);
  }
}

}  // namespace
}  // namespace pn::project
