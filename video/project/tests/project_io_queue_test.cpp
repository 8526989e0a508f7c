// The background project worker: ids, order, results, idle waits, stopping,
// and what each kind of job hands back.
#include "project/project_io_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/utf.h"
#include "project/project.h"
#include "project_file_test_support.h"

namespace fs = std::filesystem;

namespace pn::project {
namespace {

using qz::test::ReadFileBytes;
using qz::test::SortedEntryNames;
using qz::test::WriteFileBytes;
using Kind = ProjectIOJobKind;

Project NamedProject(std::u16string name) {
  Project project = Project::CreateEmpty();
  project.MutableData().name = std::move(name);
  project.MutableData().modified = true;
  return project;
}

class ProjectIOQueueTest : public test::ProjectFileTest {};

TEST_F(ProjectIOQueueTest, JobsGetIncreasingIdsAndFinishInPostingOrder) {
  ProjectIOQueue queue;
  queue.WaitIdle();  // idle: returns at once
  EXPECT_TRUE(queue.TakeCompleted().empty());

  const fs::path folder = dir_ / "Autosave";
  struct Posted {
    std::uint64_t id;
    Kind kind;
    fs::path path;
    std::uint64_t revision;
  };
  std::vector<Posted> posted;
  posted.push_back({queue.PostSave(NamedProject(u"A"), dir_ / "A.vantrel", 11), Kind::Save, dir_ / "A.vantrel", 11});
  posted.push_back({queue.PostScanRecovery(folder, 20, 12), Kind::ScanRecovery, folder, 12});
  posted.push_back({queue.PostSave(NamedProject(u"B"), dir_ / "B.vantrel", 13), Kind::Save, dir_ / "B.vantrel", 13});
  posted.push_back({queue.PostWriteRecovery(NamedProject(u"C"), folder, 14, 20), Kind::WriteRecovery, folder, 14});
  posted.push_back({queue.PostOpen(dir_ / "Missing.vantrel", 15), Kind::Open, dir_ / "Missing.vantrel", 15});
  posted.push_back(
      {queue.PostReadRecovery(folder / "Missing.vantrel", 16), Kind::ReadRecovery, folder / "Missing.vantrel", 16});
  for (std::size_t i = 0; i < posted.size(); ++i) EXPECT_EQ(posted[i].id, i + 1);

  queue.WaitIdle();
  const std::vector<ProjectIOQueue::Completed> done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), posted.size());
  for (std::size_t i = 0; i < done.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(done[i].id, posted[i].id);
    EXPECT_EQ(done[i].kind, posted[i].kind);
    EXPECT_EQ(done[i].revision, posted[i].revision);
    if (posted[i].kind != Kind::WriteRecovery) {
      EXPECT_EQ(done[i].path, posted[i].path);
    }
  }
  // The scan ran before the copy was written: a missing folder is empty.
  EXPECT_TRUE(done[1].status.ok());
  EXPECT_TRUE(done[1].recoveries.empty());
  EXPECT_TRUE(done[0].status.ok() && done[2].status.ok() && done[3].status.ok())
      << done[0].status.message() << done[2].status.message() << done[3].status.message();
  EXPECT_EQ(done[3].path.parent_path(), folder);
  EXPECT_EQ(done[4].status.code(), qz::ErrorCode::NotFound);
  EXPECT_NE(done[4].status.message(), "");
  EXPECT_EQ(done[5].status.code(), qz::ErrorCode::NotFound);
  EXPECT_NE(done[5].status.message(), "");
  // Results are handed out once.
  EXPECT_TRUE(queue.TakeCompleted().empty());
  // Ids go on counting; none is reused.
  EXPECT_EQ(queue.PostScanRecovery(folder, 20, 0), 7u);
  queue.WaitIdle();
  const auto more = queue.TakeCompleted();
  ASSERT_EQ(more.size(), 1u);
  EXPECT_EQ(more[0].id, 7u);
}

TEST_F(ProjectIOQueueTest, StoppingFinishesQueuedJobsAndRefusesLaterOnes) {
  std::vector<fs::path> files;
  {
    ProjectIOQueue queue;
    for (int i = 0; i < 3; ++i) {
      files.push_back(dir_ / ("P" + std::to_string(i) + ".vantrel"));
      EXPECT_NE(queue.PostSave(NamedProject(u"P"), files.back(), 1), 0u);
    }
  }  // destroyed with the jobs likely still queued
  for (const fs::path& file : files) EXPECT_TRUE(fs::is_regular_file(file)) << file;

  ProjectIOQueue queue;
  EXPECT_EQ(queue.PostSave(NamedProject(u"Q"), dir_ / "Q.vantrel", 1), 1u);
  queue.Stop();
  EXPECT_TRUE(fs::is_regular_file(dir_ / "Q.vantrel"));
  EXPECT_EQ(queue.PostSave(NamedProject(u"R"), dir_ / "R.vantrel", 1), 0u);
  EXPECT_EQ(queue.PostScanRecovery(dir_, 20, 1), 0u);
  queue.WaitIdle();
  EXPECT_TRUE(queue.TakeCompleted().empty());
  EXPECT_FALSE(fs::exists(dir_ / "R.vantrel"));
  queue.Stop();  // again: nothing happens
}

// The queue does not forward stamps between jobs: each snapshot carries the
// stamp its project had when it was posted.
TEST_F(ProjectIOQueueTest, TwoSavesPostedBackToBackAreCheckedAgainstTheirOwnStamps) {
  const fs::path film = dir_ / "Film.vantrel";
  Project project = NamedProject(u"Film");
  ASSERT_TRUE(project.Save(film)) << "first save";
  const DiskStamp opened = project.GetData().savedDocument;

  ProjectIOQueue queue;
  project.AddBin(u"Footage", 0);
  const Project first = project;
  queue.PostSave(first, film, 2);
  project.AddBin(u"Music", 0);
  queue.PostSave(project, film, 3);
  queue.WaitIdle();
  const auto done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), 2u);
  ASSERT_TRUE(done[0].status.ok()) << done[0].status.message();
  EXPECT_EQ(done[0].warning, "");
  EXPECT_TRUE(DiskStamp::SameFile(done[0].stamp, ReadDiskStamp(film)));
  EXPECT_TRUE(done[0].project.Bins().empty());  // Save hands no project back
  EXPECT_EQ(done[1].status.code(), qz::ErrorCode::Changed);
  EXPECT_EQ(done[1].status.message(),
            "The project file changed on disk since it was opened or last saved. Use Save As... to preserve both "
            "versions.");
  EXPECT_FALSE(done[1].stamp.valid);
  // The caller's handles are untouched; it applies the stamp itself.
  EXPECT_TRUE(DiskStamp::SameFile(project.GetData().savedDocument, opened));
  EXPECT_TRUE(project.GetData().modified);
  EXPECT_TRUE(first.GetData().modified);
  // With the first save's stamp applied, the caller's next save goes through.
  project.MutableData().savedDocument = done[0].stamp;
  queue.PostSave(project, film, 3);
  queue.WaitIdle();
  const auto retried = queue.TakeCompleted();
  ASSERT_EQ(retried.size(), 1u);
  EXPECT_TRUE(retried[0].status.ok()) << retried[0].status.message();
}

TEST_F(ProjectIOQueueTest, ASaveWhoseBackupCannotBeMadeSucceedsWithTheWarning) {
  fs::create_directory(dir_ / "Film.vantrel.bak");
  ProjectIOQueue queue;
  queue.PostSave(NamedProject(u"Film"), dir_ / "Film.vantrel", 4);
  queue.WaitIdle();
  const auto done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_TRUE(done[0].status.ok());
  EXPECT_EQ(done[0].status.message(), "");
  EXPECT_EQ(done[0].warning, "Saved, but no recovery backup could be written.");
  EXPECT_TRUE(done[0].stamp.valid);
}

TEST_F(ProjectIOQueueTest, WriteRecoveryPrunesTheFolderOnlyAfterAWrite) {
  const fs::path folder = dir_ / "Autosave";
  Project project = NamedProject(u"Film");
  for (std::uint64_t revision = 1; revision <= 3; ++revision) {
    ASSERT_TRUE(project.WriteRecoveryCopy(folder, revision));
  }
  ASSERT_EQ(SortedEntryNames(folder).size(), 3u);

  ProjectIOQueue queue;
  // A broken snapshot is refused before anything is written or pruned.
  Project broken = project;
  broken.MutableData().activeSequenceId = 4242;
  queue.PostWriteRecovery(broken, folder, 4, 1);
  queue.WaitIdle();
  auto done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].status.code(), qz::ErrorCode::Malformed);
  EXPECT_EQ(done[0].status.message(), "The project violates model invariants.");
  EXPECT_EQ(done[0].path, folder);
  EXPECT_EQ(SortedEntryNames(folder).size(), 3u);

  queue.PostWriteRecovery(project, folder, 5, 2);
  queue.WaitIdle();
  done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), 1u);
  ASSERT_TRUE(done[0].status.ok()) << done[0].status.message();
  EXPECT_EQ(done[0].path, done[0].recovery.path);
  EXPECT_EQ(done[0].recovery.documentRevision, 5u);
  EXPECT_EQ(done[0].recovery.projectName, u"Film");
  // The new copy and the newest older one remain.
  const std::vector<std::string> left = SortedEntryNames(folder);
  ASSERT_EQ(left.size(), 2u);
  EXPECT_TRUE(fs::exists(done[0].recovery.path));
  EXPECT_NE(std::find(left.begin(), left.end(), done[0].recovery.path.filename().native()), left.end());
}

TEST_F(ProjectIOQueueTest, AFolderThatCannotBeListedFailsTheScan) {
  ASSERT_TRUE(WriteFileBytes(dir_ / "not-a-folder", "x"));
  ProjectIOQueue queue;
  queue.PostScanRecovery(dir_ / "not-a-folder", 20, 0);
  queue.WaitIdle();
  const auto done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].status.code(), qz::ErrorCode::Io);
  EXPECT_EQ(done[0].status.message(), "The recovery directory could not be inspected.");
  EXPECT_TRUE(done[0].recoveries.empty());
}

// Needs the project document reader and the bin reader.
TEST_F(ProjectIOQueueTest, OpenReadsWhatSaveWrote) {
  const fs::path film = dir_ / "Film.vantrel";
  Project project = NamedProject(u"Film");
  project.AddBin(u"Footage", 0);
  ProjectIOQueue queue;
  queue.PostSave(project, film, 1);
  queue.PostOpen(film, 1);
  queue.WaitIdle();
  const auto done = queue.TakeCompleted();
  ASSERT_EQ(done.size(), 2u);
  ASSERT_TRUE(done[0].status.ok()) << done[0].status.message();
  ASSERT_TRUE(done[1].status.ok()) << done[1].status.message();
  const Project& opened = done[1].project;
  EXPECT_EQ(opened.GetData().name, u"Film");
  EXPECT_EQ(opened.GetData().path, qz::Utf8ToWide(film.native()));
  EXPECT_FALSE(opened.GetData().modified);
  EXPECT_TRUE(DiskStamp::SameFile(opened.GetData().savedDocument, done[0].stamp));
  EXPECT_EQ(opened.Bins().size(), 2u);
  EXPECT_FALSE(done[1].report.openedFromBackup);
}

}  // namespace
}  // namespace pn::project
