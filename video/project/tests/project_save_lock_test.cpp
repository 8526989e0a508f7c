#include "project/project_save_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "foundation/atomic_file.h"
#include "foundation/hash.h"
#include "project_file_test_support.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace pn::project {
namespace {

using qz::test::ReadFileBytes;
using qz::test::WriteFileBytes;
using test::ProjectFileTest;

class ProjectPathsTest : public ProjectFileTest {};

TEST_F(ProjectPathsTest, SpellingsOfOneFileShareTheLockAndOtherFilesDoNot) {
  fs::create_directories(dir_ / "real" / "sub");
  fs::create_directory_symlink(dir_ / "real", dir_ / "link");
  const fs::path film = dir_ / "real" / "Film.vantrel";
  ASSERT_TRUE(WriteFileBytes(film, "x"));
  ASSERT_TRUE(WriteFileBytes(dir_ / "real" / "film.vantrel", "y"));
  struct Case {
    fs::path path;
    bool sameFile;
  };
  const Case cases[] = {
      {dir_ / "real" / "." / "Film.vantrel", true},
      {dir_ / "real" / "sub" / ".." / "Film.vantrel", true},
      {dir_ / "link" / "Film.vantrel", true},
      {dir_ / "link" / "sub" / ".." / "Film.vantrel", true},
      // Letter case names another file on this file system.
      {dir_ / "real" / "film.vantrel", false},
      {dir_ / "REAL" / "Film.vantrel", false},
      {dir_ / "real" / "Film.vantrel.bak", false},
  };
  const std::string key = ProjectLockKey(film);
  const fs::path lock = ProjectSaveLockPath(film);
  ASSERT_FALSE(lock.empty());
  EXPECT_EQ(lock.parent_path(), runtime_.path());
  EXPECT_EQ(lock.filename().native().rfind("VideoVantrel.ProjectSave.", 0), 0u) << lock;
  for (const Case& c : cases) {
    EXPECT_EQ(ProjectLockKey(c.path) == key, c.sameFile) << c.path;
    EXPECT_EQ(ProjectSaveLockPath(c.path) == lock, c.sameFile) << c.path;
  }
}

TEST_F(ProjectPathsTest, CanonicalPathOfAFileNotYetWrittenIsAbsoluteAndNormal) {
  struct Case {
    fs::path input;
    fs::path expected;
  };
  const Case cases[] = {
      {dir_ / "new" / ".." / "New.vantrel", dir_ / "New.vantrel"},
      {dir_ / "missing" / "deeper" / "." / "New.vantrel", dir_ / "missing" / "deeper" / "New.vantrel"},
      {"relative-name.vantrel", fs::weakly_canonical(fs::current_path()) / "relative-name.vantrel"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(CanonicalProjectPath(c.input).native(), c.expected.native()) << c.input;
}

TEST(ProjectFileNames, ProjectExtensionsAndLeftoverTemporaryFiles) {
  struct Case {
    const char* path;
    bool project;
    bool leftover;
  };
  const Case cases[] = {
      {"/p/Cut.vantrel", true, false},
      {"/p/Cut.VANTREL", true, false},
      {"/p/Cut.KrzProj", true, false},
      {"/p/Cut.vantrel.bak", false, false},
      {"/p/Cut.vantrelx", false, false},
      {"/p/.vantrel", false, false},
      {"/p/Cut.tmp-3fa9.vantrel", true, true},
      {"/p/Cut.tmp-3fa9.krzproj", true, true},
      {"/p/Cut.tmp-3FA9.vantrel", true, false},
      {"/p/Cut.tmp-x1.vantrel", true, false},
      {"/p/Cut.tmp-.vantrel", true, false},
      {"/p/.tmp-3fa9.vantrel", true, false},
      {"/p/Cut.tmp-3fa9.tmp-77.vantrel", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsProjectFilePath(c.path), c.project) << c.path;
    EXPECT_EQ(IsLeftoverTempFile(c.path), c.leftover) << c.path;
  }
  // The names the file replacement really uses are recognised.
  const fs::path temp = qz::platform::TempSiblingPath("/p/Trip.vantrel");
  EXPECT_TRUE(IsLeftoverTempFile(temp)) << temp;
}

// The stamp hash of a content is one value however the content comes in
// pieces (a file read in chunks, a text written in pieces), and a change of
// any one byte, or bytes swapped within a lane or across lanes, gives
// another.
TEST(ProjectDiskStamp, TheHashIsOneValueForAnySplitAndFollowsEveryByte) {
  std::string text;
  for (int i = 0; i < 37; ++i) text.push_back(static_cast<char>('a' + (i * 7) % 26));
  const std::uint64_t whole = StampHash(text);
  for (std::size_t first = 0; first <= text.size(); ++first) {
    for (std::size_t second = first; second <= text.size(); ++second) {
      StampHasher hasher;
      hasher.Update(std::string_view(text).substr(0, first));
      hasher.Update(std::string_view(text).substr(first, second - first));
      hasher.Update(std::string_view(text).substr(second));
      EXPECT_EQ(hasher.Value(), whole) << first << " " << second;
    }
  }
  std::set<std::uint64_t> seen{whole, StampHash(""), StampHash(text + '\0')};
  for (std::size_t at = 0; at < text.size(); ++at) {
    for (const char flip : {'\x01', '\x80', '\xff'}) {
      std::string changed = text;
      changed[at] = static_cast<char>(changed[at] ^ flip);
      EXPECT_TRUE(seen.insert(StampHash(changed)).second) << at;
    }
  }
  std::string swapped = text;
  std::swap(swapped[0], swapped[4]);  // the same lane
  EXPECT_NE(StampHash(swapped), whole);
  std::swap(swapped[1], swapped[6]);  // two lanes
  EXPECT_NE(StampHash(swapped), whole);
}

TEST(ProjectDiskStamp, HashSizeAndSameFile) {
  const DiskStamp a = MakeDiskStamp("/p/A.vantrel", "content");
  EXPECT_TRUE(a.valid);
  EXPECT_EQ(a.size, 7u);
  EXPECT_EQ(a.hash, StampHash("content"));
  DiskStamp otherBytes = MakeDiskStamp("/p/A.vantrel", "contenT");
  DiskStamp otherCase = MakeDiskStamp("/p/a.vantrel", "content");
  DiskStamp invalidCopy = a;
  invalidCopy.valid = false;
  struct Case {
    const char* what;
    DiskStamp left, right;
    bool same;
  };
  const Case cases[] = {
      {"equal", a, MakeDiskStamp("/p/./A.vantrel", "content"), true},
      {"other bytes", a, otherBytes, false},
      {"other letter case", a, otherCase, false},
      {"one empty", a, DiskStamp{}, false},
      {"one not valid", a, invalidCopy, false},
      {"both empty", DiskStamp{}, DiskStamp{}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DiskStamp::SameFile(c.left, c.right), c.same) << c.what;
    EXPECT_EQ(DiskStamp::SameFile(c.right, c.left), c.same) << c.what;
  }
}

class ProjectDiskStampFiles : public ProjectFileTest {};

TEST_F(ProjectDiskStampFiles, ReadsWholeFilesAndGivesTheEmptyStampOtherwise) {
  const fs::path file = dir_ / "A.vantrel";
  ASSERT_TRUE(WriteFileBytes(file, "{\"version\":15}"));
  const DiskStamp stamp = ReadDiskStamp(file);
  EXPECT_TRUE(DiskStamp::SameFile(stamp, MakeDiskStamp(file, "{\"version\":15}")));
  EXPECT_EQ(stamp.keyPath.native(), CanonicalProjectPath(file).native());

  ASSERT_TRUE(WriteFileBytes(dir_ / "Empty.vantrel", ""));
  const DiskStamp empty = ReadDiskStamp(dir_ / "Empty.vantrel");
  EXPECT_TRUE(empty.valid);
  EXPECT_EQ(empty.size, 0u);

  for (const fs::path& unreadable : {dir_ / "missing.vantrel", dir_, fs::path()}) {
    const DiskStamp s = ReadDiskStamp(unreadable);
    EXPECT_FALSE(s.valid) << unreadable;
    EXPECT_TRUE(s.keyPath.empty()) << unreadable;
  }
}

class ProjectSaveLockTest : public ProjectFileTest {};

TEST_F(ProjectSaveLockTest, ReleasedWhenTheHolderEnds) {
  const fs::path film = dir_ / "Film.vantrel";
  {
    const ProjectSaveLock first(film, 0ms);
    EXPECT_TRUE(first.hasHandle());
    EXPECT_TRUE(first.acquired());
  }
  const ProjectSaveLock again(film, 0ms);
  EXPECT_TRUE(again.acquired());
  // Another project file has a lock of its own.
  const ProjectSaveLock other(dir_ / "Other.vantrel", 0ms);
  EXPECT_TRUE(other.acquired());
}

// A child process that takes a project's save lock and holds it until told
// to go; it then exits without releasing, as a crashed editor would. Going
// out of scope tells it to go and reaps it, so a failed check cannot leave it
// behind.
class LockHoldingChild {
 public:
  explicit LockHoldingChild(const fs::path& project) {
    int ready[2];
    int go[2];
    if (::pipe(ready) != 0) return;
    if (::pipe(go) != 0) {
      ::close(ready[0]);
      ::close(ready[1]);
      return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(go[1]);
      auto* held = new ProjectSaveLock(project, 0ms);  // never destroyed
      char c = held->acquired() ? 'y' : 'n';
      (void)!::write(ready[1], &c, 1);
      (void)!::read(go[0], &c, 1);  // a byte, or the end when the parent closes
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char c = 0;
    holding_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
  }
  ~LockHoldingChild() { Go(); }
  LockHoldingChild(const LockHoldingChild&) = delete;
  LockHoldingChild& operator=(const LockHoldingChild&) = delete;

  bool holding() const { return holding_; }
  // Lets the child exit; it is reaped later by `Reap`.
  void Go() {
    if (go_ >= 0) ::close(go_);
    go_ = -1;
  }
  void Reap() {
    Go();
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  int go_ = -1;
  bool holding_ = false;
};

TEST_F(ProjectSaveLockTest, AnotherProcessHoldingTheLockRefusesSavesUntilItExits) {
  const fs::path film = dir_ / "Film.vantrel";
  ASSERT_TRUE(WriteFileBytes(film, "old"));
  LockHoldingChild child(film);
  ASSERT_TRUE(child.holding());
  {
    const ProjectSaveLock waiting(dir_ / "sub" / ".." / "Film.vantrel", 50ms);
    EXPECT_TRUE(waiting.hasHandle());
    EXPECT_FALSE(waiting.acquired());
  }
  const qz::Result<SaveReport> refused = WriteProjectFile(film, "new", DiskStamp{}, 50ms);
  EXPECT_EQ(refused.code(), qz::ErrorCode::Busy);
  EXPECT_EQ(refused.message(), "Another Video Vantrel instance is saving this project. Try again.");
  EXPECT_EQ(ReadFileBytes(film), "old");
  EXPECT_FALSE(fs::exists(qz::platform::BackupPath(film)));

  child.Go();
  {
    // Waits until the child's exit releases the lock.
    const ProjectSaveLock next(film, 60s);
    EXPECT_TRUE(next.acquired());
  }
  child.Reap();
  const qz::Result<SaveReport> saved = WriteProjectFile(film, "new", DiskStamp{}, 0ms);
  EXPECT_TRUE(saved) << saved.message();
  EXPECT_EQ(ReadFileBytes(film), "new");
}

class ProjectFileWriteTest : public ProjectFileTest {
 protected:
  bool Save(const fs::path& target, std::string_view text, const DiskStamp& saved) {
    return Record(WriteProjectFile(target, text, saved));
  }
  // Keeps the code and sentence of a failure, or the stamp and warning of a
  // success (`written_` changes only then).
  bool Record(const qz::Result<SaveReport>& saved) {
    code_ = saved.code();
    error_ = std::string(saved.message());
    warning_ = saved ? saved->warning : std::string();
    if (saved) written_ = saved->written;
    return saved.ok();
  }
  qz::ErrorCode code_ = qz::ErrorCode::Ok;
  std::string error_;
  std::string warning_;
  DiskStamp written_;
};

TEST_F(ProjectFileWriteTest, EmptyPathIsRefusedBeforeAnythingIsTouched) {
  EXPECT_FALSE(Save("", "text", DiskStamp{}));
  EXPECT_EQ(code_, qz::ErrorCode::InvalidArgument);
  EXPECT_EQ(error_, "A project path is required.");
  EXPECT_FALSE(written_.valid);
  EXPECT_TRUE(qz::test::SortedEntryNames(dir_).empty());
}

TEST_F(ProjectFileWriteTest, FirstSaveCopiesTheFileToItsBackupAndLaterSavesKeepThePreviousContent) {
  const fs::path film = dir_ / "Film.vantrel";
  const fs::path bak = dir_ / "Film.vantrel.bak";
  ASSERT_TRUE(Save(film, test::ProjectText("first"), DiskStamp{})) << error_;
  EXPECT_EQ(error_, "");
  EXPECT_EQ(warning_, "");
  EXPECT_EQ(ReadFileBytes(film), test::ProjectText("first"));
  EXPECT_EQ(ReadFileBytes(bak), test::ProjectText("first"));
  EXPECT_TRUE(DiskStamp::SameFile(written_, ReadDiskStamp(film)));

  const DiskStamp afterFirst = written_;
  ASSERT_TRUE(Save(film, test::ProjectText("second"), afterFirst)) << error_;
  EXPECT_EQ(ReadFileBytes(film), test::ProjectText("second"));
  EXPECT_EQ(ReadFileBytes(bak), test::ProjectText("first"));
  // Nothing but the file and its backup is left behind.
  EXPECT_EQ(qz::test::SortedEntryNames(dir_), (std::vector<std::string>{"Film.vantrel", "Film.vantrel.bak"}));
}

TEST_F(ProjectFileWriteTest, AFileChangedOnDiskIsNotOverwrittenButSaveAsWorks) {
  const fs::path film = dir_ / "Film.vantrel";
  ASSERT_TRUE(Save(film, "ours", DiskStamp{}));
  const DiskStamp ours = written_;
  ASSERT_TRUE(WriteFileBytes(film, "another program's"));
  const std::string changed =
      "The project file changed on disk since it was opened or last saved. Use Save As... to preserve both "
      "versions.";
  // Any spelling of the same file is the same file.
  fs::create_directory(dir_ / "x");
  for (const fs::path& target : {film, dir_ / "x" / ".." / "Film.vantrel"}) {
    EXPECT_FALSE(Save(target, "ours again", ours)) << target;
    EXPECT_EQ(code_, qz::ErrorCode::Changed);
    EXPECT_EQ(error_, changed);
    EXPECT_EQ(ReadFileBytes(film), "another program's");
  }
  const fs::path copy = dir_ / "Film copy.vantrel";
  ASSERT_TRUE(Save(copy, "ours again", ours)) << error_;
  EXPECT_EQ(written_.keyPath.native(), CanonicalProjectPath(copy).native());
  EXPECT_EQ(ReadFileBytes(copy), "ours again");
}

TEST_F(ProjectFileWriteTest, AMissingTargetOrAnotherFileOfSimilarNamePassesTheCheck) {
  const fs::path film = dir_ / "Film.vantrel";
  ASSERT_TRUE(Save(film, test::ProjectText("ours"), DiskStamp{}));
  const DiskStamp ours = written_;
  // Deleted since: nothing to protect.
  fs::remove(film);
  EXPECT_TRUE(Save(film, test::ProjectText("again"), ours)) << error_;
  // "film.vantrel" is another file here, not the one the stamp names.
  const fs::path lower = dir_ / "film.vantrel";
  ASSERT_TRUE(WriteFileBytes(lower, test::ProjectText("unrelated")));
  EXPECT_TRUE(Save(lower, test::ProjectText("saved as"), ours)) << error_;
  EXPECT_EQ(ReadFileBytes(lower), test::ProjectText("saved as"));
  EXPECT_EQ(ReadFileBytes(dir_ / "film.vantrel.bak"), test::ProjectText("unrelated"));
  EXPECT_EQ(ReadFileBytes(film), test::ProjectText("again"));
}

// A change that keeps the size is found by the hash of the whole content,
// which is read alongside the new text however the pieces fall.
TEST_F(ProjectFileWriteTest, AChangeOfTheSameSizeIsFoundWhateverThePieces) {
  const fs::path film = dir_ / "Film.vantrel";
  const std::string ours(300000, 'a');
  std::string theirs = ours;
  theirs[299999] = 'b';  // the very last byte
  struct Case {
    const char* what;
    std::size_t newSize;
    std::size_t piece;
  };
  const Case cases[] = {
      {"shorter text, small pieces", 1000, 7},
      {"same length, large pieces", 300000, 65536},
      {"longer text, one piece", 500000, 500000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(film);
    fs::remove(dir_ / "Film.vantrel.bak");
    ASSERT_TRUE(Save(film, ours, DiskStamp{}));
    const DiskStamp saved = written_;
    const std::string text(c.newSize, 'n');
    const DocumentTextSource source = [&](const DocumentTextSink& sink) {
      for (std::size_t at = 0; at < text.size(); at += c.piece) {
        if (!sink(std::string_view(text).substr(at, c.piece))) return false;
      }
      return true;
    };
    ASSERT_TRUE(WriteFileBytes(film, theirs));
    EXPECT_FALSE(Record(WriteProjectFile(film, source, saved)));
    EXPECT_EQ(code_, qz::ErrorCode::Changed);
    EXPECT_EQ(error_,
              "The project file changed on disk since it was opened or last saved. Use Save As... to preserve both "
              "versions.");
    EXPECT_EQ(ReadFileBytes(film), theirs);
    // Unchanged, the same save goes through and stamps what it wrote.
    ASSERT_TRUE(WriteFileBytes(film, ours));
    ASSERT_TRUE(Record(WriteProjectFile(film, source, saved))) << error_;
    EXPECT_EQ(ReadFileBytes(film), text);
    EXPECT_TRUE(DiskStamp::SameFile(written_, MakeDiskStamp(film, text)));
    EXPECT_EQ(qz::test::SortedEntryNames(dir_), (std::vector<std::string>{"Film.vantrel", "Film.vantrel.bak"}));
  }
}

TEST_F(ProjectFileWriteTest, TextThatCannotBeMadeLeavesEverythingAsItWas) {
  const fs::path film = dir_ / "Film.vantrel";
  ASSERT_TRUE(Save(film, "first", DiskStamp{}));
  const DiskStamp saved = written_;
  const DocumentTextSource failing = [](const DocumentTextSink& sink) {
    sink("{\"half\":");
    return false;
  };
  EXPECT_FALSE(Record(WriteProjectFile(film, failing, saved)));
  EXPECT_EQ(code_, qz::ErrorCode::Io);
  EXPECT_EQ(error_, "The project file could not be written.");
  EXPECT_TRUE(DiskStamp::SameFile(written_, saved));
  EXPECT_EQ(ReadFileBytes(film), "first");
  EXPECT_EQ(qz::test::SortedEntryNames(dir_), (std::vector<std::string>{"Film.vantrel", "Film.vantrel.bak"}));
  // The same for a recovery copy.
  EXPECT_EQ(WriteTextFileWithBackup(dir_ / "Copy.vantrel", failing).code(), qz::ErrorCode::Io);
  EXPECT_EQ(qz::test::SortedEntryNames(dir_), (std::vector<std::string>{"Film.vantrel", "Film.vantrel.bak"}));
}

TEST_F(ProjectFileWriteTest, ABackupThatCannotBeMadeOnlyWarns) {
  const fs::path film = dir_ / "Film.vantrel";
  fs::create_directory(dir_ / "Film.vantrel.bak");
  EXPECT_TRUE(Save(film, "content", DiskStamp{}));
  EXPECT_EQ(error_, "");
  EXPECT_EQ(warning_, "Saved, but no recovery backup could be written.");
  EXPECT_EQ(ReadFileBytes(film), "content");
  EXPECT_TRUE(written_.valid);
}

TEST_F(ProjectFileWriteTest, ALinkInTheBackupsPlaceIsReplacedNotWrittenThrough) {
  const fs::path film = dir_ / "Film.vantrel";
  const fs::path elsewhere = dir_ / "elsewhere.txt";
  ASSERT_TRUE(WriteFileBytes(elsewhere, "keep me"));
  fs::create_symlink(elsewhere, dir_ / "Film.vantrel.bak");
  ASSERT_TRUE(Save(film, "content", DiskStamp{})) << error_;
  EXPECT_EQ(warning_, "");
  EXPECT_EQ(ReadFileBytes(elsewhere), "keep me");
  EXPECT_FALSE(fs::is_symlink(dir_ / "Film.vantrel.bak"));
  EXPECT_EQ(ReadFileBytes(dir_ / "Film.vantrel.bak"), "content");
}

}  // namespace
}  // namespace pn::project
